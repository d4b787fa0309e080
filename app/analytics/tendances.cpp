/*
 * Reduces a list of quotes to trend figures, in separate passes that share nothing but their
 * inputs. The passes gather raw prices, margins and gaps in vectors and reduce them at the end,
 * since a median needs the full list and early rounding would let errors add up. `tendances` runs
 * the global pass, the work-package pass and one breakdown per axis, then hands the first two
 * results to `insights`. Working groups hold string views while they fill; the results copy them
 * into strings of their own.
 */
#include "app/analytics/tendances.hpp"

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "app/core/codes.hpp"
#include "app/pricing/lignes.hpp"
#include "app/pricing/totaux.hpp"

namespace merovak::analytics {
namespace {

// Converts before dividing, as integer division would turn 1 of 3 into 0 instead of about 33.3. A
// total of zero or less gives 0.
double pourcentage(std::int64_t partie, std::int64_t tout) {
  return tout > 0 ? static_cast<double>(partie) / static_cast<double>(tout) * 100 : 0;
}

// Everything a work package gathers while the quotes are walked.
struct Cumul {
  // Both views point into the quotes, so a `Cumul` must not outlive them.
  std::string_view id;
  std::string_view nom;
  // `recents` and `precedents` are subsets of `prix`; a price older than both windows is in `prix`
  // alone.
  std::vector<double> prix, recents, precedents, marges, ecarts;
  std::int64_t envoyes = 0, acceptes = 0, refuses = 0;
  Horodatage derniere = 0;
  // The last quote that counted this work package, so a quote counts once in its status.
  std::size_t dernierDevis = static_cast<std::size_t>(-1);
};

// `c.prix` must hold at least one price, because the minimum and maximum are dereferenced.
// `statistiquesOuvrages` ensures it by pushing a price in the same step that creates the entry.
StatistiquesOuvrage resultat(const Cumul& c) {
  StatistiquesOuvrage s;
  s.ouvrage_id = c.id;
  s.nom = c.nom;
  s.count_devis = static_cast<std::int64_t>(c.prix.size());
  s.prix_moyen = r2(moyenne(c.prix));
  s.prix_min = r2(*std::min_element(c.prix.begin(), c.prix.end()));
  s.prix_max = r2(*std::max_element(c.prix.begin(), c.prix.end()));
  s.prix_median = r2(mediane(c.prix));
  s.acceptance_rate = r2(pourcentage(c.acceptes, c.envoyes + c.acceptes + c.refuses));
  s.marge_moyenne = r2(moyenne(c.marges));
  s.ecart_moyen = r2(moyenne(c.ecarts));
  const double precedent = moyenne(c.precedents);
  // Compares unrounded means: 100 before and 110 now give (110 - 100) / 100 * 100 = 10. The test
  // for 0 avoids dividing by it.
  s.evolution_30j_pct = precedent != 0 ? r2((moyenne(c.recents) - precedent) / precedent * 100) : 0;
  s.derniere_utilisation = c.derniere;
  return s;
}

// Answers nothing when the quote lacks the field; `repartition` then leaves the quote out, so a
// breakdown's counts can add up to less than the decided quotes.
std::optional<std::string_view> cleRepartition(const Devis& d, AxeRepartition axe) {
  switch (axe) {
    case AxeRepartition::region:
      if (d.region) return code(*d.region);
      break;
    case AxeRepartition::segment:
      if (d.type_client) return code(*d.type_client);
      break;
    case AxeRepartition::saison:
      if (d.saison) return code(*d.saison);
      break;
  }
  return std::nullopt;
}

}  // namespace

StatistiquesGlobales statistiquesGlobales(const std::vector<Devis>& devis, const Parametres& parametres) {
  StatistiquesGlobales g;
  double volume = 0;
  std::vector<double> marges, ecarts;
  for (const Devis& d : devis) {
    g.statuts.compter(d.statut);
    if (estGagne(d.statut)) {
      volume += pricing::totauxDevis(d, {}, parametres).total_vente_ht;
      // A line without a margin is skipped rather than counted as 0, which would distort the mean.
      for (const LigneDevis* l : lignesChiffrees(d))
        if (const auto m = margeLigne(*l, pricing::prixVenteUnitaire(*l, d, parametres))) marges.push_back(*m);
    }
    if (d.statut == StatutDevis::facture && d.ecart_prix_pct) ecarts.push_back(*d.ecart_prix_pct);
  }
  g.acceptance_rate = r2(pourcentage(g.statuts.gagnes(), g.statuts.decides()));
  g.volume = r2(volume);
  g.marge_moyenne = r2(moyenne(marges));
  g.ecart_moyen = r2(moyenne(ecarts));
  return g;
}

std::vector<StatistiquesOuvrage> statistiquesOuvrages(const std::vector<Devis>& devis, const Parametres& parametres,
                                                      Horodatage maintenant) {
  std::vector<Cumul> cumuls;
  // Maps an id to an index, not to a pointer, because appending to `cumuls` can move its elements.
  std::unordered_map<std::string_view, std::size_t> parId;
  for (std::size_t i = 0; i < devis.size(); ++i) {
    const Devis& d = devis[i];
    if (!estDecide(d.statut)) continue;
    const Horodatage date = dateReference(d);
    const Horodatage age = maintenant - date;
    const bool ecart = d.statut == StatutDevis::facture && d.prix_facture_ht && d.ecart_prix_pct;
    for (const LigneDevis& l : d.lignes) {
      if (!l.ouvrage_id) continue;
      // `cumuls.size()` is the index the entry gets if it is appended just below: the third
      // distinct id gets 2. A known id keeps its index.
      const auto [it, nouveau] = parId.try_emplace(*l.ouvrage_id, cumuls.size());
      if (nouveau) {
        Cumul& c = cumuls.emplace_back();
        c.id = *l.ouvrage_id;
        c.nom = l.ouvrage_snapshot ? std::string_view(l.ouvrage_snapshot->nom) : std::string_view(l.designation);
      }
      Cumul& c = cumuls[it->second];
      const double prix = pricing::prixVenteUnitaire(l, d, parametres);
      c.prix.push_back(prix);
      c.derniere = std::max(c.derniere, date);
      // A date after `maintenant` gives a negative age and counts as recent. An age of exactly one
      // period falls in the previous window, exactly two in neither.
      if (age < kPeriodeMs)
        c.recents.push_back(prix);
      else if (age < 2 * kPeriodeMs)
        c.precedents.push_back(prix);
      if (const auto m = margeLigne(l, prix)) c.marges.push_back(*m);
      // Pushed once per line, so a quote with three lines for this work package weighs three times
      // in its mean gap.
      if (ecart) c.ecarts.push_back(*d.ecart_prix_pct);
      // The rest counts statuses, once per quote. A quote's lines are walked together, so
      // remembering the last index is enough: two lines of one won quote add two prices but one
      // acceptance.
      if (c.dernierDevis == i) continue;
      c.dernierDevis = i;
      if (d.statut == StatutDevis::envoye)
        ++c.envoyes;
      else if (estGagne(d.statut))
        ++c.acceptes;
      else if (d.statut == StatutDevis::refuse)
        ++c.refuses;
    }
  }
  std::vector<StatistiquesOuvrage> resultats;
  resultats.reserve(cumuls.size());
  for (const Cumul& c : cumuls) resultats.push_back(resultat(c));
  // Stable, so equal counts stay in the order the work packages first appear in the quotes.
  std::stable_sort(resultats.begin(), resultats.end(),
                   [](const auto& a, const auto& b) { return a.count_devis > b.count_devis; });
  return resultats;
}

std::vector<Repartition> repartition(const std::vector<Devis>& devis, const Parametres& parametres, AxeRepartition axe) {
  struct Groupe {
    std::string_view cle;
    std::int64_t count = 0, gagnes = 0;
    std::vector<double> montants, marges;
  };
  std::vector<Groupe> groupes;
  for (const Devis& d : devis) {
    if (!estDecide(d.statut)) continue;
    const auto cle = cleRepartition(d, axe);
    if (!cle) continue;
    auto it = std::find_if(groupes.begin(), groupes.end(), [&](const Groupe& g) { return g.cle == *cle; });
    if (it == groupes.end()) {
      groupes.emplace_back().cle = *cle;
      // `emplace_back` may have reallocated the vector, which makes the earlier iterator invalid.
      it = groupes.end() - 1;
    }
    Groupe& g = *it;
    ++g.count;
    if (estGagne(d.statut)) ++g.gagnes;
    // A quote with no priced line still counts in `count` and the acceptance rate, but adds no
    // amount.
    for (const LigneDevis* l : lignesChiffrees(d)) {
      const double prix = pricing::prixVenteUnitaire(*l, d, parametres);
      g.montants.push_back(prix * l->quantite);
      if (const auto m = margeLigne(*l, prix)) g.marges.push_back(*m);
    }
  }
  std::vector<Repartition> resultats;
  // The braces fill `Repartition` by position, so reordering its fields would silently swap
  // figures of the same type.
  for (const Groupe& g : groupes)
    resultats.push_back({std::string(g.cle), g.count, r2(moyenne(g.montants)), r2(mediane(g.montants)),
                         r2(pourcentage(g.gagnes, g.count)), r2(moyenne(g.marges))});
  std::stable_sort(resultats.begin(), resultats.end(), [](const auto& a, const auto& b) { return a.count > b.count; });
  return resultats;
}

Tendances tendances(const std::vector<Devis>& devis, const Parametres& parametres, Horodatage maintenant) {
  Tendances t;
  t.global = statistiquesGlobales(devis, parametres);
  t.ouvrages = statistiquesOuvrages(devis, parametres, maintenant);
  t.parRegion = repartition(devis, parametres, AxeRepartition::region);
  t.parSegment = repartition(devis, parametres, AxeRepartition::segment);
  t.parSaison = repartition(devis, parametres, AxeRepartition::saison);
  t.insights = insights(t.global, t.ouvrages);
  return t;
}

}  // namespace merovak::analytics
