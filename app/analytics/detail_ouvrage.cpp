/*
 * Follows the price of one work package through the quotes, month by month and by price band. Both
 * functions skip drafts and price lines with `prixVenteUnitaire`, but they count differently. The
 * monthly series takes each matching line, while the bands take one line per quote, so that a
 * quote weighs once in the acceptance rate.
 */
#include "app/analytics/detail_ouvrage.hpp"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>

#include "app/analytics/mesures.hpp"
#include "app/core/formats.hpp"
#include "app/pricing/lignes.hpp"

namespace merovak::analytics {
namespace {

// The month follows the machine's time zone: 31 January 23:30 UTC belongs to February at UTC+1.
// The zero padding makes text order the same as date order.
std::string moisLocal(Horodatage t) {
  // Floor division, so a date before 1970 falls in its own second.
  const std::time_t secondes = static_cast<std::time_t>(t >= 0 ? t / 1000 : (t - 999) / 1000);
  std::tm tm{};
  localtime_r(&secondes, &tm);
  char cle[32];
  std::snprintf(cle, sizeof cle, "%04d-%02d", tm.tm_year + 1900, tm.tm_mon + 1);
  return cle;
}

std::string borne(double valeur) { return formaterNombreSimple(r2(valeur)) + "€"; }

}  // namespace

std::vector<PointMensuel> serieMensuelle(const std::vector<Devis>& devis, const Parametres& parametres,
                                         std::string_view ouvrageId) {
  std::map<std::string, std::vector<double>> parMois;  // "YYYY-MM" sorts in date order
  for (const Devis& d : devis) {
    if (!estDecide(d.statut)) continue;
    std::vector<double>* prix = nullptr;
    for (const LigneDevis& l : d.lignes) {
      if (l.ouvrage_id != ouvrageId) continue;
      // The month is entered at the first matching line, so months without one stay out of the
      // series and no mean is taken over an empty list. The pointer stays valid because map
      // entries do not move on insertion.
      if (!prix) prix = &parMois[moisLocal(dateReference(d))];
      prix->push_back(pricing::prixVenteUnitaire(l, d, parametres));
    }
  }
  std::vector<PointMensuel> serie;
  for (const auto& [mois, prix] : parMois)
    serie.push_back({mois, r2(moyenne(prix)), static_cast<std::int64_t>(prix.size())});
  return serie;
}

std::vector<TranchePrix> tranchesPrix(const std::vector<Devis>& devis, const Parametres& parametres,
                                      std::string_view ouvrageId) {
  struct Offre {
    double prix;
    StatutDevis statut;
  };
  std::vector<Offre> offres;
  for (const Devis& d : devis) {
    if (!estDecide(d.statut)) continue;
    const auto l = std::find_if(d.lignes.begin(), d.lignes.end(),
                                [&](const LigneDevis& x) { return x.ouvrage_id == ouvrageId; });
    if (l != d.lignes.end()) offres.push_back({pricing::prixVenteUnitaire(*l, d, parametres), d.statut});
  }
  if (offres.size() < 2) return {};
  const auto [bas, haut] = std::minmax_element(offres.begin(), offres.end(),
                                               [](const Offre& a, const Offre& b) { return a.prix < b.prix; });
  const double min = bas->prix, max = haut->prix;
  // A single price would make every band zero wide.
  if (min == max) return {};
  constexpr int kTranches = 5;
  const double largeur = (max - min) / kTranches;
  std::vector<TranchePrix> tranches;
  for (int i = 0; i < kTranches; ++i) {
    const double debut = min + i * largeur;
    const bool derniere = i == kTranches - 1;
    // The last band ends at `max` itself, since adding five widths in doubles could land just
    // below it and lose the dearest offer. Prices 100, 110 and 150 give a width of 10: 110 opens
    // the second band and 150 falls in the fifth.
    const double fin = derniere ? max : min + (i + 1) * largeur;
    TranchePrix t;
    t.label = borne(debut) + " – " + borne(fin);
    for (const Offre& o : offres) {
      // Bounds are compared unrounded; only the label is rounded. Each band's end is computed like
      // the next one's start, so no price falls between two.
      if (o.prix < debut || (derniere ? o.prix > fin : o.prix >= fin)) continue;
      ++t.count;
      if (estGagne(o.statut)) ++t.acceptes;
      if (o.statut == StatutDevis::refuse) ++t.refuses;
    }
    // Offers still waiting for an answer weigh on the rate: one accepted, one refused and one sent
    // give 33.33.
    t.acceptance_rate = t.count > 0 ? r2(static_cast<double>(t.acceptes) / static_cast<double>(t.count) * 100) : 0;
    tranches.push_back(std::move(t));
  }
  return tranches;
}

}  // namespace merovak::analytics
