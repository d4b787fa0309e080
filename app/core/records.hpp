#pragma once
// The business records as every subsystem sees them, and their JSON form.
//
// Optional fields are `std::optional`; member initialisers are the read defaults (what a field holds
// when its stored form has no value). Lists keep their order.
//
// JSON (`to_json` / `from_json`, used by nlohmann::json): keys are the record field names; an absent
// optional field is an absent key, never null. Decoding drops unknown keys, reads a null or missing key
// as unset (the read default, or absent), maps a code outside its list to the read default where the
// record has one (quote status, machine family and billing mode, ownership, bundle mode, measurement
// kind and unit, calibration unit; region, client type and season become absent), and otherwise
// raises `Erreur` with a French message naming the field. The interface's transient `localId` of a
// component survives JSON; `jsonStocke` gives the stored form, which drops it.
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/core/codes.hpp"

namespace merovak {

// Milliseconds since the Unix epoch.
using Horodatage = std::int64_t;

// Season of the timestamp's month in local time.
Saison saisonDepuisDate(Horodatage t);

// The four markup percentages; an absent one is inherited from the level above.
struct ParametresMarge {
  std::optional<double> frais_chantier_pct{};
  std::optional<double> frais_operation_pct{};
  std::optional<double> frais_generaux_pct{};
  std::optional<double> benefice_aleas_pct{};
  bool operator==(const ParametresMarge&) const = default;
};

// Price decomposition of one unit; `debourse_sec` is the JSON key `deboursé_sec`.
struct PrixDecompose {
  double cout_matieres_ht = 0;
  double cout_main_oeuvre_ht = 0;
  double cout_materiel_ht = 0;
  double cout_sous_traitance_ht = 0;
  double debourse_sec = 0;
  double frais_chantier_pct = 0;
  double frais_chantier_ht = 0;
  double cout_production = 0;
  double frais_operation_pct = 0;
  double frais_generaux_pct = 0;
  double overhead_ht = 0;
  double cout_revient = 0;
  double benefice_aleas_pct = 0;
  double benefice_aleas_ht = 0;
  double prix_vente_ht = 0;
  double coefficient_k = 0;
  bool operator==(const PrixDecompose&) const = default;
};

// The company settings; exactly one, `id` 1.
struct Parametres {
  std::int64_t id = 1;
  std::string nom_entreprise{};
  std::string siret{};
  std::string adresse{};
  std::string telephone{};
  std::string email{};
  std::optional<Region> region{};
  double taux_horaire_moyen = 35;
  double taux_tva_defaut = 10;
  double frais_chantier_pct_defaut = 12;
  double frais_operation_pct_defaut = 4;
  double frais_generaux_pct_defaut = 8;
  double benefice_aleas_pct_defaut = 12;
  double marge_defaut_materiaux = 30;
  std::optional<std::string> iban{};
  std::optional<std::string> conditions_paiement{};
  std::optional<std::string> forme_juridique{};
  std::optional<std::string> capital_social{};
  std::optional<std::string> numero_rcs{};
  std::optional<std::string> code_ape{};
  std::optional<std::string> tva_intracom{};
  std::optional<std::string> assurance_decennale{};
  std::optional<std::string> mentions_legales_pdf{};
  std::optional<std::string> mistral_model{};
  // Invoice defaults.
  std::optional<std::int64_t> delai_paiement_jours{};
  std::optional<double> taux_penalites_retard{};
  std::optional<double> retenue_garantie_pct_defaut{};
  std::optional<std::string> texte_escompte{};
  bool operator==(const Parametres&) const = default;
};

// A client; also the client snapshot frozen on a quote.
struct Client {
  std::string id{};
  std::string nom = "Sans nom";
  std::optional<TypeClient> type_client{};
  std::optional<Region> region{};
  std::optional<std::string> telephone{};
  std::optional<std::string> email{};
  std::optional<std::string> adresse{};
  std::optional<std::string> notes{};
  std::optional<std::string> siret{};
  Horodatage cree_le = 0;
  bool operator==(const Client&) const = default;
};

struct Materiau {
  std::string id{};
  std::optional<std::string> ref{};
  std::string nom = "Matériau";
  std::optional<std::string> description{};
  std::string unite = "u";
  double prix_achat_ht = 0;
  std::optional<double> frais_transport_pct{};
  std::optional<double> frais_manutention_pct{};
  std::optional<double> pertes_pct{};
  std::optional<std::string> fournisseur{};
  std::optional<double> tva{};
  std::optional<std::vector<std::string>> tags{};
  Horodatage cree_le = 0;
  bool operator==(const Materiau&) const = default;
};

// A machine or vehicle.
struct Engin {
  std::string id{};
  std::string nom = "Engin";
  std::optional<std::string> description{};
  Propriete propriete = Propriete::entreprise;
  FamilleEngin famille = FamilleEngin::autre;
  ModeFacturation mode_facturation = ModeFacturation::jour;
  std::string unite = "j";
  double cout_unitaire_ht = 0;
  std::optional<double> amortissement_mensuel_ht{};
  std::optional<std::int64_t> jours_ouvrables_mois{};
  std::optional<double> rotations_jour_reference{};
  std::optional<std::string> fournisseur_label{};
  std::optional<std::vector<std::string>> tags{};
  Horodatage cree_le = 0;
  bool operator==(const Engin&) const = default;
};

struct MaterielReutilisable {
  std::string id{};
  std::string nom = "Matériel";
  std::optional<std::string> description{};
  double cout_achat_ht = 0;
  std::optional<double> duree_vie_annees{};
  std::optional<std::int64_t> nombre_utilisations{};
  std::optional<std::string> fournisseur{};
  std::optional<std::vector<std::string>> tags{};
  Horodatage cree_le = 0;
  bool operator==(const MaterielReutilisable&) const = default;
};

// Site conditions of a machine on a component.
struct ConditionsEngin {
  std::optional<double> distance_decharge_km{};
  std::optional<Accessibilite> accessibilite{};
  std::optional<double> rotations_jour_estimees{};
  bool operator==(const ConditionsEngin&) const = default;
};

// One need of a recipe.
struct Composant {
  TypeComposant type = TypeComposant::materiau;
  // The stored type code when `type` is `inconnu`, written back as it was read.
  std::optional<std::string> type_inconnu{};
  std::string nom{};
  std::string unite = "u";
  double quantite = 0;
  std::optional<std::string> ref_id{};
  std::optional<std::string> engin_id{};
  std::optional<std::string> materiel_reutilisable_id{};
  std::optional<double> prix_unitaire_override{};
  std::optional<double> effectif_travailleurs{};
  std::optional<double> prix_achat_ht_override{};
  std::optional<double> frais_transport_pct_override{};
  std::optional<double> frais_manutention_pct_override{};
  std::optional<double> pertes_pct_override{};
  std::optional<RoleMateriel> materiel_role{};
  std::optional<ModeCalculMateriel> mode_calcul_materiel{};
  std::optional<double> marge_materiel_pct{};
  std::optional<ConditionsEngin> conditions_engin{};
  // Editor row key: kept in JSON, never stored.
  std::optional<std::string> localId{};
  bool operator==(const Composant&) const = default;
};

// A work package: a recipe priced per unit.
struct Ouvrage {
  std::string id{};
  std::optional<std::string> code{};
  std::string nom = "Ouvrage";
  std::optional<std::string> description{};
  std::string unite = "u";
  std::vector<Composant> composants{};
  std::optional<ParametresMarge> pricing{};
  std::optional<double> tva{};
  std::optional<std::vector<std::string>> tags{};
  Horodatage cree_le = 0;
  bool operator==(const Ouvrage&) const = default;
};

// Unit direct cost typed by hand on a line (`manuel_ds`).
struct DebourseSecManuel {
  double cout_matieres_ht = 0;
  double cout_main_oeuvre_ht = 0;
  double cout_materiel_ht = 0;
  std::optional<double> cout_sous_traitance_ht{};
  bool operator==(const DebourseSecManuel&) const = default;
};

struct LigneDevis {
  std::string id{};
  std::string designation{};
  std::string unite = "u";
  double quantite = 1;
  double prix_unitaire_ht = 0;
  double tva = 10;
  std::int64_t ordre = 0;
  std::optional<std::string> ouvrage_id{};
  std::optional<Ouvrage> ouvrage_snapshot{};
  std::optional<ParametresMarge> pricing_override{};
  std::optional<PrixDecompose> prix_decompose{};
  std::optional<std::vector<Composant>> manuel_recette{};
  std::optional<DebourseSecManuel> manuel_ds{};
  bool ds_saisie_directe = false;
  std::optional<double> cout_unitaire_ht{};
  std::optional<bool> quantite_pilotee_par_plan{};
  std::optional<double> heures_unitaires{};
  std::optional<TypeLigne> type_ligne{};
  std::optional<std::string> numero{};
  std::optional<std::string> categorie_id{};
  std::optional<std::string> notes{};
  std::optional<std::string> ligne_parent_id{};
  std::optional<bool> est_ligne_regroupement{};
  std::optional<ModeOrdonnancement> mode_ordonnancement{};
  bool operator==(const LigneDevis&) const = default;
};

struct ConditionsChantier {
  std::optional<Accessibilite> accessibilite{};
  std::optional<double> distance_decharge_km{};
  bool operator==(const ConditionsChantier&) const = default;
};

struct CategorieDevis {
  std::string id{};
  std::string nom{};
  std::string couleur{};
  bool operator==(const CategorieDevis&) const = default;
};

struct ZoneChantier {
  std::string id{};
  std::string nom = "Zone";
  std::optional<std::string> description{};
  std::optional<std::string> bot_zone_iri{};
  std::int64_t ordre = 0;
  bool operator==(const ZoneChantier&) const = default;
};

struct LotTravaux {
  std::string id{};
  std::string nom = "Lot";
  std::optional<std::string> description{};
  std::vector<std::string> ligne_ids{};
  std::optional<std::vector<std::string>> ligne_ids_ordre{};
  std::optional<std::string> zone_id{};
  std::int64_t ordre = 0;
  ModeOrdonnancement mode = ModeOrdonnancement::independent;
  std::optional<std::vector<std::string>> apres_lot_ids{};
  std::optional<std::vector<std::string>> parallele_avec_lot_ids{};
  bool operator==(const LotTravaux&) const = default;
};

// An accessibility conformity point attached to a quote.
struct PointConformite {
  std::string accat{};
  std::string numero{};
  std::string description{};
  std::string article{};
  TypePointConformite type = TypePointConformite::Article;
  EvaluationConformite evaluation = EvaluationConformite::a_verifier;
  std::optional<std::string> triggered_by_ligne_id{};
  double score = 0;
  bool operator==(const PointConformite&) const = default;
};

// A quote (table `projets`).
struct Devis {
  std::string id{};
  std::string numero = "DEV-0000";
  std::string nom_chantier = "Chantier";
  std::optional<std::string> description_initiale{};
  std::optional<std::string> client_id{};
  std::optional<Client> client_snapshot{};
  StatutDevis statut = StatutDevis::brouillon;
  Horodatage cree_le = 0;
  Horodatage modifie_le = 0;
  std::optional<Horodatage> date_envoi{};
  std::optional<Horodatage> date_acceptation{};
  std::optional<Horodatage> date_facturation{};
  std::int64_t validite_jours = 30;
  double remise_globale_pct = 0;
  std::optional<double> tva_pct{};
  std::vector<LigneDevis> lignes{};
  std::optional<std::string> notes{};
  std::optional<Region> region{};
  std::optional<TypeClient> type_client{};
  std::optional<Saison> saison{};
  std::optional<ConditionsChantier> conditions_chantier{};
  std::optional<double> prix_facture_ht{};
  std::optional<double> heures_reelles{};
  std::optional<double> cout_materiaux_reel_ht{};
  std::optional<double> ecart_prix_pct{};
  std::optional<double> ecart_heures_pct{};
  std::optional<std::vector<CategorieDevis>> categories_devis{};
  std::optional<ParametresMarge> pricing{};
  std::optional<std::vector<ZoneChantier>> zones_chantier{};
  std::optional<std::vector<LotTravaux>> lots_travaux{};
  std::optional<std::vector<PointConformite>> conformite_points{};
  bool operator==(const Devis&) const = default;
};

struct MesurePlan {
  std::string id{};
  TypeMesure kind = TypeMesure::length;
  double quantity = 0;
  UniteMesure unit = UniteMesure::m;
  std::optional<std::string> label{};
  std::optional<std::string> geometry_json{};
  std::optional<double> height{};
  std::optional<std::string> feeds_ligne_id{};
  bool operator==(const MesurePlan&) const = default;
};

struct PagePlan {
  std::int64_t index = 0;
  std::optional<double> scale_pixels{};
  std::optional<double> scale_real{};
  UniteCalibration scale_unit = UniteCalibration::m;
  bool calibrated = false;
  std::vector<MesurePlan> measurements{};
  bool operator==(const PagePlan&) const = default;
};

// A PDF site plan attached to a quote (table `drawing_documents`).
struct Plan {
  std::string id{};
  std::string projet_id{};
  std::string file_name = "Plan";
  std::int64_t page_count = 0;
  std::string blob_key{};
  std::vector<PagePlan> pages{};
  Horodatage cree_le = 0;
  Horodatage modifie_le = 0;
  bool operator==(const Plan&) const = default;
};

// The PDF bytes of a plan (table `drawing_blobs`); in JSON `bytes` is standard base64.
struct FichierPlan {
  std::string id{};
  std::string mime = "application/pdf";
  std::vector<std::uint8_t> bytes{};
  Horodatage cree_le = 0;
  bool operator==(const FichierPlan&) const = default;
};

// The company as an invoice names it, frozen at issue.
struct EntrepriseFacture {
  std::string nom{};
  std::string adresse{};
  std::string siret{};
  std::optional<std::string> forme_juridique{};
  std::optional<std::string> capital_social{};
  std::optional<std::string> numero_rcs{};
  std::optional<std::string> tva_intracom{};
  std::optional<std::string> assurance_decennale{};
  std::optional<std::string> iban{};
  std::optional<std::string> telephone{};
  std::optional<std::string> email{};
  // Payment mentions as the settings stood at issue.
  std::optional<double> taux_penalites_retard{};
  std::optional<std::string> texte_escompte{};
  bool operator==(const EntrepriseFacture&) const = default;
};

// One invoice line; amounts excl. VAT, rounded to cents. A deduction of an earlier invoice names it
// and carries a negative amount.
struct LigneFacture {
  std::string id{};
  std::optional<std::string> ligne_devis_id{};
  std::optional<std::string> facture_deduite_id{};
  std::string designation{};
  std::string unite = "u";
  double quantite = 1;
  double prix_unitaire_ht = 0;
  double tva = 0;
  // Cumulative progress of a statement line, and that of the previous statement.
  std::optional<double> avancement_pct{};
  std::optional<double> avancement_precedent_pct{};
  double montant_ht = 0;
  bool operator==(const LigneFacture&) const = default;
};

struct TotalTva {
  double taux = 0;
  double base_ht = 0;
  double montant_tva = 0;
  bool operator==(const TotalTva&) const = default;
};

struct PaiementFacture {
  Horodatage date = 0;
  double montant = 0;
  bool operator==(const PaiementFacture&) const = default;
};

// An invoice (table `factures`): a deposit, progress statement, final invoice or credit note.
struct Facture {
  std::string id{};
  std::optional<std::string> numero{};
  TypeFacture type = TypeFacture::acompte;
  StatutFacture statut = StatutFacture::brouillon;
  std::string projet_id{};
  std::optional<std::string> numero_devis{};
  std::optional<std::string> nom_chantier{};
  std::optional<std::int64_t> numero_situation{};
  std::optional<Client> client_snapshot{};
  std::optional<EntrepriseFacture> entreprise_snapshot{};
  std::optional<Horodatage> date_emission{};
  std::optional<Horodatage> date_echeance{};
  std::vector<LigneFacture> lignes{};
  std::vector<TotalTva> totaux_tva{};
  double total_ht = 0;
  double total_tva = 0;
  double total_ttc = 0;
  double retenue_garantie_pct = 0;
  double retenue_garantie = 0;
  double net_a_payer = 0;
  std::vector<std::string> factures_deduites{};
  std::optional<std::string> facture_corrigee_id{};
  std::optional<std::string> motif{};
  bool autoliquidation = false;
  std::vector<PaiementFacture> paiements{};
  Horodatage cree_le = 0;
  Horodatage modifie_le = 0;
  bool operator==(const Facture&) const = default;
};

#define MEROVAK_JSON_ENREGISTREMENT(T)           \
  void to_json(nlohmann::json& j, const T& r);   \
  void from_json(const nlohmann::json& j, T& r); \
  nlohmann::json jsonStocke(const T& r);
MEROVAK_JSON_ENREGISTREMENT(ParametresMarge)
MEROVAK_JSON_ENREGISTREMENT(PrixDecompose)
MEROVAK_JSON_ENREGISTREMENT(Parametres)
MEROVAK_JSON_ENREGISTREMENT(Client)
MEROVAK_JSON_ENREGISTREMENT(Materiau)
MEROVAK_JSON_ENREGISTREMENT(Engin)
MEROVAK_JSON_ENREGISTREMENT(MaterielReutilisable)
MEROVAK_JSON_ENREGISTREMENT(ConditionsEngin)
MEROVAK_JSON_ENREGISTREMENT(Composant)
MEROVAK_JSON_ENREGISTREMENT(Ouvrage)
MEROVAK_JSON_ENREGISTREMENT(DebourseSecManuel)
MEROVAK_JSON_ENREGISTREMENT(LigneDevis)
MEROVAK_JSON_ENREGISTREMENT(ConditionsChantier)
MEROVAK_JSON_ENREGISTREMENT(CategorieDevis)
MEROVAK_JSON_ENREGISTREMENT(ZoneChantier)
MEROVAK_JSON_ENREGISTREMENT(LotTravaux)
MEROVAK_JSON_ENREGISTREMENT(PointConformite)
MEROVAK_JSON_ENREGISTREMENT(Devis)
MEROVAK_JSON_ENREGISTREMENT(MesurePlan)
MEROVAK_JSON_ENREGISTREMENT(PagePlan)
MEROVAK_JSON_ENREGISTREMENT(Plan)
MEROVAK_JSON_ENREGISTREMENT(FichierPlan)
MEROVAK_JSON_ENREGISTREMENT(EntrepriseFacture)
MEROVAK_JSON_ENREGISTREMENT(LigneFacture)
MEROVAK_JSON_ENREGISTREMENT(TotalTva)
MEROVAK_JSON_ENREGISTREMENT(PaiementFacture)
MEROVAK_JSON_ENREGISTREMENT(Facture)
#undef MEROVAK_JSON_ENREGISTREMENT

}  // namespace merovak
