// The index the host keeps between searches against a fresh build, after random catalogue writes.
#include "app/search/index_hote.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "app/core/erreurs.hpp"
#include "app/db/schema.hpp"
#include "app/graph/commit.hpp"
#include "app/repo/depots.hpp"
#include "tests/app/graph/exemples.hpp"
#include "tests/support/fichiers_temp.hpp"

namespace merovak::search {
namespace {

const std::vector<std::string> kMots = {"béton", "enduit", "plâtre", "toiture", "pompe", "mortier", "chape", "isolant"};
const std::vector<std::string> kRequetes = {"béton", "bet", "plâtre enduit", "toitur", "pompe mortier", "chape", "zzz"};

// Every answer of `index` to the fixed queries, every kind, with the records' names.
std::vector<std::string> reponses(const IndexCatalogue& index) {
  std::vector<std::string> r;
  auto ajouter = [&](const auto& trouves) {
    std::string ligne;
    for (const auto& t : trouves) ligne += t.record->id + "=" + t.record->nom + "@" + std::to_string(t.score) + " ";
    r.push_back(ligne);
  };
  for (const auto& q : kRequetes) {
    ajouter(index.rechercherOuvrages(q, 20));
    ajouter(index.rechercherMateriaux(q, 20));
    ajouter(index.rechercherEngins(q, 20));
    ajouter(index.rechercherMaterielsReutilisables(q, 20));
  }
  return r;
}

class IndexHote : public ::testing::Test {
 protected:
  IndexHote() { db::preparerSchema(db); }

  std::string nom() {
    std::string n = kMots[hasard() % kMots.size()];
    for (auto i = hasard() % 3; i > 0; --i) n += " " + kMots[hasard() % kMots.size()];
    return n;
  }
  std::string choisir(const std::vector<std::string>& existants) {
    return existants[hasard() % existants.size()];
  }

  // One random write: a new record, a renamed one or a deleted one, of a random kind. Work packages
  // name a material as a component when one exists.
  void ecrire() {
    const int genre = static_cast<int>(hasard() % 4);
    auto& existants = ids_[genre];
    const int operation = existants.empty() ? 0 : static_cast<int>(hasard() % 3);
    const std::string id = operation == 0 ? "r" + std::to_string(suivant_++) : choisir(existants);
    if (operation == 2) {
      try {
        supprimer(genre, id);
      } catch (const Erreur&) {
        return;  // refused (still in use): nothing changed
      }
      existants.erase(std::find(existants.begin(), existants.end(), id));
      return;
    }
    if (operation == 0) existants.push_back(id);
    ecrireRecord(genre, id);
  }

  void supprimer(int genre, const std::string& id) {
    if (genre == 0) repo::supprimer<Ouvrage>(graphe, id);
    if (genre == 1) repo::supprimer<Materiau>(graphe, id);
    if (genre == 2) repo::supprimer<Engin>(graphe, id);
    if (genre == 3) repo::supprimer<MaterielReutilisable>(graphe, id);
  }

  void ecrireRecord(int genre, const std::string& id) {
    if (genre == 0) {
      Ouvrage o = test::ouvrageExemple(id);
      o.nom = nom();
      o.description = nom();
      o.composants.clear();
      if (!ids_[1].empty()) {
        Composant c;
        c.type = TypeComposant::materiau;
        c.ref_id = choisir(ids_[1]);
        c.nom = "lié";
        c.quantite = 1;
        o.composants.push_back(c);
      }
      repo::enregistrer<Ouvrage>(graphe, o);
    } else if (genre == 1) {
      Materiau m = test::materiauExemple(id);
      m.nom = nom();
      m.tags = std::vector<std::string>{kMots[hasard() % kMots.size()]};
      repo::enregistrer<Materiau>(graphe, m);
    } else if (genre == 2) {
      Engin e = test::enginExemple(id);
      e.nom = nom();
      repo::enregistrer<Engin>(graphe, e);
    } else {
      MaterielReutilisable t = test::outilExemple(id);
      t.nom = nom();
      repo::enregistrer<MaterielReutilisable>(graphe, t);
    }
  }

  test::DossierTemp dir;
  db::Database db{dir / "base.sqlite3"};
  IndexCatalogueHote garde;
  graph::ServiceGraphe graphe{db, graph::CommitObservateurs{
                                      [this](const std::vector<std::string>& t) { garde.tablesModifiees(t); }, {}, {}}};
  std::mt19937 hasard{20261218};
  std::vector<std::string> ids_[4];
  int suivant_ = 0;
};

// After each write, every query of the fixed set answers what a fresh build answers (ids, names and
// scores, in order), searched through the kept index between writes so that it has something to keep.
TEST_F(IndexHote, EgalAUneConstructionNeuveApresChaqueEcriture) {
  for (int pas = 0; pas < 120; ++pas) {
    ecrire();
    if (hasard() % 4 == 0) ecrire();  // two writes between searches too
    const auto actuel = garde.lire(db);
    const IndexCatalogue neuf = indexerCatalogue(db);
    ASSERT_EQ(reponses(*actuel), reponses(neuf)) << "après le pas " << pas;
  }
}

TEST_F(IndexHote, SansEcritureLeMemeIndexEstRendu) {
  ecrire();
  const auto a = garde.lire(db);
  EXPECT_EQ(garde.lire(db), a);
  EXPECT_FALSE(garde.tablesModifiees({"devis", "kv_settings"}));
  EXPECT_EQ(garde.lire(db), a);
  EXPECT_TRUE(garde.tablesModifiees({"materiaux"}));
  EXPECT_NE(garde.lire(db), a);
}

}  // namespace
}  // namespace merovak::search
