// Round trips of every record kind: a document holding every field comes back exactly, unknown keys
// are dropped, and a document holding nothing reads back with the read defaults and no null.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "app/core/records.hpp"

namespace merovak {
namespace {

using nlohmann::json;
using namespace nlohmann::literals;

// Goes through the C++ record and back, so whatever the record has no field for, or does not
// write, is missing from the result.
template <class T>
json allerRetour(const json& j) {
  return json(j.get<T>());
}

// One row of a round-trip table. The document is both input and expected result for complete
// records, but only the expected result in the test of empty documents, where the input is always
// {}.
struct Cas {
  const char* nom;
  std::function<json(const json&)> allerRetour;
  json document;
};

// The keys need not make sense together: this component points to a material, a machine and a
// piece of equipment at once so that one document exercises them all. A field added to the record
// but not here would not be covered by the complete round trip.
const json kComposantComplet = R"({
  "type": "engin", "nom": "Camion benne", "unite": "rotation", "quantite": 2.5, "ref_id": "m1",
  "engin_id": "e1", "materiel_reutilisable_id": "t1", "prix_unitaire_override": 80.5,
  "effectif_travailleurs": 2, "prix_achat_ht_override": 9.5, "frais_transport_pct_override": 5,
  "frais_manutention_pct_override": 3, "pertes_pct_override": 10, "materiel_role": "carburant",
  "mode_calcul_materiel": "cout_par_utilisation", "marge_materiel_pct": 12,
  "conditions_engin": {"distance_decharge_km": 30, "accessibilite": "moyenne", "rotations_jour_estimees": 5},
  "localId": "ligne-1"
})"_json;

json ouvrageComplet() {
  json o = R"({
    "id": "o1", "code": "CAR-01", "nom": "Carrelage sol", "description": "Pose collée", "unite": "m2",
    "pricing": {"frais_chantier_pct": 10, "frais_operation_pct": 3, "frais_generaux_pct": 7,
                "benefice_aleas_pct": 15},
    "tva": 10, "tags": ["sol", "carrelage"], "cree_le": 1700000000000
  })"_json;
  // The second component has only its basic keys. It checks that the optional ones stay absent
  // when written, beside a first component that has them filled in.
  o["composants"] = json::array({kComposantComplet, R"({"type": "main_oeuvre", "nom": "Main d’œuvre",
                                                       "unite": "h", "quantite": 0.5})"_json});
  return o;
}

// The figures agree with each other: the four costs add up to 100, 12 % site costs give 112, then
// 4 % + 8 % of the 100 add 12 for 124, and 12 % of 124 is 14.88, for a price of 138.88. Divided by
// 100, that is a coefficient of 1.39 once rounded.
const json kPrixDecomposeComplet = R"({
  "cout_matieres_ht": 10, "cout_main_oeuvre_ht": 20, "cout_materiel_ht": 30, "cout_sous_traitance_ht": 40,
  "deboursé_sec": 100, "frais_chantier_pct": 12, "frais_chantier_ht": 12, "cout_production": 112,
  "frais_operation_pct": 4, "frais_generaux_pct": 8, "overhead_ht": 12, "cout_revient": 124,
  "benefice_aleas_pct": 12, "benefice_aleas_ht": 14.88, "prix_vente_ht": 138.88, "coefficient_k": 1.39
})"_json;

// Used both as a client record of its own and as the client snapshot inside the complete quote, so
// the two must keep the same shape.
const json kClientComplet = R"({
  "id": "c1", "nom": "Syndic Dupont", "type_client": "syndic", "region": "Provence-Alpes-Côte d'Azur",
  "telephone": "04 00 00 00 00", "email": "contact@dupont.fr", "adresse": "1 rue du Port, Marseille",
  "notes": "Préfère le courriel", "cree_le": 1690000000000
})"_json;

json ligneComplete() {
  // Values differ from the read defaults where there is one, such as a quantity of 12.5 against 1,
  // VAT of 20 against 10 and ds_saisie_directe true against false. A field that was lost and read
  // back as its default would therefore show.
  json l = R"({
    "id": "l1", "designation": "Carrelage", "unite": "m2", "quantite": 12.5, "prix_unitaire_ht": 42.1,
    "tva": 20, "ordre": 3, "ouvrage_id": "o1",
    "pricing_override": {"frais_operation_pct": 5, "frais_generaux_pct": 9},
    "manuel_ds": {"cout_matieres_ht": 1, "cout_main_oeuvre_ht": 2, "cout_materiel_ht": 3,
                  "cout_sous_traitance_ht": 4},
    "ds_saisie_directe": true, "cout_unitaire_ht": 42.1, "quantite_pilotee_par_plan": false,
    "heures_unitaires": 0.75, "type_ligne": "prestation", "numero": "1.2", "categorie_id": "gros-oeuvre",
    "notes": "Plinthes comprises", "ligne_parent_id": "s1", "est_ligne_regroupement": true,
    "mode_ordonnancement": "parallel"
  })"_json;
  // The larger nested records are attached after parsing, which lets the same documents serve here
  // and in their own rows of the table.
  l["ouvrage_snapshot"] = ouvrageComplet();
  l["prix_decompose"] = kPrixDecomposeComplet;
  // json::array makes the one-element list explicit. With bare braces around a single JSON value,
  // some compilers copy the value instead of wrapping it in a list.
  l["manuel_recette"] = json::array({kComposantComplet});
  return l;
}

json devisComplet() {
  // Dates that could be confused differ by one millisecond, so two swapped fields would not
  // compare equal. In pricing, frais_chantier_pct is 0 on purpose: a zero that was entered must
  // come back as 0 and not be dropped as unset.
  json d = R"({
    "id": "d1", "numero": "DEV-2026-0001", "nom_chantier": "Rénovation salle de bain",
    "description_initiale": "Refaire la salle de bain", "client_id": "c1", "statut": "envoye",
    "cree_le": 1767225600000, "modifie_le": 1767312000000, "date_envoi": 1767312000001,
    "date_acceptation": 1767312000002, "date_facturation": 1767312000003, "validite_jours": 45,
    "remise_globale_pct": 2.5, "tva_pct": 5.5, "notes": "Accès par la cour", "region": "Bretagne",
    "type_client": "syndic", "saison": "hiver",
    "conditions_chantier": {"accessibilite": "difficile", "distance_decharge_km": 12.5},
    "prix_facture_ht": 1200.5, "heures_reelles": 14, "cout_materiaux_reel_ht": 300.25,
    "ecart_prix_pct": -3.5, "ecart_heures_pct": 7,
    "categories_devis": [{"id": "gros-oeuvre", "nom": "Gros œuvre", "couleur": "#1d4ed8"}],
    "pricing": {"frais_chantier_pct": 0, "benefice_aleas_pct": 20},
    "zones_chantier": [{"id": "z1", "nom": "RDC", "description": "Rez-de-chaussée",
                        "bot_zone_iri": "https://example.org/zone/1", "ordre": 2}],
    "lots_travaux": [{"id": "b1", "nom": "Lot 1", "description": "Sols", "ligne_ids": ["l1", "l2"],
                      "ligne_ids_ordre": ["l2", "l1"], "zone_id": "z1", "ordre": 1, "mode": "sequential",
                      "apres_lot_ids": ["b0"], "parallele_avec_lot_ids": ["b2"]}],
    "conformite_points": [{"accat": "ACCAT1", "numero": "1.2", "description": "Largeur de porte",
                           "article": "Art. 10", "type": "Commentaire", "evaluation": "NON_REGLEMENTAIRE",
                           "triggered_by_ligne_id": "l1", "score": 0.5}]
  })"_json;
  d["client_snapshot"] = kClientComplet;
  // The short line lists exactly the keys that a line is always written with. Leaving out
  // ds_saisie_directe, for instance, would make the result hold one key more than the document,
  // and the exact comparison would fail.
  d["lignes"] = json::array({ligneComplete(), R"({"id": "l2", "designation": "Plinthes", "unite": "ml",
      "quantite": 8, "prix_unitaire_ht": 6, "tva": 10, "ordre": 4, "ds_saisie_directe": false})"_json});
  return d;
}

std::vector<Cas> casComplets() {
  // Each row ties a record type to a document through its own instance of allerRetour. Two values
  // need care when edited: the "bytes" of a plan file must stay valid Base64, since other text is
  // refused on reading, and "geometry_json" is a string that happens to contain JSON, to be
  // returned as it is and not parsed.
  return {
      {"Parametres", allerRetour<Parametres>, R"({
        "id": 1, "nom_entreprise": "Durand BTP", "siret": "12345678900011", "adresse": "2 rue Neuve",
        "telephone": "01 00 00 00 00", "email": "contact@durand.fr", "region": "Île-de-France",
        "taux_horaire_moyen": 42.5, "taux_tva_defaut": 20, "frais_chantier_pct_defaut": 11,
        "frais_operation_pct_defaut": 3, "frais_generaux_pct_defaut": 9, "benefice_aleas_pct_defaut": 14,
        "marge_defaut_materiaux": 25, "iban": "FR76 0000", "conditions_paiement": "À réception",
        "forme_juridique": "SARL", "capital_social": "10 000 €", "numero_rcs": "RCS Paris 123",
        "code_ape": "4399C", "tva_intracom": "FR00123456789", "assurance_decennale": "Assureur X",
        "mentions_legales_pdf": "Pied de page", "mistral_model": "mistral-small-latest"})"_json},
      {"Client", allerRetour<Client>, kClientComplet},
      {"Materiau", allerRetour<Materiau>, R"({
        "id": "m1", "ref": "REF-1", "nom": "Ciment", "description": "Sac de 35 kg", "unite": "sac",
        "prix_achat_ht": 9.9, "frais_transport_pct": 5, "frais_manutention_pct": 3, "pertes_pct": 10,
        "fournisseur": "Négoce", "tva": 20, "tags": ["liant", "gros œuvre"], "cree_le": 1700000000000})"_json},
      {"Engin", allerRetour<Engin>, R"({
        "id": "e1", "nom": "Camion 19 t", "description": "Benne", "propriete": "location",
        "famille": "camion", "mode_facturation": "rotation", "unite": "rotation", "cout_unitaire_ht": 95,
        "amortissement_mensuel_ht": 2200, "jours_ouvrables_mois": 21, "rotations_jour_reference": 7.5,
        "fournisseur_label": "Loueur", "tags": ["transport"], "cree_le": 1700000000000})"_json},
      {"MaterielReutilisable", allerRetour<MaterielReutilisable>, R"({
        "id": "t1", "nom": "Perforateur", "description": "SDS", "cout_achat_ht": 450,
        "duree_vie_annees": 4, "nombre_utilisations": 300, "fournisseur": "Outillage",
        "tags": ["électroportatif"], "cree_le": 1700000000000})"_json},
      {"Ouvrage", allerRetour<Ouvrage>, ouvrageComplet()},
      {"Devis", allerRetour<Devis>, devisComplet()},
      {"Plan", allerRetour<Plan>, R"({
        "id": "p1", "projet_id": "d1", "file_name": "RDC.pdf", "page_count": 3, "blob_key": "p1",
        "pages": [{"index": 2, "scale_pixels": 120.5, "scale_real": 5, "scale_unit": "cm", "calibrated": true,
                   "measurements": [{"id": "x1", "kind": "area", "quantity": 12.25, "unit": "m2",
                                     "label": "Séjour", "geometry_json": "{\"v\":1}", "height": 2.5,
                                     "feeds_ligne_id": "l1"}]}],
        "cree_le": 1700000000000, "modifie_le": 1700000000001})"_json},
      {"FichierPlan", allerRetour<FichierPlan>,
       R"({"id": "p1", "mime": "application/pdf", "bytes": "JVBERi0xLjQK", "cree_le": 1700000000000})"_json},
      {"ParametresMarge", allerRetour<ParametresMarge>,
       R"({"frais_chantier_pct": 0, "frais_operation_pct": 4.5, "frais_generaux_pct": 8,
           "benefice_aleas_pct": 12})"_json},
      {"PrixDecompose", allerRetour<PrixDecompose>, kPrixDecomposeComplet},
  };
}

// Adds an unknown key to every object of a document.
json avecClesInconnues(json j) {
  // Works on its own copy and goes down before adding the key, so the loop meets only the
  // document's own entries: {"a": {"b": 1}} becomes {"a": {"b": 1, "marge_pct": 18}, "marge_pct":
  // 18}. The added name must not be a field of any record tested, or it would survive the round
  // trip. Texts, numbers and booleans come back unchanged.
  if (j.is_object()) {
    for (auto& [cle, valeur] : j.items()) valeur = avecClesInconnues(valeur);
    j["marge_pct"] = 18;
  } else if (j.is_array()) {
    for (auto& e : j) e = avecClesInconnues(e);
  }
  return j;
}

// Searches at every depth, since a null may sit in a nested record or list. Iterating over an
// object visits its values, so one loop serves both objects and lists, and an empty one gives
// false.
bool contientNull(const json& j) {
  if (j.is_null()) return true;
  if (j.is_structured())
    for (const auto& e : j)
      if (contientNull(e)) return true;
  return false;
}

TEST(RecordsJson, UnDocumentCompletRevientExactementSansLesClesInconnues) {
  for (const auto& cas : casComplets()) {
    SCOPED_TRACE(cas.nom);
    // Equality works both ways: a lost key fails, and so does an extra one. Numbers compare by
    // value, so 12 written back as 12.0 would still pass.
    EXPECT_EQ(cas.allerRetour(cas.document), cas.document);
    // The same expected document shows that the added keys are dropped at every level and disturb
    // none of their neighbours.
    EXPECT_EQ(cas.allerRetour(avecClesInconnues(cas.document)), cas.document);
  }
}

TEST(RecordsJson, UnDocumentVideSeLitAvecLesValeursParDefautEtSansNull) {
  // Here the documents are what {} must turn into. A key listed is always written, with its read
  // default; a key not listed is optional and stays out. Changing a default also changes how
  // existing documents without that key are read. ParametresMarge gives an empty object because
  // its four rates are all optional, which keeps "not set" apart from 0.
  const std::vector<Cas> cas{
      {"Parametres", allerRetour<Parametres>, R"({
        "id": 1, "nom_entreprise": "", "siret": "", "adresse": "", "telephone": "", "email": "",
        "taux_horaire_moyen": 35, "taux_tva_defaut": 10, "frais_chantier_pct_defaut": 12,
        "frais_operation_pct_defaut": 4, "frais_generaux_pct_defaut": 8, "benefice_aleas_pct_defaut": 12,
        "marge_defaut_materiaux": 30})"_json},
      {"Client", allerRetour<Client>, R"({"id": "", "nom": "Sans nom", "cree_le": 0})"_json},
      {"Materiau", allerRetour<Materiau>,
       R"({"id": "", "nom": "Matériau", "unite": "u", "prix_achat_ht": 0, "cree_le": 0})"_json},
      {"Engin", allerRetour<Engin>,
       R"({"id": "", "nom": "Engin", "propriete": "entreprise", "famille": "autre",
        "mode_facturation": "jour", "unite": "j", "cout_unitaire_ht": 0, "cree_le": 0})"_json},
      {"MaterielReutilisable", allerRetour<MaterielReutilisable>,
       R"({"id": "", "nom": "Matériel", "cout_achat_ht": 0, "cree_le": 0})"_json},
      {"Ouvrage", allerRetour<Ouvrage>,
       R"({"id": "", "nom": "Ouvrage", "unite": "u", "composants": [], "cree_le": 0})"_json},
      {"Composant", allerRetour<Composant>,
       R"({"type": "materiau", "nom": "", "unite": "u", "quantite": 0})"_json},
      {"LigneDevis", allerRetour<LigneDevis>, R"({"id": "", "designation": "", "unite": "u", "quantite": 1,
        "prix_unitaire_ht": 0, "tva": 10, "ordre": 0, "ds_saisie_directe": false})"_json},
      {"Devis", allerRetour<Devis>, R"({"id": "", "numero": "DEV-0000", "nom_chantier": "Chantier",
        "statut": "brouillon", "cree_le": 0, "modifie_le": 0, "validite_jours": 30, "remise_globale_pct": 0,
        "lignes": []})"_json},
      {"ZoneChantier", allerRetour<ZoneChantier>, R"({"id": "", "nom": "Zone", "ordre": 0})"_json},
      {"LotTravaux", allerRetour<LotTravaux>,
       R"({"id": "", "nom": "Lot", "ligne_ids": [], "ordre": 0, "mode": "independent"})"_json},
      {"Plan", allerRetour<Plan>, R"({"id": "", "projet_id": "", "file_name": "Plan", "page_count": 0,
        "blob_key": "", "pages": [], "cree_le": 0, "modifie_le": 0})"_json},
      {"PagePlan", allerRetour<PagePlan>,
       R"({"index": 0, "scale_unit": "m", "calibrated": false, "measurements": []})"_json},
      {"MesurePlan", allerRetour<MesurePlan>,
       R"({"id": "", "kind": "length", "quantity": 0, "unit": "m"})"_json},
      {"FichierPlan", allerRetour<FichierPlan>,
       R"({"id": "", "mime": "application/pdf", "bytes": "", "cree_le": 0})"_json},
      {"ParametresMarge", allerRetour<ParametresMarge>, json::object()},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    json lu = c.allerRetour(json::object());
    EXPECT_EQ(lu, c.document);
    // Holds the rule by itself, in case a null were ever added to an expected row along with the
    // code.
    EXPECT_FALSE(contientNull(lu));
  }
}

TEST(RecordsJson, LaCleDEditionLocalIdSurvitAuJsonMaisPasALaFormeStockee) {
  Devis d = devisComplet().get<Devis>();
  // Confirms that the key was read before its removal is tested; otherwise the checks on the
  // stored form would pass for want of anything to remove. Stopping here also avoids going on with
  // a recipe that did not load.
  ASSERT_EQ(d.lignes[0].manuel_recette->at(0).localId, "ligne-1");
  EXPECT_EQ(json(d)["lignes"][0]["ouvrage_snapshot"]["composants"][0]["localId"], "ligne-1");

  // jsonStocke is the form meant for storage, while json(d) keeps localId. The key has to go from
  // both places where a line holds components, its manual recipe and its snapshot of the ouvrage.
  json stocke = jsonStocke(d);
  EXPECT_FALSE(stocke["lignes"][0]["manuel_recette"][0].contains("localId"));
  EXPECT_FALSE(stocke["lignes"][0]["ouvrage_snapshot"]["composants"][0].contains("localId"));
  // An ouvrage stored by itself follows the same rule as one nested in a quote.
  EXPECT_FALSE(jsonStocke(ouvrageComplet().get<Ouvrage>())["composants"][0].contains("localId"));
  // Nothing else differs between the two forms.
  json sansCle = json(d);
  // Only these two components carry the key in the complete quote, so erasing it there must make
  // the ordinary form equal to the stored one.
  sansCle["lignes"][0]["manuel_recette"][0].erase("localId");
  sansCle["lignes"][0]["ouvrage_snapshot"]["composants"][0].erase("localId");
  EXPECT_EQ(stocke, sansCle);
}

TEST(RecordsJson, LaDecompositionGardeLaCleAccentueeDuDeboursSec) {
  PrixDecompose p = kPrixDecomposeComplet.get<PrixDecompose>();
  // The C++ field has no accent but its JSON key does. Reading 100 here proves that the accented
  // key was found.
  EXPECT_EQ(p.debourse_sec, 100);
  EXPECT_TRUE(json(p).contains("deboursé_sec"));
  // The two spellings are different keys. If the accented one were renamed, existing documents
  // would lose the figure on reading, because unknown keys are dropped without an error.
  EXPECT_FALSE(json(p).contains("debourse_sec"));
}

}  // namespace
}  // namespace merovak
