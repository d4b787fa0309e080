/*
 * Drives the pricing functions as JSON commands, called by name with one object of arguments. Two
 * helpers run a command and hand back either its JSON result or the text of the Erreur it threw.
 * The tests take the price chain, whole quotes and unit costs through this layer, then feed it
 * wrong arguments and check the French message. Key names, null against absent keys and exact
 * numbers are all part of what is compared.
 */
#include "app/pricing/commandes.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/core/erreurs.hpp"

namespace merovak::pricing {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;

// A typo in a JSON literal makes json::parse throw, and an Erreur is not caught here either, so
// both fail the test instead of passing for a result.
json executer(std::string_view nom, const std::string& arguments) {
  return executerCommandePricing(nom, json::parse(arguments));
}

// Returns the message of the expected Erreur. Another type of exception goes through uncaught and
// fails the test.
std::string erreur(std::string_view nom, const json& arguments) {
  try {
    executerCommandePricing(nom, arguments);
  } catch (const Erreur& e) {
    return e.what();
  }
  // Reached when nothing was thrown; this text contains none of the messages looked for, so the
  // check fails and shows it.
  return "(aucune erreur)";
}

TEST(CommandesPricing, ChaineParJson) {
  const json r = executer("decomposerPrix", R"({"postes": {"debourseSec": 100}, "parametres": {}})");
  // The doubles are compared exactly, so the amounts must leave the chain already rounded to
  // cents.
  EXPECT_EQ(r["prixDecompose"]["prix_vente_ht"], 138.88);
  EXPECT_EQ(r["prixDecompose"]["coefficient_k"], 1.39);
  // The JSON key has an accent on deboursé, unlike the C++ field debourse_sec.
  EXPECT_EQ(r["prixDecompose"]["deboursé_sec"], 100);
  EXPECT_EQ(r["etapes"][2]["formule"], "100,00 + 38,88 = 138,88 €");
  EXPECT_EQ(r["detail"], json::parse(R"({"materiaux": 0, "mainOeuvre": 0, "materiel": 0, "autres": 100})"));

  // In the overrides 0 is a rate to apply and null means not given: site costs fall to 0, while
  // the last rate stays at its default 12.
  const json postes =
      executer("decomposerPrix", R"({"postes": {"materiaux": 40, "mainOeuvre": 0, "materiel": 60},
      "parametres": {}, "surcharges": {"frais_chantier_pct": 0, "benefice_aleas_pct": null},
      "options": {"etapesAgreges": false}})");
  EXPECT_EQ(postes["etapes"].size(), 5u);
  // A step without a relation leaves the key out; it does not write null.
  EXPECT_FALSE(postes["etapes"][0].contains("relation"));
  EXPECT_EQ(postes["prixDecompose"]["frais_chantier_ht"], 0);
  EXPECT_EQ(postes["prixDecompose"]["benefice_aleas_pct"], 12);

  // JSON comparison ignores key order and treats 12 and 12.0 as equal.
  EXPECT_EQ(executer("margesGlobalesDevis", R"({"debourseSec": 100, "parametres": {}})"),
            json::parse(R"({"frais_chantier_ht": 12, "overhead_ht": 12, "benefice_aleas_ht": 14.88,
                            "prix_vente_ht": 138.88})"));
  EXPECT_EQ(
      executer(
          "parametresEffectifs",
          R"({"parametres": {}, "surcharges": {"benefice_aleas_pct": 20}})")["benefice_aleas_pct_defaut"],
      20);
}

TEST(CommandesPricing, DevisParJson) {
  const std::string devis = R"({
    "devis": {"id": "d1", "remise_globale_pct": 10, "tva_pct": 20,
              "pricing": {"frais_chantier_pct": 0, "frais_operation_pct": 0, "frais_generaux_pct": 0,
                          "benefice_aleas_pct": 0},
              "lignes": [{"id": "l1", "prix_unitaire_ht": 250, "quantite": 4,
                          "ouvrage_snapshot": {"id": "o", "unite": "m2", "composants": [
                              {"type": "materiau", "nom": "Ciment", "unite": "sac", "quantite": 2, "ref_id": "c"}]}}]},
    "materiaux": [{"id": "c", "nom": "Ciment", "prix_achat_ht": 5, "fournisseur": "Point.P"}],
    "parametres": {}})";
  // With the four rates at 0 the price equals the cost, 250 × 4 = 1000. The 10 % discount leaves
  // 900, and the 20 % tax is taken on that: 180, so 1080 in all.
  const json t = executer("totauxDevis", devis);
  EXPECT_EQ(t["total_cout_ht"], 1000);
  EXPECT_EQ(t["total_vente_ht"], 900);
  EXPECT_EQ(t["total_vente_tva"], 180);
  EXPECT_EQ(t["total_vente_ttc"], 1080);
  EXPECT_EQ(t["cout_materiaux_ht"], 40);  // the snapshot's decomposition, computed
  // 2 bags per unit × 4 units = 8 bags, and 8 × 5 = 40.
  const json b = executer("besoinsMateriaux", devis);
  EXPECT_EQ(b, json::parse(R"([{"materiau_id": "c", "nom": "Ciment", "unite": "sac", "quantite": 8,
                                "prix_unitaire_ht": 5, "total_ht": 40, "fournisseur": "Point.P"}])"));

  const json lignes = executer("rechiffrerLignes", R"({"lignes": [
      {"id": "g", "quantite": 10}, {"id": "a", "quantite": 10, "ligne_parent_id": "g",
       "manuel_ds": {"cout_matieres_ht": 12, "cout_main_oeuvre_ht": 0, "cout_materiel_ht": 0}},
      {"id": "b", "quantite": 10, "ligne_parent_id": "g",
       "ouvrage_snapshot": {"id": "o", "composants": [{"type": "engin", "quantite": 1, "engin_id": "e"}]}}],
      "materiaux": [], "parametres": {},
      "engins": [{"id": "e", "famille": "levage", "propriete": "location", "cout_unitaire_ht": 8}]})");
  // The group's unit price is the direct cost of its children, 12 + 8, as all three quantities are
  // 10. No markup enters it.
  EXPECT_EQ(lignes[0]["prix_unitaire_ht"], 20);
  // The input does not set this flag; it follows from the two lines that name g as their parent.
  EXPECT_EQ(lignes[0]["est_ligne_regroupement"], true);
  EXPECT_EQ(lignes[2]["prix_decompose"]["cout_materiel_ht"], 8);
}

TEST(CommandesPricing, CoutsParJson) {
  // Difficult access adds a quarter: 300 × 1.25 = 375.
  EXPECT_EQ(executer("coutUnitaireEngin", R"({"engin": {"propriete": "location", "famille": "levage",
      "cout_unitaire_ht": 300}, "conditions": {"accessibilite": "difficile"}})"),
            375);
  // 500 / 4 = 125 a year, plus 10 % = 137.50. This text has a decimal point, where formaterMontant
  // writes a comma.
  EXPECT_EQ(
      executer("texteCoutOutil", R"({"materielReutilisable": {"cout_achat_ht": 500, "duree_vie_annees": 4},
      "mode": "amortissement_annuel", "marge": 10})"),
      "137.50 €/an (marge 10 %)");
  // With a life in years and nothing about uses, the cost per use is not offered.
  EXPECT_EQ(executer("modesCalculDisponibles", R"({"materielReutilisable": {"cout_achat_ht": 1000,
      "duree_vie_annees": 4}})"),
            json::parse(R"(["amortissement_annuel"])"));
  // A cost that cannot be worked out is null, so it is not confused with a cost of 0.
  EXPECT_EQ(executer("coutParUtilisation", R"({"materielReutilisable": {"cout_achat_ht": 1000}})"), nullptr);
  // 2 × 1.3 × 10 = 26: the unit is recognised as bulked volume despite its capital, its ³ and the
  // double space.
  EXPECT_EQ(executer("coutComposant", R"({"composant": {"type": "materiau", "quantite": 2, "ref_id": "c"},
      "materiaux": [{"id": "c", "prix_achat_ht": 10}], "parametres": {}, "unite": "M³  Foisonné"})"),
            26);
  EXPECT_EQ(executer("noteFoisonnement", R"({"unite": "m3f"})"), "Matériaux majorés ×1,3 (volume foisonné)");
  EXPECT_EQ(executer("noteFoisonnement", R"({"unite": "m3"})"), nullptr);
  // The delimiter j is needed because the label ends with a parenthesis followed by a quote, which
  // would close a plain raw string. Index 5 fixes the place of this unit in the list.
  EXPECT_EQ(executer("unites", R"({"mode": "ligne"})")[5], json::parse(R"j({"valeur": "m3 foisonné",
      "libelle": "m³ foisonné (×1,3 matériaux)"})j"));
  // The separators are a narrow no-break space for thousands and a no-break space before €.
  EXPECT_EQ(executer("formaterMontant", R"({"montant": 2500})"), "2\u202F500,00\u00A0€");
  EXPECT_EQ(executer("formaterPourcentage", R"({"nombre": 12.5})"), "12,5\u00A0%");
  // One call for the texts of a render, each as its own command gives it.
  EXPECT_EQ(executer("formaterTextes", R"({"demandes": [{"format": "montant", "valeur": 2500},
      {"format": "nombre", "valeur": 1234.5, "decimales": 1}, {"format": "pourcentage", "valeur": 12.5},
      {"format": "nombre", "valeur": 0.125}]})"),
            json({executer("formaterMontant", R"({"montant": 2500})"),
                  executer("formaterNombre", R"({"nombre": 1234.5, "decimales": 1})"),
                  executer("formaterPourcentage", R"({"nombre": 12.5})"),
                  executer("formaterNombre", R"({"nombre": 0.125})")}));
  const json composant = executer("nouveauComposant", R"({"type": "main_oeuvre"})");
  EXPECT_EQ(composant["nom"], "Main d’œuvre");
  EXPECT_TRUE(composant["localId"].is_string());
  EXPECT_EQ(executer("enginVide", "{}")["mode_facturation"], "rotation");
  EXPECT_EQ(executer("ouvrageCatalogueDeLigne", R"({"ligne": {"id": "l"}})"), nullptr);
  EXPECT_EQ(executer("sousTotauxBranche", R"({"lignes": [{"id": "l", "prix_unitaire_ht": 2, "quantite": 3}],
      "id": "l"})")["dsTotal"],
            6);
}

TEST(CommandesPricing, ArgumentsMalFormes) {
  struct Cas {
    std::string nom;
    json arguments;
    std::string message;
  };
  // A missing argument and a null one give the same message. Elements are numbered from 0, so «
  // élément 1 » is the second line. For decimales, 1.5 is refused, and so is 1e30, a whole number
  // too large for an int. The last row sends 2001 requests, one over the limit of 2000.
  const std::vector<Cas> cas = {
      {"totauxDevis", json::array(), "Les arguments doivent former un objet JSON."},
      {"totauxDevis", json::parse(R"({"materiaux": [], "parametres": {}})"),
       "Argument manquant : « devis »."},
      {"totauxDevis", json::parse(R"({"devis": null, "materiaux": [], "parametres": {}})"),
       "Argument manquant : « devis »."},
      {"totauxDevis", json::parse(R"({"devis": "DEV-1", "materiaux": [], "parametres": {}})"),
       "Argument « devis » invalide : un objet est attendu."},
      {"totauxDevis", json::parse(R"({"devis": {}, "materiaux": {}, "parametres": {}})"),
       "Argument « materiaux » invalide : une liste est attendue."},
      {"rechiffrerLignes",
       json::parse(R"({"lignes": [{}, {"quantite": "3"}], "materiaux": [], "parametres": {}})"),
       "Argument « lignes » invalide : élément 1 : Ligne de devis : le champ « quantite » doit être un "
       "nombre."},
      {"decomposerPrix", json::parse(R"({"postes": {"materiaux": 1}, "parametres": {}})"),
       "Argument « postes » invalide : le champ « mainOeuvre » est manquant."},
      {"decomposerPrix", json::parse(R"({"postes": {"debourseSec": "100"}, "parametres": {}})"),
       "Argument « postes » invalide : le champ « debourseSec » doit être un nombre."},
      {"decomposerPrix",
       json::parse(R"({"postes": {"debourseSec": 1}, "parametres": {}, "options": {"etapesAgreges": 1}})"),
       "Argument « options » invalide : le champ « etapesAgreges » doit être un booléen."},
      {"coutOutil", json::parse(R"({"materielReutilisable": {}, "mode": "mensuel"})"),
       "Argument « mode » invalide : « mensuel » n'est pas une valeur possible (amortissement_annuel, "
       "cout_par_utilisation)."},
      {"formaterNombre", json::parse(R"({"nombre": 1, "decimales": 1.5})"),
       "Argument « decimales » invalide : un nombre entier est attendu."},
      {"formaterNombre", json::parse(R"({"nombre": 1, "decimales": 1e30})"),
       "Argument « decimales » invalide : un nombre entier est attendu."},
      {"totauxDevis",
       json::parse(R"({"devis": {"lignes": [{}, {"ouvrage_snapshot": {"composants": [{"quantite": "deux"}]}}]},
                       "materiaux": [], "parametres": {}})"),
       "Argument « devis » invalide : Devis : le champ « lignes[1].ouvrage_snapshot.composants[0].quantite » "
       "doit être un nombre"},
      {"chiffrerTout", json::object(), "Commande inconnue : pricing/chiffrerTout"},
      {"formaterTextes", json::parse(R"({"demandes": {}})"), "Argument « demandes » invalide : une liste est attendue."},
      {"formaterTextes", json::parse(R"({"demandes": [{"format": "devise", "valeur": 1}]})"),
       "« devise » n'est pas une valeur possible (montant, nombre, pourcentage)."},
      {"formaterTextes", json::parse(R"({"demandes": [{"format": "montant"}]})"), "Argument manquant : « valeur »."},
      {"formaterTextes", json{{"demandes", json::array({3})}}, "élément 0 : un objet est attendu."},
      {"formaterTextes", json{{"demandes", std::vector<json>(2001, json{{"format", "montant"}, {"valeur", 1}})}},
       "au plus 2000 textes par appel."},
  };
  for (const auto& c : cas)
    EXPECT_THAT(erreur(c.nom, c.arguments), HasSubstr(c.message)) << c.nom << " " << c.arguments;
}

TEST(CommandesPricing, ChaqueCommandeRepondAUnObjetVideParUneErreurOuUnResultat) {
  // No command may fail otherwise than by a French `Erreur` on missing arguments.
  for (const auto& c : commandesPricing()) {
    try {
      // Calling each table entry directly covers newly added commands with no change here. A
      // normal return passes too, since a command such as enginVide needs no argument.
      c.executer(json::object());
    } catch (const Erreur& e) {
      EXPECT_THAT(e.what(), HasSubstr("Argument manquant")) << c.nom;
    }
  }
}

}  // namespace
}  // namespace merovak::pricing
