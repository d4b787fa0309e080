/*
 * Walks a record field by field for a visitor that does the actual work, so that encoding and
 * decoding are two visitors over the same `champs` call. The `Comme` constraint picks the overload
 * from the record's type, const or not: a writer can pass a const record, a reader a mutable one.
 * Nothing is converted or checked here; the member's own type tells the visitor whether a missing
 * key leaves a default or an absent value. `nomEnregistrement` is chosen by type too, through a
 * pointer. A field left out of its list would be neither written nor read.
 */
#pragma once
// The JSON key of every record field, in record order: one list per record, read by both the
// encoder and the decoder (records_json.cpp), so the two cannot disagree.
//
// A visitor `v` is called as `v(key, field)`; `v.transitoire(key, field)` marks a field that the
// stored form drops; `v.octets(key, field)` a byte field written as base64; `v.codeOuvert(key, field,
// texte)` a code whose unknown values are kept as text (the enumeration's `inconnu`).
#include <concepts>
#include <string_view>
#include <type_traits>

#include "app/core/records.hpp"

namespace merovak::champs_json {

// Every `champs` overload has the same signature, so this constraint alone tells them apart. With
// `R` = `const Client`, removing const gives `Client`, so only the `Client` list matches. The
// match is exact: a type derived from a record finds no list.
template <class R, class T>
concept Comme = std::same_as<std::remove_const_t<R>, T>;

// The visitor is taken by non-const reference, so it can carry state from one field to the next,
// and a temporary cannot be passed. All four members are optional: an absent markup stays an
// absent key, which keeps "inherited" distinct from a markup of 0.
template <class V, Comme<ParametresMarge> R>
void champs(V& v, R& r) {
  v("frais_chantier_pct", r.frais_chantier_pct);
  v("frais_operation_pct", r.frais_operation_pct);
  v("frais_generaux_pct", r.frais_generaux_pct);
  v("benefice_aleas_pct", r.benefice_aleas_pct);
}

// These are plain doubles, so a missing key reads as 0. The amounts are carried as they stand;
// none is recomputed from the others. List order does not show in the written text, because
// `nlohmann::json` keeps an object's keys sorted.
template <class V, Comme<PrixDecompose> R>
void champs(V& v, R& r) {
  v("cout_matieres_ht", r.cout_matieres_ht);
  v("cout_main_oeuvre_ht", r.cout_main_oeuvre_ht);
  v("cout_materiel_ht", r.cout_materiel_ht);
  v("cout_sous_traitance_ht", r.cout_sous_traitance_ht);
  // The only key that differs from its member's name. Keys match byte for byte, so without the
  // accent this one would be unknown to the decoder and the stored cost would read as 0.
  v("deboursé_sec", r.debourse_sec);
  v("frais_chantier_pct", r.frais_chantier_pct);
  v("frais_chantier_ht", r.frais_chantier_ht);
  v("cout_production", r.cout_production);
  v("frais_operation_pct", r.frais_operation_pct);
  v("frais_generaux_pct", r.frais_generaux_pct);
  v("overhead_ht", r.overhead_ht);
  v("cout_revient", r.cout_revient);
  v("benefice_aleas_pct", r.benefice_aleas_pct);
  v("benefice_aleas_ht", r.benefice_aleas_ht);
  v("prix_vente_ht", r.prix_vente_ht);
  v("coefficient_k", r.coefficient_k);
}

// Member types decide what a missing key means: without `taux_tva_defaut` the rate reads as 10,
// without `iban` the field is absent. Changing a member to or from `std::optional` therefore
// changes how existing JSON is read, though this list stays the same.
template <class V, Comme<Parametres> R>
void champs(V& v, R& r) {
  v("id", r.id);
  v("nom_entreprise", r.nom_entreprise);
  v("siret", r.siret);
  v("adresse", r.adresse);
  v("telephone", r.telephone);
  v("email", r.email);
  v("region", r.region);
  v("taux_horaire_moyen", r.taux_horaire_moyen);
  v("taux_tva_defaut", r.taux_tva_defaut);
  v("frais_chantier_pct_defaut", r.frais_chantier_pct_defaut);
  v("frais_operation_pct_defaut", r.frais_operation_pct_defaut);
  v("frais_generaux_pct_defaut", r.frais_generaux_pct_defaut);
  v("benefice_aleas_pct_defaut", r.benefice_aleas_pct_defaut);
  v("marge_defaut_materiaux", r.marge_defaut_materiaux);
  v("iban", r.iban);
  v("conditions_paiement", r.conditions_paiement);
  v("forme_juridique", r.forme_juridique);
  v("capital_social", r.capital_social);
  v("numero_rcs", r.numero_rcs);
  v("code_ape", r.code_ape);
  v("tva_intracom", r.tva_intracom);
  v("assurance_decennale", r.assurance_decennale);
  v("mentions_legales_pdf", r.mentions_legales_pdf);
  v("mistral_model", r.mistral_model);
  v("delai_paiement_jours", r.delai_paiement_jours);
  v("taux_penalites_retard", r.taux_penalites_retard);
  v("retenue_garantie_pct_defaut", r.retenue_garantie_pct_defaut);
  v("texte_escompte", r.texte_escompte);
}

// Also the form of `client_snapshot` in quotes and invoices, so a key renamed here would no longer
// be found in the snapshots already stored inside them.
template <class V, Comme<Client> R>
void champs(V& v, R& r) {
  v("id", r.id);
  v("nom", r.nom);
  v("type_client", r.type_client);
  v("region", r.region);
  v("telephone", r.telephone);
  v("email", r.email);
  v("adresse", r.adresse);
  v("notes", r.notes);
  v("siret", r.siret);
  v("cree_le", r.cree_le);
}

// The percentages and `tags` are optional, so an unset value stays distinct from 0 or from an
// empty list; `prix_achat_ht` is not, and reads as 0 when missing.
template <class V, Comme<Materiau> R>
void champs(V& v, R& r) {
  v("id", r.id);
  v("ref", r.ref);
  v("nom", r.nom);
  v("description", r.description);
  v("unite", r.unite);
  v("prix_achat_ht", r.prix_achat_ht);
  v("frais_transport_pct", r.frais_transport_pct);
  v("frais_manutention_pct", r.frais_manutention_pct);
  v("pertes_pct", r.pertes_pct);
  v("fournisseur", r.fournisseur);
  v("tva", r.tva);
  v("tags", r.tags);
  v("cree_le", r.cree_le);
}

// The three codes are plain enumerations: when missing or unknown they read as `entreprise`,
// `autre` and `jour`. `unite` has its own default, "j", and is not derived from
// `mode_facturation`.
template <class V, Comme<Engin> R>
void champs(V& v, R& r) {
  v("id", r.id);
  v("nom", r.nom);
  v("description", r.description);
  v("propriete", r.propriete);
  v("famille", r.famille);
  v("mode_facturation", r.mode_facturation);
  v("unite", r.unite);
  v("cout_unitaire_ht", r.cout_unitaire_ht);
  v("amortissement_mensuel_ht", r.amortissement_mensuel_ht);
  v("jours_ouvrables_mois", r.jours_ouvrables_mois);
  v("rotations_jour_reference", r.rotations_jour_reference);
  v("fournisseur_label", r.fournisseur_label);
  v("tags", r.tags);
  v("cree_le", r.cree_le);
}

// The lifetime in years may be fractional, while the number of uses is an integer; both may be
// absent together, since nothing here requires one of them.
template <class V, Comme<MaterielReutilisable> R>
void champs(V& v, R& r) {
  v("id", r.id);
  v("nom", r.nom);
  v("description", r.description);
  v("cout_achat_ht", r.cout_achat_ht);
  v("duree_vie_annees", r.duree_vie_annees);
  v("nombre_utilisations", r.nombre_utilisations);
  v("fournisseur", r.fournisseur);
  v("tags", r.tags);
  v("cree_le", r.cree_le);
}

template <class V, Comme<ConditionsEngin> R>
void champs(V& v, R& r) {
  v("distance_decharge_km", r.distance_decharge_km);
  // Unlike a region or a season, an unknown accessibility code does not become absent: decoding
  // raises `Erreur`.
  v("accessibilite", r.accessibilite);
  v("rotations_jour_estimees", r.rotations_jour_estimees);
}

template <class V, Comme<Composant> R>
void champs(V& v, R& r) {
  // Two members share one key, and `type_inconnu` has none of its own. A stored "xyz" outside the
  // enumeration reads as `inconnu` with the text "xyz" kept beside it, and is written back as
  // "xyz". A plain `v("type", r.type)` would lose that text.
  v.codeOuvert("type", r.type, r.type_inconnu);
  v("nom", r.nom);
  v("unite", r.unite);
  v("quantite", r.quantite);
  v("ref_id", r.ref_id);
  v("engin_id", r.engin_id);
  v("materiel_reutilisable_id", r.materiel_reutilisable_id);
  v("prix_unitaire_override", r.prix_unitaire_override);
  v("effectif_travailleurs", r.effectif_travailleurs);
  v("prix_achat_ht_override", r.prix_achat_ht_override);
  v("frais_transport_pct_override", r.frais_transport_pct_override);
  v("frais_manutention_pct_override", r.frais_manutention_pct_override);
  v("pertes_pct_override", r.pertes_pct_override);
  v("materiel_role", r.materiel_role);
  v("mode_calcul_materiel", r.mode_calcul_materiel);
  v("marge_materiel_pct", r.marge_materiel_pct);
  // A nested record, with a list of its own above; absent as a whole when the component has no
  // machine conditions.
  v("conditions_engin", r.conditions_engin);
  // Marked so that `jsonStocke` leaves it out while `to_json` keeps it. Listed as an ordinary
  // field, the editor's row key would end up in stored recipes.
  v.transitoire("localId", r.localId);
}

template <class V, Comme<Ouvrage> R>
void champs(V& v, R& r) {
  v("id", r.id);
  v("code", r.code);
  v("nom", r.nom);
  v("description", r.description);
  v("unite", r.unite);
  // A plain list, so a missing key reads as an empty recipe. Its components carry `localId`, so
  // the stored form has to drop that key at this depth too, and again in quote lines that hold a
  // work package.
  v("composants", r.composants);
  v("pricing", r.pricing);
  v("tva", r.tva);
  v("tags", r.tags);
  v("cree_le", r.cree_le);
}

// Shares its keys with `PrixDecompose`, but subcontracting is optional here: absent stays absent
// instead of reading as 0.
template <class V, Comme<DebourseSecManuel> R>
void champs(V& v, R& r) {
  v("cout_matieres_ht", r.cout_matieres_ht);
  v("cout_main_oeuvre_ht", r.cout_main_oeuvre_ht);
  v("cout_materiel_ht", r.cout_materiel_ht);
  v("cout_sous_traitance_ht", r.cout_sous_traitance_ht);
}

template <class V, Comme<LigneDevis> R>
void champs(V& v, R& r) {
  v("id", r.id);
  v("designation", r.designation);
  v("unite", r.unite);
  v("quantite", r.quantite);
  v("prix_unitaire_ht", r.prix_unitaire_ht);
  v("tva", r.tva);
  v("ordre", r.ordre);
  v("ouvrage_id", r.ouvrage_id);
  // The whole work package is embedded, components included, beside the `ouvrage_id` that refers
  // to it. A change to the `Ouvrage` or `Composant` list thus changes the JSON of quotes as well.
  v("ouvrage_snapshot", r.ouvrage_snapshot);
  v("pricing_override", r.pricing_override);
  v("prix_decompose", r.prix_decompose);
  // An optional list: no recipe and an empty recipe are two different states.
  v("manuel_recette", r.manuel_recette);
  v("manuel_ds", r.manuel_ds);
  // A plain flag, false when missing. `quantite_pilotee_par_plan` and `est_ligne_regroupement` are
  // optional and so have three states: unset, false and true.
  v("ds_saisie_directe", r.ds_saisie_directe);
  v("cout_unitaire_ht", r.cout_unitaire_ht);
  v("quantite_pilotee_par_plan", r.quantite_pilotee_par_plan);
  v("heures_unitaires", r.heures_unitaires);
  v("type_ligne", r.type_ligne);
  v("numero", r.numero);
  v("categorie_id", r.categorie_id);
  v("notes", r.notes);
  v("ligne_parent_id", r.ligne_parent_id);
  v("est_ligne_regroupement", r.est_ligne_regroupement);
  v("mode_ordonnancement", r.mode_ordonnancement);
}

// The same two keys as in `ConditionsEngin`, but a separate record: these belong to the quote, the
// others to one component.
template <class V, Comme<ConditionsChantier> R>
void champs(V& v, R& r) {
  v("accessibilite", r.accessibilite);
  v("distance_decharge_km", r.distance_decharge_km);
}

template <class V, Comme<CategorieDevis> R>
void champs(V& v, R& r) {
  v("id", r.id);
  v("nom", r.nom);
  v("couleur", r.couleur);
}

// `ordre` is a stored number, not the position in the quote's list, and reads as 0 when missing.
template <class V, Comme<ZoneChantier> R>
void champs(V& v, R& r) {
  v("id", r.id);
  v("nom", r.nom);
  v("description", r.description);
  v("bot_zone_iri", r.bot_zone_iri);
  v("ordre", r.ordre);
}

template <class V, Comme<LotTravaux> R>
void champs(V& v, R& r) {
  v("id", r.id);
  v("nom", r.nom);
  v("description", r.description);
  // Lines are named by id, not embedded. This list reads as empty when missing, whereas
  // `ligne_ids_ordre` stays absent.
  v("ligne_ids", r.ligne_ids);
  v("ligne_ids_ordre", r.ligne_ids_ordre);
  v("zone_id", r.zone_id);
  v("ordre", r.ordre);
  // Reads as `independent` when missing; the field `mode_ordonnancement` of a quote line uses the
  // same enumeration but stays absent.
  v("mode", r.mode);
  v("apres_lot_ids", r.apres_lot_ids);
  v("parallele_avec_lot_ids", r.parallele_avec_lot_ids);
}

template <class V, Comme<PointConformite> R>
void champs(V& v, R& r) {
  v("accat", r.accat);
  v("numero", r.numero);
  v("description", r.description);
  v("article", r.article);
  // Missing codes read as `Article` and, for `evaluation`, `a_verifier`.
  v("type", r.type);
  v("evaluation", r.evaluation);
  v("triggered_by_ligne_id", r.triggered_by_ligne_id);
  v("score", r.score);
}

template <class V, Comme<Devis> R>
void champs(V& v, R& r) {
  v("id", r.id);
  v("numero", r.numero);
  v("nom_chantier", r.nom_chantier);
  v("description_initiale", r.description_initiale);
  // The id and the frozen copy are independent: either can be present without the other, and
  // nothing here compares them.
  v("client_id", r.client_id);
  v("client_snapshot", r.client_snapshot);
  // A missing or unknown status reads as `brouillon`.
  v("statut", r.statut);
  v("cree_le", r.cree_le);
  v("modifie_le", r.modifie_le);
  v("date_envoi", r.date_envoi);
  v("date_acceptation", r.date_acceptation);
  v("date_facturation", r.date_facturation);
  v("validite_jours", r.validite_jours);
  v("remise_globale_pct", r.remise_globale_pct);
  v("tva_pct", r.tva_pct);
  // Each line brings its own nested records, so this one field holds most of the depth of a
  // quote's JSON.
  v("lignes", r.lignes);
  v("notes", r.notes);
  // For these three codes (region, client type, season) an unknown value becomes absent rather
  // than making the whole quote unreadable.
  v("region", r.region);
  v("type_client", r.type_client);
  v("saison", r.saison);
  v("conditions_chantier", r.conditions_chantier);
  v("prix_facture_ht", r.prix_facture_ht);
  v("heures_reelles", r.heures_reelles);
  v("cout_materiaux_reel_ht", r.cout_materiaux_reel_ht);
  v("ecart_prix_pct", r.ecart_prix_pct);
  v("ecart_heures_pct", r.ecart_heures_pct);
  v("categories_devis", r.categories_devis);
  v("pricing", r.pricing);
  v("zones_chantier", r.zones_chantier);
  v("lots_travaux", r.lots_travaux);
  v("conformite_points", r.conformite_points);
}

template <class V, Comme<MesurePlan> R>
void champs(V& v, R& r) {
  v("id", r.id);
  // `kind` and `unit` fall back separately, to `length` and `m`, so an unknown code in one leaves
  // the other as read.
  v("kind", r.kind);
  v("quantity", r.quantity);
  v("unit", r.unit);
  v("label", r.label);
  // The member is a string, so its content travels as one escaped JSON string, not as a nested
  // object.
  v("geometry_json", r.geometry_json);
  v("height", r.height);
  v("feeds_ligne_id", r.feeds_ligne_id);
}

template <class V, Comme<PagePlan> R>
void champs(V& v, R& r) {
  v("index", r.index);
  // The two halves of the scale are optional and `calibrated` is a flag of its own; the list does
  // not tie them together.
  v("scale_pixels", r.scale_pixels);
  v("scale_real", r.scale_real);
  v("scale_unit", r.scale_unit);
  v("calibrated", r.calibrated);
  v("measurements", r.measurements);
}

template <class V, Comme<Plan> R>
void champs(V& v, R& r) {
  v("id", r.id);
  v("projet_id", r.projet_id);
  v("file_name", r.file_name);
  v("page_count", r.page_count);
  // Only the key travels with the plan; the PDF bytes are in `FichierPlan`, so reading a plan does
  // not load them.
  v("blob_key", r.blob_key);
  v("pages", r.pages);
  v("cree_le", r.cree_le);
  v("modifie_le", r.modifie_le);
}

template <class V, Comme<FichierPlan> R>
void champs(V& v, R& r) {
  v("id", r.id);
  v("mime", r.mime);
  // Passed as an ordinary field, a vector of bytes would become a JSON array of numbers. Base64
  // writes 4 characters for 3 bytes: "%PD" gives "JVBE".
  v.octets("bytes", r.bytes);
  v("cree_le", r.cree_le);
}

template <class V, Comme<EntrepriseFacture> R>
void champs(V& v, R& r) {
  // The settings call this `nom_entreprise`, so their JSON cannot be read directly as this record:
  // the name would be dropped as an unknown key and stay empty.
  v("nom", r.nom);
  v("adresse", r.adresse);
  v("siret", r.siret);
  v("forme_juridique", r.forme_juridique);
  v("capital_social", r.capital_social);
  v("numero_rcs", r.numero_rcs);
  v("tva_intracom", r.tva_intracom);
  v("assurance_decennale", r.assurance_decennale);
  v("iban", r.iban);
  v("telephone", r.telephone);
  v("email", r.email);
  v("taux_penalites_retard", r.taux_penalites_retard);
  v("texte_escompte", r.texte_escompte);
}

template <class V, Comme<LigneFacture> R>
void champs(V& v, R& r) {
  v("id", r.id);
  v("ligne_devis_id", r.ligne_devis_id);
  v("facture_deduite_id", r.facture_deduite_id);
  v("designation", r.designation);
  v("unite", r.unite);
  v("quantite", r.quantite);
  v("prix_unitaire_ht", r.prix_unitaire_ht);
  // Reads as 0 when missing, whereas the `tva` of a quote line reads as 10.
  v("tva", r.tva);
  v("avancement_pct", r.avancement_pct);
  v("avancement_precedent_pct", r.avancement_precedent_pct);
  // Stored in its own right, not recomputed from quantity and unit price when read.
  v("montant_ht", r.montant_ht);
}

template <class V, Comme<TotalTva> R>
void champs(V& v, R& r) {
  v("taux", r.taux);
  v("base_ht", r.base_ht);
  v("montant_tva", r.montant_tva);
}

template <class V, Comme<PaiementFacture> R>
void champs(V& v, R& r) {
  // Not optional: a missing date reads as 0, the Unix epoch, and not as "no date".
  v("date", r.date);
  v("montant", r.montant);
}

template <class V, Comme<Facture> R>
void champs(V& v, R& r) {
  v("id", r.id);
  // Optional, so an invoice can exist without a number; the quote's `numero` instead falls back to
  // "DEV-0000".
  v("numero", r.numero);
  v("type", r.type);
  v("statut", r.statut);
  v("projet_id", r.projet_id);
  v("numero_devis", r.numero_devis);
  v("nom_chantier", r.nom_chantier);
  v("numero_situation", r.numero_situation);
  v("client_snapshot", r.client_snapshot);
  v("entreprise_snapshot", r.entreprise_snapshot);
  v("date_emission", r.date_emission);
  v("date_echeance", r.date_echeance);
  v("lignes", r.lignes);
  v("totaux_tva", r.totaux_tva);
  // The totals down to `net_a_payer` are carried as stored. Code that changes `lignes` has to
  // update them itself, since encoding does not.
  v("total_ht", r.total_ht);
  v("total_tva", r.total_tva);
  v("total_ttc", r.total_ttc);
  v("retenue_garantie_pct", r.retenue_garantie_pct);
  v("retenue_garantie", r.retenue_garantie);
  v("net_a_payer", r.net_a_payer);
  v("factures_deduites", r.factures_deduites);
  v("facture_corrigee_id", r.facture_corrigee_id);
  v("motif", r.motif);
  v("autoliquidation", r.autoliquidation);
  v("paiements", r.paiements);
  v("cree_le", r.cree_le);
  v("modifie_le", r.modifie_le);
}

// Name of each record in error messages.
constexpr std::string_view nomEnregistrement(const ParametresMarge*) { return "Majorations"; }
// The pointer only selects the overload and is never read, so a null `const PrixDecompose*` is
// enough and no record need exist. Each function returns a view of a string literal, which stays
// valid for the whole program.
constexpr std::string_view nomEnregistrement(const PrixDecompose*) { return "Décomposition de prix"; }
constexpr std::string_view nomEnregistrement(const Parametres*) { return "Paramètres"; }
constexpr std::string_view nomEnregistrement(const Client*) { return "Client"; }
// Accented names are UTF-8, so `size()` counts bytes: 9 for the 8 letters of this one.
constexpr std::string_view nomEnregistrement(const Materiau*) { return "Matériau"; }
constexpr std::string_view nomEnregistrement(const Engin*) { return "Engin"; }
constexpr std::string_view nomEnregistrement(const MaterielReutilisable*) { return "Matériel réutilisable"; }
constexpr std::string_view nomEnregistrement(const ConditionsEngin*) { return "Conditions de l'engin"; }
constexpr std::string_view nomEnregistrement(const Composant*) { return "Composant"; }
constexpr std::string_view nomEnregistrement(const Ouvrage*) { return "Ouvrage"; }
constexpr std::string_view nomEnregistrement(const DebourseSecManuel*) { return "Déboursé sec manuel"; }
constexpr std::string_view nomEnregistrement(const LigneDevis*) { return "Ligne de devis"; }
constexpr std::string_view nomEnregistrement(const ConditionsChantier*) { return "Conditions de chantier"; }
constexpr std::string_view nomEnregistrement(const CategorieDevis*) { return "Catégorie"; }
constexpr std::string_view nomEnregistrement(const ZoneChantier*) { return "Zone"; }
constexpr std::string_view nomEnregistrement(const LotTravaux*) { return "Lot de travaux"; }
constexpr std::string_view nomEnregistrement(const PointConformite*) { return "Point de conformité"; }
constexpr std::string_view nomEnregistrement(const Devis*) { return "Devis"; }
constexpr std::string_view nomEnregistrement(const MesurePlan*) { return "Mesure"; }
constexpr std::string_view nomEnregistrement(const PagePlan*) { return "Page de plan"; }
constexpr std::string_view nomEnregistrement(const Plan*) { return "Plan"; }
constexpr std::string_view nomEnregistrement(const FichierPlan*) { return "Fichier de plan"; }
constexpr std::string_view nomEnregistrement(const EntrepriseFacture*) { return "Entreprise"; }
constexpr std::string_view nomEnregistrement(const LigneFacture*) { return "Ligne de facture"; }
constexpr std::string_view nomEnregistrement(const TotalTva*) { return "Total de TVA"; }
constexpr std::string_view nomEnregistrement(const PaiementFacture*) { return "Paiement"; }
// A new record needs an entry here as well as its own `champs` list. Argument-dependent lookup on
// a record searches `merovak`, not this nested namespace, so callers outside it must qualify the
// name or import it.
constexpr std::string_view nomEnregistrement(const Facture*) { return "Facture"; }

}  // namespace merovak::champs_json
