/*
 * Compares the computed statistics with fixed thresholds and words a remark for each one crossed.
 * Each work package rule makes its own pass over the list, so remarks come grouped by rule and one
 * work package can appear under several. The global acceptance rule comes last and adds at most
 * one remark. The thresholds on rates and gaps are strict, so a figure exactly on the limit raises
 * nothing.
 */
#include "app/analytics/insights.hpp"

#include <cmath>

#include "app/analytics/tendances.hpp"
#include "app/core/formats.hpp"

namespace merovak::analytics {
namespace {

std::string guillemets(const std::string& nom) { return "\"" + nom + "\""; }

}  // namespace

// There is no `default`, so a compiler can warn about a level added without its code. `info`
// leaves the switch and shares the final return.
std::string_view code(NiveauInsight niveau) {
  switch (niveau) {
    case NiveauInsight::attention: return "attention";
    case NiveauInsight::critique: return "critique";
    case NiveauInsight::info: break;
  }
  return "info";
}

std::vector<Insight> insights(const StatistiquesGlobales& global, const std::vector<StatistiquesOuvrage>& ouvrages) {
  std::vector<Insight> liste;
  // A single quote is not enough to judge a margin. With two quotes, 14.9 raises the remark and 15
  // does not.
  for (const auto& o : ouvrages)
    if (o.count_devis >= 2 && o.marge_moyenne < 15)
      liste.push_back({NiveauInsight::attention, "Marge basse sur " + guillemets(o.nom),
                       "Marge moyenne " + formaterPourcentage(o.marge_moyenne, 1) + " sur " +
                           std::to_string(o.count_devis) +
                           " devis. Envisagez de réviser le prix ou de réduire les coûts d'achat."});
  // The evolution is signed: -6 raises the remark, while -5 or any rise does not.
  for (const auto& o : ouvrages)
    if (o.count_devis >= 3 && o.evolution_30j_pct < -5)
      liste.push_back({NiveauInsight::attention, "Prix en baisse sur " + guillemets(o.nom),
                       formaterPourcentage(o.evolution_30j_pct, 1) +
                           " sur 30j vs mois précédent. Pression concurrentielle ?"});
  // A rate of 20 raises the remark with five quotes but not with four.
  for (const auto& o : ouvrages)
    if (o.count_devis >= 5 && o.acceptance_rate < 30)
      liste.push_back({NiveauInsight::critique, "Faible acceptation sur " + guillemets(o.nom),
                       "Taux d'acceptation " + formaterPourcentage(o.acceptance_rate, 0) + ". Le prix moyen " +
                           formaterFixe(o.prix_moyen, 0) + "€ est peut-être trop haut."});
  // The absolute value catches gaps in both directions, 12 as well as -12. This rule asks for no
  // minimum number of quotes.
  for (const auto& o : ouvrages)
    if (std::abs(o.ecart_moyen) > 10)
      liste.push_back({NiveauInsight::info, "Écart prix devis vs réel sur " + guillemets(o.nom),
                       "Écart moyen " + formaterPourcentage(o.ecart_moyen, 1) +
                           " entre devis et facture. Affinez l'estimation initiale."});
  // Invoiced quotes are decided but left out of this count: a run of invoices alone says nothing
  // about how offers are received.
  const auto s = global.statuts;
  // Four sent quotes and ten invoiced ones make 4 here, so nothing is said. Drafts are left out as
  // well.
  if (s.envoye + s.accepte + s.refuse >= 5) {
    const std::string taux = formaterPourcentage(global.acceptance_rate, 0);
    // Rates from 40 to 80, both included, give no remark.
    if (global.acceptance_rate < 40)
      liste.push_back({NiveauInsight::critique, "Taux d’acceptation global faible",
                       taux + " de vos devis sont acceptés. Étudiez les refusés pour identifier les blocages prix."});
    else if (global.acceptance_rate > 80)
      liste.push_back({NiveauInsight::info, "Taux d’acceptation élevé",
                       taux + " acceptés — vous laissez peut-être de la marge sur la table. Testez des prix plus élevés."});
  }
  return liste;
}

}  // namespace merovak::analytics
