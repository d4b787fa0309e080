// The decoded copy of the quotes: the same quotes as the repository lists, and every kind of change seen.
#include "app/analytics/lecture.hpp"

#include <gtest/gtest.h>

#include "app/repo/depots.hpp"
#include "app/db/schema.hpp"
#include "app/db/tables.hpp"
#include "tests/app/analytics/devis_exemples.hpp"
#include "tests/support/fichiers_temp.hpp"

namespace merovak::analytics {
namespace {

using namespace test;
using merovak::test::DossierTemp;

// Checks the decoded copy of the quotes against a real SQLite file in a temporary folder. Quotes
// are written through a Database, read back through one DevisLus that lives for the whole test,
// and compared with what repo::listerDevis returns, in content and in order. The second test
// counts the catalogue's rows by kind.
std::vector<std::string> ids(const std::vector<Devis>& devis) {
  std::vector<std::string> r;
  for (const auto& d : devis) r.push_back(d.id);
  return r;
}

TEST(DevisLus, SuitLesChangementsDeLaTable) {
  DossierTemp dossier;
  db::Database base(dossier / "m.sqlite3");
  db::preparerSchema(base);
  Devis a = devis(StatutDevis::envoye, {ligne("o1", 10)}, 3), b = devis(StatutDevis::accepte, {ligne("o1", 20)}, 1);
  const auto ecrire = [&](db::Database& db, const Devis& d) { db.ecrire([&](db::Connexion& cx) { db::ecrireLigne(cx, d); }); };
  ecrire(base, a);
  ecrire(base, b);

  DevisLus lus;
  const auto premiere = lus.lire(base);
  EXPECT_EQ(*premiere, repo::listerDevis(base));
  EXPECT_EQ(ids(*premiere), (std::vector{b.id, a.id}));
  // Compares the two handles, not the quotes behind them as the checks above do: an unchanged
  // table must not be decoded again.
  EXPECT_EQ(lus.lire(base), premiere) << "nothing written: the same copy";

  a.lignes[0].prix_unitaire_ht = 15;
  // a was three days old and b one day old; the new date puts a in front, which is why index 0
  // below is a.
  a.modifie_le = kMaintenant;
  ecrire(base, a);
  const auto apresModification = lus.lire(base);
  EXPECT_EQ(*apresModification, repo::listerDevis(base));
  EXPECT_EQ((*apresModification)[0].lignes[0].prix_unitaire_ht, 15);

  base.ecrire([&](db::Connexion& cx) { db::supprimerLigne<Devis>(cx, b.id); });
  EXPECT_EQ(ids(*lus.lire(base)), std::vector{a.id});

  {  // Another connection on the same file.
    // This write does not pass through `base`, so the copy can't rely on its own Database object
    // to learn of the change. It brings back b, deleted just above.
    db::Database autre(dossier / "m.sqlite3");
    ecrire(autre, b);
  }
  EXPECT_EQ(*lus.lire(base), repo::listerDevis(base));
  EXPECT_EQ(lus.lire(base)->size(), 2u);
}

TEST(DevisLus, CompteursDuCatalogue) {
  DossierTemp dossier;
  db::Database base(dossier / "m.sqlite3");
  db::preparerSchema(base);
  base.ecrire([](db::Connexion& cx) {
    for (const char* id : {"m1", "m2"}) {
      Materiau m;
      m.id = id;
      db::ecrireLigne(cx, m);
    }
    Engin e;
    e.id = "e1";
    db::ecrireLigne(cx, e);
  });
  const auto c = compterCatalogue(base);
  EXPECT_EQ(c.materiaux, 2);
  EXPECT_EQ(c.engins, 1);
  EXPECT_EQ(c.ouvrages + c.materiels + c.clients, 0);
}

}  // namespace
}  // namespace merovak::analytics
