/*
 * Checks the starter catalogue and the functions that work on packages and quotes. The starter
 * tests pin list sizes, sample values and the shape of components. The others build quotes, a
 * package or margin settings in memory and pass them in, so usage counts, recency order, text
 * search and margin overrides depend only on the arguments given. Tables of cases name the failing
 * entry in the message.
 */
#include "app/catalogues/ouvrages.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "app/catalogues/demarrage.hpp"

namespace merovak::test {
namespace {

// Returns a pointer into the caller's vector, or nullptr when no name matches. It stays valid only
// while that vector lives and is not resized, so never pass a temporary.
const Ouvrage* parNom(const std::vector<Ouvrage>& ouvrages, const std::string& nom) {
  for (const auto& o : ouvrages)
    if (o.nom == nom) return &o;
  return nullptr;
}

TEST(CatalogueDemarrage, OuvragesEtComposants) {
  const auto ouvrages = catalogues::ouvragesDemarrage();
  EXPECT_EQ(ouvrages.size(), 23u);
  EXPECT_EQ(catalogues::materiauxDemarrage().size(), 17u);
  struct Cas {
    const char* nom;
    const char* unite;
    // An empty optional means that the package must not have this component at all, which differs
    // from a quantity or price of zero.
    std::optional<double> heures;
    std::optional<double> fournitures;
    std::size_t nbTags;
  };
  const Cas cas[] = {
      {"Pose carrelage sol (grès cérame)", "m2", 0.8, 35, 3},
      {"Dépose baignoire (évacuation incluse)", "u", 3, std::nullopt, 4},  // no supplies: labour only
      {"Évacuation gravats (forfait benne)", "forfait", 4, 250, 3},
      {"Création arrivée d’eau (cuivre ou PER, par ml)", "ml", 0.25, 8, 3},
  };
  for (const Cas& k : cas) {
    const Ouvrage* o = parNom(ouvrages, k.nom);
    // ASSERT rather than EXPECT, because the pointer is dereferenced right after.
    ASSERT_NE(o, nullptr) << k.nom;
    EXPECT_EQ(o->unite, k.unite) << k.nom;
    EXPECT_TRUE(o->id.empty()) << k.nom;
    EXPECT_EQ(o->tags->size(), k.nbTags) << k.nom;
    std::optional<double> heures, fournitures;
    for (const auto& c : o->composants) {
      if (c.type == TypeComposant::main_oeuvre) {
        EXPECT_EQ(c.nom, "Main d’œuvre");
        EXPECT_EQ(c.unite, "h");
        heures = c.quantite;
      } else {
        EXPECT_EQ(c.nom, "Fournitures");
        EXPECT_EQ(c.unite, o->unite);
        // One unit of supplies per unit of package makes the override a price per unit: 35 for
        // each m2 of tiling.
        EXPECT_EQ(c.quantite, 1);
        fournitures = c.prix_unitaire_override;
      }
    }
    // Two optionals are equal only if both are empty or both hold the same value, so an unexpected
    // supplies component on the bathtub removal fails as well.
    EXPECT_EQ(heures, k.heures) << k.nom;
    EXPECT_EQ(fournitures, k.fournitures) << k.nom;
  }
  // The starter work packages never point at the starter materials.
  for (const auto& o : ouvrages)
    for (const auto& c : o.composants) EXPECT_FALSE(c.ref_id) << o.nom;
}

TEST(CatalogueDemarrage, Materiaux) {
  const auto materiaux = catalogues::materiauxDemarrage();
  // Picked by position, so inserting a starter material before it or reordering the list breaks
  // this test.
  const Materiau& plaque = materiaux[7];
  EXPECT_EQ(plaque.nom, "Plaque BA13 (2.5m × 1.2m)");
  EXPECT_EQ(plaque.unite, "plaque");
  EXPECT_DOUBLE_EQ(plaque.prix_achat_ht, 8);
  EXPECT_EQ(plaque.fournisseur, "Exemple");
  EXPECT_FALSE(plaque.frais_transport_pct);
  EXPECT_FALSE(plaque.pertes_pct);
  EXPECT_EQ(*materiaux.back().tags, std::vector<std::string>{"plinthe"});
}

// Creates one quote line per entry; nullopt gives a line not tied to any package.
Devis devisAvec(std::string id, Horodatage modifie, std::vector<std::optional<std::string>> ouvrages) {
  Devis d;
  d.id = std::move(id);
  d.modifie_le = modifie;
  for (auto& o : ouvrages) {
    LigneDevis l;
    l.ouvrage_id = std::move(o);
    d.lignes.push_back(std::move(l));
  }
  return d;
}

TEST(UtilisationsOuvrage, CompteLesDevisPasLesLignes) {
  const std::vector<Devis> devis = {
      devisAvec("A", 1, {"O1", "O1", "O2"}),  // two lines, one quote
      devisAvec("B", 2, {std::nullopt, "O1"}),
      devisAvec("C", 3, {"O3"}),
  };
  struct Cas {
    const char* id;
    std::size_t n;
  };
  // The empty id counts zero even though quote B has a line without a package: an absent id is not
  // an empty one.
  for (const Cas& k : {Cas{"O1", 2}, Cas{"O2", 1}, Cas{"O9", 0}, Cas{"", 0}})
    EXPECT_EQ(catalogues::utilisationsOuvrage(devis, k.id), k.n) << k.id;
}

TEST(OuvragesRecents, DatesParLeDernierDevisQuiLUtilise) {
  const std::vector<Devis> devis = {
      devisAvec("A", 50, {"ancien"}),
      devisAvec("B", 10, {"partage", "ancien"}),
      devisAvec("C", 90, {"partage"}),
      devisAvec("D", 70, {"moyen"}),
  };
  // Each package is dated by its most recently modified quote, whatever the order of the list:
  // "partage" gets 90 from C rather than 10 from B, "moyen" 70, and "ancien" 50 from A rather than
  // 10 from B. Sorting from newest to oldest gives the expected order.
  EXPECT_EQ(catalogues::ouvragesRecents(devis), (std::vector<std::string>{"partage", "moyen", "ancien"}));
  // The limit applies after sorting, so it keeps the newest package, not the first one met.
  EXPECT_EQ(catalogues::ouvragesRecents(devis, 1), std::vector<std::string>{"partage"});
}

TEST(FiltreOuvrages, SousChaineSansCasse) {
  Ouvrage o;
  o.nom = "Pose faïence murale";
  o.code = "FAI-01";
  o.description = "Écrans de douche";
  o.tags = std::vector<std::string>{"Carrelage", "salle de bain"};
  struct Cas {
    const char* texte;
    bool attendu;
  };
  // A blank search matches everything. The hits are spread over the name, code, description and
  // tags, so dropping one of these fields from the search fails a case.
  const Cas cas[] = {
      {"", true},          {"  ", true},        {"carrel", true},  // tag, any case
      {"FAÏENCE", true},   {"fai-0", true},     {"écran", true},   // accents lower-cased too
      {"ÉCRANS", true},    {"plomberie", false}, {"bain", true},
  };
  for (const Cas& k : cas) EXPECT_EQ(catalogues::ouvrageCorrespond(o, k.texte), k.attendu) << k.texte;
}

TEST(SurchargesMarge, LeDefautRetireLaCle) {
  Parametres p;  // defaults 12 / 4 / 8 / 12
  using catalogues::CleMarge;
  // Only the site costs are overridden, with 5 instead of the default 12.
  const ParametresMarge une{5.0, std::nullopt, std::nullopt, std::nullopt};
  struct Cas {
    const char* nom;
    std::optional<ParametresMarge> avant;
    CleMarge cle;
    std::optional<double> valeur;
    std::optional<ParametresMarge> apres;
  };
  // Overrides store only what differs from the defaults. Once the last one goes, the result is an
  // empty optional, not a structure of empty fields. Setting general costs to 8, their default,
  // therefore leaves the first override untouched. NaN needs its own check: it never equals the
  // default, so a plain comparison would store it.
  const Cas cas[] = {
      {"autre valeur stockée", std::nullopt, CleMarge::frais_chantier_pct, 5.0, une},
      {"zéro est une valeur", std::nullopt, CleMarge::benefice_aleas_pct, 0.0,
       ParametresMarge{std::nullopt, std::nullopt, std::nullopt, 0.0}},
      {"le défaut retire la dernière clé", une, CleMarge::frais_chantier_pct, 12.0, std::nullopt},
      {"sans valeur retire", une, CleMarge::frais_chantier_pct, std::nullopt, std::nullopt},
      {"le défaut d'une autre clé ne touche pas la première", une, CleMarge::frais_generaux_pct, 8.0, une},
      {"non fini retire", une, CleMarge::frais_chantier_pct, std::numeric_limits<double>::quiet_NaN(), std::nullopt},
  };
  for (const Cas& k : cas) EXPECT_EQ(catalogues::fixerSurchargeMarge(k.avant, k.cle, k.valeur, p), k.apres) << k.nom;
}

}  // namespace
}  // namespace merovak::test
