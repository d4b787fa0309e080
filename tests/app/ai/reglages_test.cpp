/*
 * Pins how the AI settings are read, adapted to the place the program runs in, saved, and how an
 * Ollama address is accepted. The settings are stored as JSON text under one preference key.
 * Reading is lenient and replaces whatever it cannot use by a default, while saving is strict and
 * throws Erreur on a value of the wrong type. Tests that need the store go through a database
 * fixture; the others call the functions directly.
 */
#include "app/ai/reglages.hpp"

#include <gtest/gtest.h>

#include "app/core/erreurs.hpp"
#include "app/db/preferences.hpp"
#include "app/db/schema.hpp"
#include "tests/support/fichiers_temp.hpp"

namespace merovak::ai {

using nlohmann::json;

// GoogleTest builds a new fixture for each test, so no stored setting leaks into the next one. dir
// must stay declared before db: the database file lives in it, and members are destroyed in
// reverse order, so the database closes first.
class ReglagesIaTest : public ::testing::Test {
 protected:
  ReglagesIaTest() : db(dir / "merovak_local.sqlite3") { db::preparerSchema(db); }
  test::DossierTemp dir;
  db::Database db;
};

TEST_F(ReglagesIaTest, ReglesDeLecture) {
  struct Cas {
    std::string stocke;
    json attendu;
  };
  // Defaults apply field by field: the second row keeps its kind and flag and gains only the
  // address and model. Text is trimmed, and blank text counts as absent. The kind must match
  // exactly, so "OLLAMA" reads as cloud. Broken JSON, or JSON that is not an object, gives every
  // default.
  const std::vector<Cas> cas = {
      {R"({"kind":"ollama","ollamaBaseUrl":"  http://localhost:11434 ","ollamaModel":" qwen2.5:14b "})",
       {{"kind", "ollama"}, {"ollamaBaseUrl", "http://localhost:11434"}, {"ollamaModel", "qwen2.5:14b"}, {"sansIaLocale", false}}},
      {R"({"kind":"ollama","sansIaLocale":true})",
       {{"kind", "ollama"}, {"ollamaBaseUrl", "http://127.0.0.1:11434"}, {"ollamaModel", "qwen2.5:7b"}, {"sansIaLocale", true}}},
      // Only a boolean true counts as the choice.
      {R"({"sansIaLocale":"true"})",
       {{"kind", "cloud"}, {"ollamaBaseUrl", "http://127.0.0.1:11434"}, {"ollamaModel", "qwen2.5:7b"}, {"sansIaLocale", false}}},
      {R"({"kind":"OLLAMA","ollamaBaseUrl":"","ollamaModel":"   "})",
       {{"kind", "cloud"}, {"ollamaBaseUrl", "http://127.0.0.1:11434"}, {"ollamaModel", "qwen2.5:7b"}, {"sansIaLocale", false}}},
      {"{pas du json",
       {{"kind", "cloud"}, {"ollamaBaseUrl", "http://127.0.0.1:11434"}, {"ollamaModel", "qwen2.5:7b"}, {"sansIaLocale", false}}},
      {R"(["ollama"])",
       {{"kind", "cloud"}, {"ollamaBaseUrl", "http://127.0.0.1:11434"}, {"ollamaModel", "qwen2.5:7b"}, {"sansIaLocale", false}}},
  };
  for (const auto& c : cas) {
    // Each row overwrites the same key, so a row sees only its own text.
    db::ecrirePreference(db, kCleReglagesIa, c.stocke);
    EXPECT_EQ(json(lireReglagesIa(db::lirePreference(db, kCleReglagesIa))), c.attendu) << c.stocke;
  }
}

TEST(ReglagesIa, LocalDansLHoteSansLeStocker) {
  // With nothing stored, the second argument alone decides: true, for the host, gives the local
  // back-end.
  EXPECT_EQ(reglagesIaEffectifs(std::nullopt, true).kind, "ollama");
  EXPECT_EQ(reglagesIaEffectifs(std::nullopt, false).kind, "cloud");
  // The remote back-end needs the web deployment's server: inside the host a stored choice of it
  // (from a web-mode page, or an older version) still gives the local one.
  EXPECT_EQ(reglagesIaEffectifs(R"({"kind":"cloud"})", true).kind, "ollama");
  // Unreadable text is treated like an absent setting and does not stop the host from starting
  // with the local back-end.
  EXPECT_EQ(reglagesIaEffectifs("{illisible", true).kind, "ollama");
  EXPECT_EQ(reglagesIaEffectifs(R"({"kind":"cloud"})", false).kind, "cloud");
}

TEST_F(ReglagesIaTest, EnregistrerFusionneEtRefuseLesValeursQuiNeSontPasDesTextes) {
  enregistrerReglagesIa(db, {{"kind", "ollama"}, {"ollamaModel", "qwen2.5:14b"}});
  // Only the model is sent this time, so the kind must survive from the first save; the unknown
  // key is dropped instead of being stored.
  auto r = enregistrerReglagesIa(db, {{"ollamaModel", "mistral:7b"}, {"inconnu", 1}});
  EXPECT_EQ(
      json(r),
      json({{"kind", "ollama"}, {"ollamaBaseUrl", "http://127.0.0.1:11434"}, {"ollamaModel", "mistral:7b"}, {"sansIaLocale", false}}));
  // The stored text holds the complete merged settings, defaults included, and equals what was
  // returned.
  EXPECT_EQ(json::parse(*db::lirePreference(db, kCleReglagesIa)), json(r));
  EXPECT_TRUE(enregistrerReglagesIa(db, {{"sansIaLocale", true}}).sansIaLocale);
  EXPECT_TRUE(lireReglagesIa(db::lirePreference(db, kCleReglagesIa)).sansIaLocale);
  // Reading turns a flag that is not a boolean into false, but saving one is refused.
  EXPECT_THROW(enregistrerReglagesIa(db, {{"sansIaLocale", "oui"}}), Erreur);

  EXPECT_THROW(enregistrerReglagesIa(db, {{"ollamaModel", 7}}), Erreur);
  EXPECT_THROW(enregistrerReglagesIa(db, json::array()), Erreur);
  // The rejected saves left the stored model as it was, so checks come before the write.
  EXPECT_EQ(lireReglagesIa(db::lirePreference(db, kCleReglagesIa)).ollamaModel, "mistral:7b");
}

TEST(ReglagesIa, ModelesEtLibelles) {
  ASSERT_EQ(MODELES_LOCAUX.size(), 2u);
  // The first entry of the list must remain the default model.
  EXPECT_EQ(MODELES_LOCAUX[0].id, kModeleDefaut);
  EXPECT_EQ(
      json(MODELES_LOCAUX[1]),
      json::parse(
          R"({"id":"qwen2.5:14b","label":"Qwen 2.5 · 14B","tailleApprox":"~9 Go","detail":"Plus précis · environ 2× plus lent"})"));
  EXPECT_EQ(libelleBackendIa("ollama"), "Ollama (local)");
  // The label follows the exact kind: a capital letter is enough to get the cloud one.
  EXPECT_EQ(libelleBackendIa("Ollama"), "Cloud (Mistral)");
}

TEST(ReglagesIa, AdresseOllamaBoucleLocaleOuHoteAutorise) {
  for (const char* bonne : {"http://127.0.0.1:11434", "http://localhost:11434/", "http://127.0.0.2:8080",
                            "http://[::1]:11434", "https://gpu.atelier.lan/ollama"})
    EXPECT_NO_THROW(verifierUrlOllama(bonne, {"gpu.atelier.lan"})) << bonne;
  // In the second address the part before @ is a user name, so the real host is evil.example. The
  // others fail on an unlisted host, a scheme other than HTTP, a missing scheme, and a private
  // network address that is not loopback.
  for (const char* mauvaise : {"http://ollama.example.com:11434", "http://127.0.0.1@evil.example:11434",
                               "ftp://127.0.0.1", "127.0.0.1:11434", "http://10.0.0.5:11434"})
    EXPECT_THROW(verifierUrlOllama(mauvaise, {"gpu.atelier.lan"}), Erreur) << mauvaise;
}

}  // namespace merovak::ai
