// Catalogue and quote-link commands over real HTTP on a real store: the starter catalogue, the usage
// count, and the link actions that write the catalogue.
#include <gtest/gtest.h>

#include <set>

#include "tests/host/hote_test_support.hpp"

namespace merovak::test {
namespace {

using nlohmann::json;

// EXPECT_EQ does not stop the test: a failed command is reported with its whole body, and the
// caller goes on with whatever stands under "result".
json resultat(const std::pair<int, json>& r) {
  EXPECT_EQ(r.first, 200) << r.second.dump();
  return r.second["result"];
}

// Returns a copy of the first line with this id, so editing it leaves the quote alone. An unknown
// id gives JSON null rather than a failure; a later get<double>() on one of its fields then
// throws.
json ligne(const json& devis, const std::string& id) {
  for (const auto& l : devis["lignes"])
    if (l["id"] == id) return l;
  return nullptr;
}

// A stored quote whose one lot holds one hand-priced line (40 materials, 70 labour per unit).
json devisManuel(HoteTest& h) {
  // The lot comes first, so "M" sits at index 1 of the lines; OuvrageDisparuOuLigneAbsente relies
  // on that position.
  json lot{{"id", "L"}, {"type_ligne", "section"}, {"numero", "1"}, {"ordre", 1}, {"designation", "Lot"}};
  // The direct cost per unit is 40 + 70 + 0 = 110; the quantity of 4 plays no part in it.
  json l{{"id", "M"},        {"type_ligne", "prestation"}, {"ligne_parent_id", "L"}, {"ordre", 2},
         {"numero", "1.1"},  {"designation", "Enduit"},    {"unite", "m2"},          {"quantite", 4},
         {"ds_saisie_directe", true},
         {"manuel_ds", {{"cout_matieres_ht", 40}, {"cout_main_oeuvre_ht", 70}, {"cout_materiel_ht", 0}}}};
  return resultat(h.commande("repo/projets/upsert", {{"devis", {{"lignes", json::array({lot, l})}}}}));
}

TEST(CatalogueDemarrage, ChargeAvecDesIdentifiantsNeufsAChaqueFois) {
  HoteTest h;
  EXPECT_EQ(resultat(h.commande("catalogues/chargerCatalogueDemarrage")), (json{{"ouvrages", 23}, {"materiaux", 17}}));
  // The second load must add to the first, not replace it or be refused: 2 × 23 = 46 packages and
  // 2 × 17 = 34 materials below.
  resultat(h.commande("catalogues/chargerCatalogueDemarrage"));
  const auto ouvrages = resultat(h.commande("repo/ouvrages/list"));
  EXPECT_EQ(ouvrages.size(), 46u);
  EXPECT_EQ(resultat(h.commande("repo/materiaux/list")).size(), 34u);
  std::set<std::string> ids;
  for (const auto& o : ouvrages) ids.insert(o["id"].get<std::string>());
  // A set drops duplicates, so an id reused by the second load would bring this below 46.
  EXPECT_EQ(ids.size(), 46u);

  // The picker's filter reads tags too; prices count the labour at the company rate.
  const auto placo = resultat(h.commande("catalogues/filtrerOuvrages", {{"texte", "PLACO"}}));
  // The catalogue is there twice, so 6 hits are three packages found in both copies; the capitals
  // in the search text must not matter.
  EXPECT_EQ(placo.size(), 6u);
  const auto prix = resultat(h.commande("catalogues/prixOuvrages"));
  ASSERT_EQ(prix.size(), 46u);
  for (const auto& p : prix) EXPECT_GT(p["prixDecompose"]["deboursé_sec"].get<double>(), 0);
}

TEST(LiensCatalogue, LigneManuelleEnregistreeDansLeCatalogue) {
  HoteTest h;
  const json devis = devisManuel(h);
  // The action takes the quote from the request and answers with the changed quote and the new
  // package. The package must already be stored, as the next read checks.
  const auto r = resultat(h.commande("quotes/creerOuvrageDepuisLigneManuelle", {{"devis", devis}, {"id", "M"}}));
  const json ouvrage = r["ouvrage"];
  ASSERT_TRUE(ouvrage.is_object());
  EXPECT_EQ(resultat(h.commande("repo/ouvrages/get", {{"id", ouvrage["id"]}})), ouvrage);
  EXPECT_EQ(ouvrage["composants"][0]["nom"], "Matériaux (agrégé)");
  // The 70 of labour becomes hours at the company rate of 35: 70 / 35 = 2.
  EXPECT_DOUBLE_EQ(ouvrage["composants"][1]["quantite"].get<double>(), 2);
  const json l = ligne(r["devis"], "M");
  EXPECT_EQ(l["ouvrage_id"], ouvrage["id"]);
  // Linking must not move the price: 40 of materials + 2 h × 35 = 110, as before.
  EXPECT_DOUBLE_EQ(l["prix_unitaire_ht"].get<double>(), 110);
  EXPECT_EQ(r["message"],
            "« Enduit » ajouté au catalogue et rattaché à cette ligne. Après modification de la recette, utilisez "
            "« Mettre à jour l'ouvrage catalogue » pour synchroniser.");
}

TEST(LiensCatalogue, MiseAJourDuCatalogueSansToucherAuxAutresDevis) {
  HoteTest h;
  // The component names no rate, so its hour is priced at the company's 35; that gives the 35,00
  // in the message below.
  const json mo{{"type", "main_oeuvre"}, {"nom", "MO"}, {"unite", "h"}, {"quantite", 1}};
  const json pose{{"nom", "Pose"}, {"unite", "m2"}, {"composants", json::array({mo})}};
  const json o = resultat(h.commande("repo/ouvrages/upsert", {{"ouvrage", pose}}));
  const std::string id = o["id"];
  // Two stored quotes each insert the package.
  json a = resultat(h.commande("repo/projets/upsert", {{"devis", json::object()}}));
  json b = resultat(h.commande("repo/projets/upsert", {{"devis", json::object()}}));
  // Inserting only returns the changed quote. The upserts that follow store it, and the usage
  // count of 2 depends on them.
  auto ra = resultat(h.commande("quotes/ajouterDepuisCatalogue", {{"devis", a}, {"id", id}}));
  auto rb = resultat(h.commande("quotes/ajouterDepuisCatalogue", {{"devis", b}, {"id", id}}));
  EXPECT_EQ(ra["message"], "« Pose » ajouté — coût direct 35,00\u00a0€/m2. Le prix client est calculé en bas du devis.");
  a = resultat(h.commande("repo/projets/upsert", {{"devis", ra["devis"]}}));
  b = resultat(h.commande("repo/projets/upsert", {{"devis", rb["devis"]}}));
  // Read back through the same command as bRelu below, so the two can be compared whole.
  const json bAvant = resultat(h.commande("repo/projets/get", {{"id", b["id"]}}));
  EXPECT_EQ(resultat(h.commande("catalogues/utilisationsOuvrage", {{"id", id}})), 2);
  // An unknown id counts as zero uses, not as an error.
  EXPECT_EQ(resultat(h.commande("catalogues/utilisationsOuvrage", {{"id", "autre"}})), 0);

  // Quote A doubles the hours on its frozen copy, then updates the catalogue from it.
  const std::string la = ra["ligne"];
  // This is a copy of the frozen recipe; quote A changes only once it is sent back through
  // modifierRecetteLigne.
  json composants = ligne(a, la)["ouvrage_snapshot"]["composants"];
  composants[0]["quantite"] = 2;
  a = resultat(h.commande("quotes/modifierRecetteLigne", {{"devis", a}, {"id", la}, {"composants", composants}}))["devis"];
  // 2 h × 35 = 70, priced from the line's own copy while the catalogue still says 1 h.
  EXPECT_DOUBLE_EQ(ligne(a, la)["prix_unitaire_ht"].get<double>(), 70);
  const auto maj = resultat(h.commande("quotes/mettreAJourOuvrageCatalogueDepuisLigne", {{"devis", a}, {"id", la}}));
  EXPECT_EQ(maj["message"], "Catalogue mis à jour : « Pose ».");
  EXPECT_DOUBLE_EQ(resultat(h.commande("repo/ouvrages/get", {{"id", id}}))["composants"][0]["quantite"].get<double>(), 2);

  // Quote B, stored and as the host prices it, keeps its frozen copy and its price.
  const json bRelu = resultat(h.commande("repo/projets/get", {{"id", b["id"]}}));
  EXPECT_EQ(bRelu, bAvant);
  const std::string lb = rb["ligne"];
  EXPECT_DOUBLE_EQ(ligne(bRelu, lb)["prix_unitaire_ht"].get<double>(), 35);

  // Detaching keeps the price and leaves the catalogue as it is.
  const auto det = resultat(h.commande("quotes/detacherLigneCatalogue", {{"devis", bRelu}, {"id", lb}}));
  // Checked before the missing key: on a null line contains() would be false too, but
  // get<double>() would throw.
  EXPECT_DOUBLE_EQ(ligne(det["devis"], lb)["prix_unitaire_ht"].get<double>(), 35);
  EXPECT_FALSE(ligne(det["devis"], lb).contains("ouvrage_id"));
}

TEST(LiensCatalogue, OuvrageDisparuOuLigneAbsente) {
  HoteTest h;
  json devis = devisManuel(h);
  // A line frozen on a package deleted since: the update changes nothing.
  devis["lignes"][1]["ouvrage_id"] = "parti";
  // Set on the test's copy only, never stored. The snapshot names a package the catalogue does not
  // hold.
  devis["lignes"][1]["ouvrage_snapshot"] = {{"id", "parti"}, {"nom", "Parti"}, {"unite", "m2"}, {"composants", json::array()}};
  const auto r = resultat(h.commande("quotes/mettreAJourOuvrageCatalogueDepuisLigne", {{"devis", devis}, {"id", "M"}}));
  // The command still answers 200; the absent "ouvrage" key is what tells that nothing was
  // updated.
  EXPECT_FALSE(r.contains("ouvrage"));
  // An empty list shows that the update did not create the package again from the snapshot.
  EXPECT_EQ(resultat(h.commande("repo/ouvrages/list")).size(), 0u);

  const auto absente = h.commande("quotes/dupliquerOuvragePourLigne", {{"devis", devis}, {"id", "absente"}});
  EXPECT_NE(absente.first, 200);
  EXPECT_EQ(absente.second["error"]["message"], "Ligne introuvable dans le devis.");
  // The refusal must come before any write, or a duplicate would be left in the catalogue with no
  // line using it.
  EXPECT_EQ(resultat(h.commande("repo/ouvrages/list")).size(), 0u);
  const auto inconnu = h.commande("quotes/ajouterDepuisCatalogue", {{"devis", devis}, {"id", "inconnu"}});
  EXPECT_EQ(inconnu.second["error"]["message"], "Cet ouvrage n'existe plus dans le catalogue.");
}

}  // namespace
}  // namespace merovak::test
