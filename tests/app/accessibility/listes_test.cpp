// The nine checklist files: each loads, numbers are unique and well formed, only the two types.
#include <gtest/gtest.h>

#include <set>

#include "app/accessibility/listes.hpp"
#include "app/core/erreurs.hpp"

namespace merovak::accessibilite {
namespace {

// Runs over the shipped lists themselves, so an editing slip in one of them fails here;
// SCOPED_TRACE adds the annex name to each failure message.
TEST(ListesConstats, LesNeufAnnexesSeChargentEtRespectentLeurStructure) {
  for (int n = 1; n <= kNombreAnnexes; ++n) {
    const std::string accat = "ACCAT" + std::to_string(n);
    SCOPED_TRACE(accat);
    const auto& l = listeConstats(accat);
    EXPECT_EQ(l.accat, accat);
    EXPECT_EQ(l.sheet, "liste-constats-Annexe" + std::to_string(n));
    ASSERT_FALSE(l.points.empty());
    // Both sets start empty for each annex: the same number or text may come back in another
    // annex, but not twice in one.
    std::set<std::string> numeros, descriptions;
    for (const auto& p : l.points) {
      EXPECT_TRUE(numeros.insert(p.numero).second) << "numéro en double " << p.numero;
      EXPECT_TRUE(descriptions.insert(p.description).second) << "texte répété " << p.description;
      // Annexes 1–5 name the article, 6–9 give its bare number; the section follows the article.
      const std::string section = p.numero.substr(0, p.numero.find('.'));
      // With "2.5.7" the section is "2", so annex 3 must say "Article 2" and annex 7 just "2". A
      // number without a dot is its own section, as find then returns npos and substr keeps the
      // whole string.
      EXPECT_EQ(p.article, n <= 5 ? "Article " + section : section) << p.numero;
      // Only an Article point is required to carry valeurs; nothing is asked of a Commentaire.
      if (p.type == TypePointConformite::Article) {
        EXPECT_TRUE(p.valeurs) << p.numero;
      }
    }
    const auto json = nlohmann::json(l);
    EXPECT_EQ(json["count"], l.points.size());
    // Compares addresses, not contents: a second call must hand back the very same object.
    EXPECT_EQ(&listeConstats(accat), &l) << "chargée une seule fois";
  }
}

TEST(ListesConstats, PremiersPointsDeLAnnexe1) {
  const auto& l = listeConstats("ACCAT1");
  auto point = [&](const std::string& numero) {
    for (const auto& p : l.points)
      if (p.numero == numero) return p;
    // Records the missing number and returns an empty point, so the remaining expectations still
    // run.
    ADD_FAILURE() << numero;
    return PointListe{};
  };
  EXPECT_EQ(point("1.1").type, TypePointConformite::Commentaire);
  EXPECT_TRUE(point("2.1").description.starts_with("Repérage et guidage"));
  EXPECT_EQ(point("2.2").article, "Article 2");
  EXPECT_EQ(point("2.5").type, TypePointConformite::Commentaire);
  EXPECT_EQ(point("2.5").description, "Pentes");
  EXPECT_EQ(point("2.5.7").type, TypePointConformite::Article);
}

TEST(ListesConstats, FichiersRefuses) {
  // A valid header ending in a comma. The cases that use it add count and points, which leaves a
  // single defect in each.
  const std::string debut = R"({"accat":"ACCAT1","sheet":"liste-constats-Annexe1",)";
  const std::string a = R"({"article":"Article 2","numero":"2.1","description":"Repérage","type":"Article"})";
  const struct {
    const char* cas;
    std::string texte;
    const char* message;
  } cas[] = {
      {"JSON cassé", "{", "JSON invalide"},
      {"autre annexe", R"({"accat":"ACCAT2","sheet":"liste-constats-Annexe1","count":0,"points":[]})", "au lieu de ACCAT1"},
      {"feuille inattendue", R"({"accat":"ACCAT1","sheet":"Feuil1","count":0,"points":[]})", "feuille"},
      {"numéro en double", debut + R"("count":2,"points":[)" + a + "," + a + "]}", "en double"},
      {"type inconnu", debut + R"("count":1,"points":[{"article":"Article 2","numero":"2.1","description":"x","type":"Titre"}]})",
       "type inconnu"},
      {"sept niveaux", debut + R"("count":1,"points":[{"article":"Article 2","numero":"2.1.1.1.1.1.1","description":"x","type":"Article"}]})",
       "mal formé"},
      {"count faux", debut + R"("count":3,"points":[)" + a + "]}", "count"},
      {"description vide", debut + R"("count":1,"points":[{"article":"Article 2","numero":"2.1","description":"","type":"Article"}]})",
       "description"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.cas);
    try {
      lireListe(c.texte, "ACCAT1");
      ADD_FAILURE() << "accepté";
    } catch (const Erreur& e) {
      const std::string m = e.what();
      // rfind with start 0 can match only at the beginning, which makes this a prefix check.
      EXPECT_EQ(m.rfind("Liste de constats ACCAT1 illisible : ", 0), 0u) << m;
      EXPECT_NE(m.find(c.message), std::string::npos) << m;
    }
  }
  // The same fragments with a correct count are accepted, so the refusals above come from the
  // defect and not from the shared header or point.
  EXPECT_EQ(lireListe(debut + R"("count":1,"points":[)" + a + "]}", "ACCAT1").points.size(), 1u);
}

TEST(ListesConstats, AnnexeInconnue) {
  // One below and one above the valid range, then wrong case, then empty.
  for (const char* accat : {"ACCAT0", "ACCAT10", "accat1", ""}) {
    SCOPED_TRACE(accat);
    EXPECT_THROW(listeConstats(accat), Erreur);
  }
}

}  // namespace
}  // namespace merovak::accessibilite
