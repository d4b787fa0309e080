/*
 * Turns figures computed elsewhere into display strings, for one quote line in textesLigne and for
 * the totals in textesDerives. Both build a fresh JSON object through formaterMontant and
 * formaterNombre, leave their inputs unchanged and share no state, so they can be called in any
 * order.
 */
#include "app/sessions/textes.hpp"

#include "app/core/formats.hpp"

namespace merovak::sessions {

using nlohmann::json;

json textesLigne(const LigneDevis& l, const DebourseSecManuel& postes, double heures, const pricing::TotauxBranche& s) {
  auto deux = [](double v) { return formaterNombre(v, 2); };
  auto euros = [](double v) { return formaterNombre(v, 0); };
  json t{{"coutUnitaire", formaterMontant(l.prix_unitaire_ht)},
         {"coutUnitaireEuros", euros(l.prix_unitaire_ht)},
         {"dsTotal", euros(s.dsTotal)},
         {"pvTotal", euros(s.pvTotal)},
         {"sousTraitanceTotal", euros(s.sousTraitanceTotal)},
         {"materielTotal", euros(s.materielTotal)},
         {"matieresTotal", euros(s.matieresTotal)},
         {"heuresTotal", deux(s.heuresTotal)},
         {"heures", deux(heures)},
         {"quantite", deux(l.quantite)},
         {"cout_matieres_ht", deux(postes.cout_matieres_ht)},
         {"cout_main_oeuvre_ht", deux(postes.cout_main_oeuvre_ht)},
         {"cout_materiel_ht", deux(postes.cout_materiel_ht)},
         {"cout_sous_traitance_ht", deux(postes.cout_sous_traitance_ht.value_or(0))}};
  // Without a decomposed price these three keys are left out rather than set to a zero text, so a
  // reader has to test for them.
  if (l.prix_decompose) {
    t["prixVente"] = formaterMontant(l.prix_decompose->prix_vente_ht);
    t["prixVenteEuros"] = euros(l.prix_decompose->prix_vente_ht);
    t["k"] = deux(l.prix_decompose->coefficient_k);
  }
  return t;
}

// `derives` must be a JSON object, because `value` throws on any other type.
json textesDerives(const pricing::TotauxDevis& t, const json& derives) {
  const std::pair<const char*, double> montants[] = {
      {"total_cout_ht", t.total_cout_ht},         {"total_frais_chantier", t.total_frais_chantier},
      {"total_overhead", t.total_overhead},       {"total_benefice_aleas", t.total_benefice_aleas},
      {"total_pv_ht", t.total_pv_ht},             {"total_vente_ht", t.total_vente_ht},
      {"total_vente_tva", t.total_vente_tva},     {"total_vente_ttc", t.total_vente_ttc},
      {"marge_brute_ht", t.marge_brute_ht},       {"cout_materiaux_ht", t.cout_materiaux_ht},
      {"montantRemise", derives.value("montantRemise", 0.0)},
  };
  json textes = json::object();
  for (const auto& [cle, valeur] : montants) textes[cle] = formaterMontant(valeur);
  textes["heures_main_oeuvre"] = formaterNombre(t.heures_main_oeuvre, 1);
  textes["marge_pct"] = formaterNombre(t.marge_pct, 1);
  // `contains` comes first because reading an absent key of a const json with [] is undefined; a
  // null coefficient gives no text.
  if (derives.contains("coefficient") && derives["coefficient"].is_number())
    textes["coefficient"] = formaterNombre(derives["coefficient"].get<double>(), 2);
  // Entry i of each output list is the text of entry i of its source. An entry without its amount
  // gives the text of 0 instead of being skipped, which keeps the two lists aligned; an absent
  // list gives an empty one.
  for (const auto& [liste, champ] : {std::pair{"anneau", "valeur"}, std::pair{"achats", "montant"}}) {
    json sortie = json::array();
    for (const auto& e : derives.value(liste, json::array())) sortie.push_back(formaterMontant(e.value(champ, 0.0)));
    textes[liste] = std::move(sortie);
  }
  return textes;
}

}  // namespace merovak::sessions
