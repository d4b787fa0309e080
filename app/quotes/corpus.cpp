/*
 * Builds the JSON body a quote contributes to the pricing corpus. corpsContribution walks the
 * lines once, adding one entry per line and gathering on the way the catalogue materials their
 * recipes name, then sets both arrays beside the company and project sections. The small helpers
 * above it turn optionals, enums and timestamps into JSON, with an absent optional written as null
 * so that its key stays present. Nothing is stored or sent here, and the time comes in as an
 * argument.
 */
#include "app/quotes/corpus.hpp"

#include <ctime>
#include <set>

#include "app/pricing/arrondi.hpp"

namespace merovak::quotes {

using nlohmann::json;
using pricing::arrondirCentimes;

namespace {

template <class T>
json ouNull(const std::optional<T>& v) {
  return v ? json(*v) : json(nullptr);
}

template <class E>
json codeOuNull(const std::optional<E>& v) {
  return v ? json(std::string(code(*v))) : json(nullptr);
}

// The milliseconds are split in two: the whole seconds go through the calendar in UTC, the
// remainder is printed as is. 1500 gives "1970-01-01T00:00:01.500Z".
std::string iso8601(Horodatage ms) {
  const std::time_t s = static_cast<std::time_t>(ms / 1000);
  std::tm t{};
  gmtime_r(&s, &t);
  char texte[96];
  std::snprintf(texte, sizeof texte, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                t.tm_hour, t.tm_min, t.tm_sec, static_cast<int>(ms % 1000));
  return texte;
}

// Uses local time, unlike iso8601: a quote created just after local midnight on the 1st must count
// in the month its user saw, even if UTC is still in the previous one.
json mois(Horodatage ms) {
  const std::time_t s = static_cast<std::time_t>(ms / 1000);
  std::tm t{};
  localtime_r(&s, &t);
  char texte[48];
  std::snprintf(texte, sizeof texte, "%04d-%02d", t.tm_year + 1900, t.tm_mon + 1);
  return texte;
}

// The first source present wins, so the order of the tests is the rule: a computed decomposition
// hides typed amounts, which hide the bare unit cost. The typed amounts are summed before
// rounding, so rounding happens once.
json debourseSecUnitaire(const LigneDevis& l) {
  if (l.prix_decompose) return arrondirCentimes(l.prix_decompose->debourse_sec);
  if (l.manuel_ds)
    return arrondirCentimes(l.manuel_ds->cout_matieres_ht + l.manuel_ds->cout_main_oeuvre_ht + l.manuel_ds->cout_materiel_ht);
  if (l.cout_unitaire_ht) return arrondirCentimes(*l.cout_unitaire_ht);
  return nullptr;
}

}  // namespace

json corpsContribution(const Devis& d, const Parametres& p, const pricing::IndexMateriaux& materiaux,
                       const std::string& installationId, Horodatage maintenant) {
  json lignes = json::array();
  json references = json::array();
  std::set<std::string> vus;
  auto referencer = [&](const std::vector<Composant>& composants) {
    for (const auto& c : composants) {
      // `vus` spans the whole quote, so a material used by three lines is listed once.
      if (c.type != TypeComposant::materiau || !c.ref_id || vus.contains(*c.ref_id)) continue;
      const auto m = materiaux.find(*c.ref_id);
      if (m == materiaux.end()) continue;
      // Marked as seen only once found in the catalogue, so the set holds exactly the materials
      // listed.
      vus.insert(*c.ref_id);
      const Materiau& mat = m->second;
      references.push_back({{"nom", mat.nom},
                            {"ref", ouNull(mat.ref)},
                            {"unite", mat.unite},
                            {"prix_achat_ht", arrondirCentimes(mat.prix_achat_ht)},
                            {"categorie", mat.tags && !mat.tags->empty() ? json(mat.tags->front()) : json(nullptr)}});
    }
  };
  for (const auto& l : d.lignes) {
    lignes.push_back({{"designation", l.designation},
                      {"unite", l.unite},
                      {"quantite", l.quantite},
                      {"prix_unitaire_ht", arrondirCentimes(l.prix_unitaire_ht)},
                      {"tva", l.tva},
                      {"deboursesec_unitaire", debourseSecUnitaire(l)}});
    if (l.manuel_recette) referencer(*l.manuel_recette);
    if (l.ouvrage_snapshot) referencer(l.ouvrage_snapshot->composants);
  }
  // The quote's own region wins over the company's; null when neither is set.
  const json region = d.region ? codeOuNull(d.region) : codeOuNull(p.region);
  return {{"format", "corpus-payload-v1"},
          {"installation_id", installationId},
          {"consent_version", kVersionConsentement},
          {"submitted_at", iso8601(maintenant)},
          {"company",
           {{"region", codeOuNull(p.region)},
            {"fc_pct", p.frais_chantier_pct_defaut},
            {"fop_pct", p.frais_operation_pct_defaut},
            {"fg_pct", p.frais_generaux_pct_defaut},
            {"ba_pct", p.benefice_aleas_pct_defaut},
            {"taux_horaire_moyen", p.taux_horaire_moyen},
            {"taux_tva_defaut", p.taux_tva_defaut}}},
          {"project",
           {{"statut", std::string(code(d.statut))},
            {"region", region},
            {"type_client", codeOuNull(d.type_client)},
            {"saison", codeOuNull(d.saison)},
            {"remise_globale_pct", d.remise_globale_pct},
            {"prix_facture_ht", ouNull(d.prix_facture_ht)},
            {"heures_reelles", ouNull(d.heures_reelles)},
            {"mois", d.cree_le ? mois(d.cree_le) : json(nullptr)}}},
          {"lines", std::move(lignes)},
          {"materials", std::move(references)}};
}

}  // namespace merovak::quotes
