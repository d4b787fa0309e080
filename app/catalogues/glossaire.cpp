/*
 * Holds a fixed French glossary of quote and pricing terms and the helpers that read it. A lookup
 * by key searches the same table that is handed out whole, and its result can then be turned into
 * display text or JSON. Both outputs allow for a term that has no abbreviation.
 */
#include "app/catalogues/glossaire.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "app/core/erreurs.hpp"

namespace merovak::catalogues {

// The table is built once, on the first call, and stays constant until the program ends, so
// references to it or its terms can be kept.
const std::vector<TermeBtp>& glossaire() {
  // Values are positional, and the third is the abbreviation. Use std::nullopt when there is none:
  // an empty string would count as present and be displayed as blank. Labels may repeat ("k" and
  // "coefficient" share theirs), but keys must not, since a lookup stops at the first match.
  static const std::vector<TermeBtp> kTermes{
      {"ds", "Coût direct", "D.S", "Matériaux + main-d’œuvre + matériel, sans marge ni frais de chantier."},
      {"ds_unitaire", "Coût direct / u.", "D.S / u.", "Déboursé sec pour une unité de prestation (sans marge)."},
      {"ds_total", "Total coût direct", "Total D.S",
       "Somme des coûts directs de toutes les lignes (coût unitaire × quantité)."},
      {"pv", "Prix client", "P.V.", "Montant facturé au client, après application de la marge sur le chantier."},
      {"pv_ht", "Prix client HT", "P.V. HT", "Montant hors taxes facturé au client, avant remise éventuelle."},
      {"fc", "Frais de chantier", "F.C",
       "Encadrement, installation et repliement de chantier (% du coût direct total)."},
      {"overhead", "Frais d’opération + généraux", "Overhead",
       "Frais d’opération et frais généraux entreprise (% du coût direct)."},
      {"structure", "Frais d’opération + généraux", std::nullopt,
       "Siège, gestion, bureau de contrôle — frais d’opération + frais généraux."},
      {"ba", "Marge & aléas", "B&a", "Bénéfice artisan et provisions pour imprévus (% du coût de revient)."},
      {"marge_aleas", "Marge & aléas", "B&a", "Bénéfice et provisions imprévus."},
      {"k", "Coefficient", "K", "Prix client ÷ coût direct (indicateur de structure tarifaire)."},
      {"coefficient", "Coefficient", "K", "Rapport entre le prix client et le coût direct."},
      {"remise", "Remise", std::nullopt, "Réduction commerciale appliquée sur le prix client HT du devis."},
      {"tva", "TVA", std::nullopt,
       "Appliquée uniquement en fin de devis sur le total HT (après remise). Les lignes, le D.S et le P.V sont "
       "toujours hors taxes."},
      {"cout_production", "Coût de production", "C.p", "Coût direct + frais de chantier."},
      {"cout_revient", "Coût de revient", "C.R", "Coût de production + frais d’opération et frais généraux."},
      {"ligne_cout", "Lignes = coût", std::nullopt,
       "Chaque ligne du devis porte le coût direct (matériaux, M.O., matériel). La marge s’applique sur "
       "l’ensemble du chantier."},
      {"devis_prix", "Devis = prix client", std::nullopt,
       "Le prix facturé est calculé en bas du devis : coût direct total + marge (F.C, structure, aléas)."},
      {"marge_brute", "Marge brute HT", std::nullopt,
       "Prix client HT − coût direct total (hors TVA). Autrefois affiché « écart commercial »."},
  };
  return kTermes;
}

// The match is exact and case-sensitive: "ds" is found, while "DS" throws an Erreur that names the
// key.
const TermeBtp& termeBtp(const std::string& cle) {
  const auto& termes = glossaire();
  auto it = std::find_if(termes.begin(), termes.end(), [&](const TermeBtp& t) { return t.cle == cle; });
  if (it == termes.end()) throw Erreur("Terme inconnu du glossaire : « " + cle + " ».");
  return *it;
}

// With `abrege` set, "ds" gives "D.S" but "tva" falls back to its label "TVA". The result refers
// to a member of `terme`, so it must not outlive that term.
const std::string& texteTerme(const TermeBtp& terme, bool abrege) {
  return abrege && terme.abreviation ? *terme.abreviation : terme.libelle;
}

// The JSON library finds this function by its name and namespace, so both must stay. The first
// assignment replaces the whole value, so the abbreviation has to be added after it; without one
// the key is absent rather than null.
void to_json(nlohmann::json& j, const TermeBtp& t) {
  j = {{"cle", t.cle}, {"libelle", t.libelle}, {"aide", t.aide}};
  if (t.abreviation) j["abreviation"] = *t.abreviation;
}

}  // namespace merovak::catalogues
