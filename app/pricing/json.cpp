/*
 * Writes the pricing results as JSON objects through `to_json` overloads, which nlohmann::json
 * finds by argument-dependent lookup; that is why they sit in the namespace of the types they
 * convert. Amounts go out as they are, with no rounding at this stage.
 */
#include "app/pricing/json.hpp"

#include "app/core/records.hpp"

namespace merovak::pricing {

using nlohmann::json;

void to_json(json& j, const PostesCout& p) {
  j = {{"materiaux", p.materiaux},
       {"mainOeuvre", p.mainOeuvre},
       {"materiel", p.materiel},
       {"autres", p.autres}};
}

void to_json(json& j, const EtapeCalcul& e) {
  j = {{"id", e.id}, {"label", e.label}};
  // The key is added when there is a value and left out otherwise, so a reader tests for its
  // presence rather than for null.
  if (e.relation) j["relation"] = *e.relation;
  j["formule"] = e.formule;
  j["montant"] = e.montant;
}

void to_json(json& j, const ResultatDecomposition& r) {
  // The nested values are converted by their own `to_json`, so a change to the form of a step
  // shows up here too.
  j = {{"detail", r.detail}, {"prixDecompose", r.prixDecompose}, {"etapes", r.etapes}};
}

void to_json(json& j, const MargesGlobales& m) {
  j = {{"frais_chantier_ht", m.frais_chantier_ht},
       {"overhead_ht", m.overhead_ht},
       {"benefice_aleas_ht", m.benefice_aleas_ht},
       {"prix_vente_ht", m.prix_vente_ht}};
}

void to_json(json& j, const SommesParPoste& s) {
  j = {{"matieres", s.matieres}, {"mainOeuvre", s.mainOeuvre}, {"materiel", s.materiel}};
}

void to_json(json& j, const TotauxDevis& t) {
  j = {{"total_cout_ht", t.total_cout_ht},
       {"total_frais_chantier", t.total_frais_chantier},
       {"total_overhead", t.total_overhead},
       {"total_benefice_aleas", t.total_benefice_aleas},
       {"total_pv_ht", t.total_pv_ht},
       {"total_vente_ht", t.total_vente_ht},
       {"total_vente_tva", t.total_vente_tva},
       {"total_vente_ttc", t.total_vente_ttc},
       {"marge_brute_ht", t.marge_brute_ht},
       {"marge_pct", t.marge_pct},
       {"heures_main_oeuvre", t.heures_main_oeuvre},
       {"cout_materiaux_ht", t.cout_materiaux_ht}};
}

void to_json(json& j, const TotauxBranche& t) {
  j = {{"heuresTotal", t.heuresTotal},
       {"sousTraitanceTotal", t.sousTraitanceTotal},
       {"materielTotal", t.materielTotal},
       {"matieresTotal", t.matieresTotal},
       {"mainOeuvreTotal", t.mainOeuvreTotal},
       {"dsTotal", t.dsTotal},
       {"pvTotal", t.pvTotal}};
}

void to_json(json& j, const BesoinMateriau& b) {
  // Starts from an empty object because the first key may be missing; the assignment also drops
  // whatever `j` held before.
  j = json::object();
  if (b.materiau_id) j["materiau_id"] = *b.materiau_id;
  j["nom"] = b.nom;
  j["unite"] = b.unite;
  j["quantite"] = b.quantite;
  j["prix_unitaire_ht"] = b.prix_unitaire_ht;
  j["total_ht"] = b.total_ht;
  // Left out when the catalogue gave no supplier, as for a material typed by hand.
  if (b.fournisseur) j["fournisseur"] = *b.fournisseur;
}

void to_json(json& j, const OptionUnite& u) { j = {{"valeur", u.valeur}, {"libelle", u.libelle}}; }

}  // namespace merovak::pricing
