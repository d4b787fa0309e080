// Repository and backup commands through the bridge: events, deleted quotes, download and restore.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "app/core/horloge.hpp"
#include "app/db/app_meta.hpp"
#include "app/graph/synchronisation.hpp"
#include "tests/host/hote_test_support.hpp"

namespace merovak::test {
namespace {

using nlohmann::json;

// Unwraps a command's answer, a pair of HTTP status and body. The status is checked with EXPECT_EQ
// because the ASSERT macros cannot be used in a function that returns a value; a refused command
// therefore records a failure with the dumped body and the test goes on.
json resultat(const std::pair<int, json>& r) {
  EXPECT_EQ(r.first, 200) << r.second.dump();
  return r.second["result"];
}

TEST(Repo, EcrituresAnnonceesEtDevisSupprimeRefuse) {
  HoteTest h;
  Flux page(h, "page");
  // The stream must be open before the first write, or the event could go out while nobody is
  // listening. ASSERT stops the test here, since the later waits would have nothing to wait for.
  ASSERT_NE(page.attendre(": ouvert").find(": ouvert"), std::string::npos);

  auto m = resultat(h.commande("repo/materiaux/upsert", {{"materiau", {{"nom", "Ciment"}, {"prix_achat_ht", 6.5}}}}));
  // The wait looks for the payload, the check then requires the event name and the data on
  // adjacent lines of the same event.
  EXPECT_NE(page.attendre("[\"materiaux\"]").find("event: tables\ndata: [\"materiaux\"]"), std::string::npos);
  EXPECT_EQ(resultat(h.commande("repo/materiaux/get", {{"id", m["id"]}})), m);
  // An unknown id is not an error: the status is still 200 and the result is null.
  EXPECT_EQ(resultat(h.commande("repo/materiaux/get", {{"id", "absent"}})), nullptr);
  EXPECT_EQ(h.commande("repo/materiaux/upsert", {{"materiau", "pas un objet"}}).first, 422);
  // The refused upsert above left nothing behind, so the list still holds the one material.
  EXPECT_EQ(resultat(h.commande("repo/materiaux/list")).size(), 1u);

  // An empty object is enough to create a quote; the host supplies the id used below.
  auto d = resultat(h.commande("repo/projets/upsert", {{"devis", json::object()}}));
  EXPECT_EQ(resultat(h.commande("repo/projets/listRecents", {{"n", 5}})).size(), 1u);
  resultat(h.commande("repo/projets/delete", {{"id", d["id"]}}));
  auto recu = page.attendre("projet-supprime");
  // The expected text has its keys in alphabetical order, the order in which nlohmann::json dumps
  // a default object.
  EXPECT_NE(recu.find("event: bus\ndata: {\"canal\":\"merovak:projet-tombstones\",\"message\":{\"id\":\"" +
                      d["id"].get<std::string>() + "\",\"type\":\"projet-supprime\"}}"),
            std::string::npos)
      << recu;
  // A late save that reuses the deleted id would bring the quote back. It is refused with a fixed
  // code, and the list stays empty.
  auto refus = h.commande("repo/projets/upsert", {{"devis", {{"id", d["id"]}, {"notes", "tardive"}}}});
  EXPECT_EQ(refus.first, 422);
  EXPECT_EQ(refus.second["error"]["message"], "PROJET_SUPPRIME");
  EXPECT_TRUE(resultat(h.commande("repo/projets/list")).empty());
}

// Figures out of bounds are refused through the bridge, with the field named and nothing stored; a
// record stored before these bounds existed does not break the list that prices every package.
TEST(Repo, ValeursHorsBornesRefuseesEtListeIntacte) {
  HoteTest h;
  struct Cas {
    const char* commande;
    json arguments;
    const char* message;
  };
  const json ligne = {{"id", "l1"}, {"designation", "Mur"}, {"quantite", -2}, {"tva", 10}};
  // The three prices cover a value near the largest double (about 1.8e308), one far below it that
  // is still out of bounds, and a negative one. The last case puts the bad figure in a line nested
  // inside the quote.
  const Cas cas[] = {
      {"repo/materiaux/upsert", {{"materiau", {{"nom", "Or"}, {"prix_achat_ht", 1e308}}}}, "« Prix d'achat HT »"},
      {"repo/materiaux/upsert", {{"materiau", {{"nom", "Or"}, {"prix_achat_ht", 1e26}}}}, "« Prix d'achat HT »"},
      {"repo/materiaux/upsert", {{"materiau", {{"nom", "Or"}, {"prix_achat_ht", -5}}}}, "« Prix d'achat HT »"},
      {"repo/projets/upsert", {{"devis", {{"lignes", json::array({ligne})}}}}, "« Quantité » doit être un nombre positif ou nul"},
  };
  for (const auto& c : cas) {
    auto [statut, corps] = h.commande(c.commande, c.arguments);
    EXPECT_EQ(statut, 422) << c.commande;
    // The message is searched for a fragment, so the wording around the field's name may change.
    EXPECT_NE(corps["error"]["message"].get<std::string>().find(c.message), std::string::npos) << corps.dump();
  }
  EXPECT_TRUE(resultat(h.commande("repo/materiaux/list")).empty());
  EXPECT_TRUE(resultat(h.commande("repo/projets/list")).empty());

  // These two recipes are written straight to the graph, which goes round the checks of the upsert
  // commands and gives a stored record with figures they would refuse.
  Ouvrage bon;
  bon.id = "bon";
  bon.nom = "Chape";
  Ouvrage demesure = bon;
  demesure.id = "demesure";
  Composant c;
  c.type = TypeComposant::materiau;
  c.nom = "Or";
  // 1e308 units at 1e308 each overflow a double to infinity, so this recipe has no finite price.
  c.quantite = 1e308;
  c.prix_unitaire_override = 1e308;
  demesure.composants = {c};
  graph::synchroniserOuvrageVersRdf(h.app->graphe(), bon);
  graph::synchroniserOuvrageVersRdf(h.app->graphe(), demesure);
  const json prix = resultat(h.commande("catalogues/prixOuvrages"));
  // The recipe that cannot be priced is left out and the other one is still returned. ASSERT
  // protects the indexing on the next line.
  ASSERT_EQ(prix.size(), 1u);
  EXPECT_EQ(prix[0]["id"], "bon");
}

TEST(Repo, MarqueDeSuppressionVenueDUnePage) {
  HoteTest h;
  auto d = resultat(h.commande("repo/projets/upsert", {{"devis", json::object()}}));
  // No delete command is called here: the message published on the bus by a page is enough for the
  // host to refuse a later save under that id.
  resultat(h.commande("bus/publier", {{"canal", "merovak:projet-tombstones"},
                                      {"message", {{"type", "projet-supprime"}, {"id", d["id"]}}},
                                      {"client", "page"}}));
  EXPECT_EQ(h.commande("repo/projets/upsert", {{"devis", {{"id", d["id"]}}}}).first, 422);
}

TEST(Sauvegarde, TelechargementPuisRestaurationParFichier) {
  HoteTest h;
  resultat(h.commande("repo/clients/upsert", {{"client", {{"id", "c1"}, {"nom", "Martin"}}}}));
  // The download is called with a plain HTTP client because its answer is a Turtle file with its
  // own headers, not the JSON body that commande returns.
  auto c = h.client();
  auto r = c.Post("/api/backup/telechargerBackupLocal", h.entetesSession(), "{}", "application/json");
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200);
  EXPECT_EQ(r->get_header_value("Content-Type"), "text/turtle;charset=utf-8");
  // The digits are matched by their number, eight then four, so the test does not depend on when
  // it runs.
  EXPECT_TRUE(std::regex_search(r->get_header_value("Content-Disposition"),
                                std::regex(R"(filename="merovak-sauvegarde-\d{8}-\d{4}\.ttl")")));
  const std::string texte = r->body;

  // With the client deleted, the single client listed at the end can only come from the restored
  // file.
  resultat(h.commande("repo/clients/delete", {{"id", "c1"}}));
  // The file travels as a multipart field named texte, the same name the JSON form of the command
  // uses further down.
  httplib::MultipartFormDataItems parties = {{"texte", texte, "sauvegarde.ttl", "text/turtle"}};
  auto rest = c.Post("/api/backup/restaurerDepuisTurtle", h.entetesSession(), parties);
  ASSERT_TRUE(rest);
  ASSERT_EQ(rest->status, 200) << rest->body;
  auto comptes = json::parse(rest->body)["result"];
  EXPECT_EQ(comptes["clients"], 1);
  EXPECT_EQ(comptes["projets"], 0);
  EXPECT_GT(comptes["triples"].get<int>(), 0);
  EXPECT_TRUE(comptes["warnings"].is_array());
  EXPECT_EQ(resultat(h.commande("repo/clients/list")).size(), 1u);
  EXPECT_EQ(resultat(h.commande("backup/dernierBackupInterne"))["origine"], "auto");

  // A lone comment is valid Turtle but holds no triple, so it is refused instead of replacing the
  // data with nothing.
  auto vide = h.commande("backup/restaurerDepuisTurtle", {{"texte", "# rien\n"}});
  EXPECT_EQ(vide.first, 422);
  EXPECT_EQ(vide.second["error"]["message"], "Aucun triplet RDF reconnu dans le fichier.");
}

TEST(Sauvegarde, TailleMaximaleReglable) {
  DossierTemp d;
  std::filesystem::create_directories(d / "donnees");
  // The settings file must be on disk before the host is built on that directory. The temporary
  // stream is closed at the end of this statement, which guarantees it.
  std::ofstream(d / "donnees" / "configuration.json") << R"({"tailleMaxSauvegardeMo": 1})";
  HoteTest h(host::Mode::SansFenetre, d / "donnees");
  // 2u << 20 is 2,097,152 characters, twice the limit of 1 set above. The answer is 413 for the
  // size, not the 422 given to a text without triples.
  auto r = h.commande("backup/restaurerDepuisTurtle", {{"texte", std::string(2u << 20, '#')}});
  EXPECT_EQ(r.first, 413);
}

TEST(Sauvegarde, ApresUneModificationQuandDixMinutesSontPassees) {
  HoteTest h;
  Flux page(h, "page");
  ASSERT_NE(page.attendre(": ouvert").find(": ouvert"), std::string::npos);
  // The start-up chain makes today's backup (beside the first commands); pretend it is old.
  json premiere;
  // The result is null until the first backup is stored; 500 tries with 10 ms pauses allow at
  // least five seconds for it.
  for (int i = 0; i < 500 && premiere.is_null(); ++i) {
    premiere = resultat(h.commande("backup/dernierBackupInterne"));
    if (premiere.is_null()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(premiere["origine"], "auto");
  // Moves the recorded time of the last automatic backup back by 11 * 60,000 = 660,000 ms, just
  // past the ten minutes, so the test need not wait for them.
  h.app->base().ecrire([](db::Connexion& cx) {
    db::ecrireMeta(cx, db::kMetaDerniereSauvegardeAuto, maintenant() - 11 * 60'000);
  });
  // This write is the modification that sets off the new backup.
  resultat(h.commande("repo/clients/upsert", {{"client", {{"nom", "Durand"}}}}));
  // The start-up backup may already have signalled `local_backups` on this stream: wait on the stored row.
  int id = premiere["id"].get<int>();
  // Polls until the latest backup has another id than the first one, and sleeps only while it has
  // not changed.
  for (int i = 0; i < 1000 && id == premiere["id"].get<int>(); ++i) {
    id = resultat(h.commande("backup/dernierBackupInterne"))["id"].get<int>();
    if (id == premiere["id"].get<int>()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_GT(id, premiere["id"].get<int>());
}

}  // namespace
}  // namespace merovak::test
