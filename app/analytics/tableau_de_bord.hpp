#pragma once
// The start page's figures: value and gross margin of every quote, status counts, the latest quotes,
// catalogue counts and the getting-started steps. Pure: records in, figures out.
#include <cstdint>
#include <string>
#include <vector>

#include "app/analytics/mesures.hpp"
#include "app/core/records.hpp"

namespace merovak::analytics {

// Row counts of the catalogue tables, read by the caller.
struct CompteursCatalogue {
  std::int64_t ouvrages = 0;
  std::int64_t materiaux = 0;
  std::int64_t engins = 0;
  std::int64_t materiels = 0;
  std::int64_t clients = 0;
};

struct DevisRecent {
  std::string id;
  std::string nom_chantier;
  std::string numero;
  StatutDevis statut = StatutDevis::brouillon;
  double total_vente_ht = 0;
  double marge_pct = 0;
  bool operator==(const DevisRecent&) const = default;
};

// The four getting-started steps, each done or not.
struct PremiersPas {
  bool parametres = false;  // a company name and an hourly rate above 0
  bool materiaux = false;
  bool ouvrages = false;
  bool devis = false;
  int faits() const { return parametres + materiaux + ouvrages + devis; }
  bool operator==(const PremiersPas&) const = default;
};

struct TableauDeBord {
  double volume_devis = 0;  // sum of every quote's `total_vente_ht`, whatever its status
  double marge_brute = 0;   // sum of every quote's `marge_brute_ht`
  std::int64_t nb_ouvrages = 0;
  std::int64_t nb_materiaux = 0;
  std::int64_t nb_engins = 0;
  std::int64_t nb_materiels = 0;
  std::int64_t nb_clients = 0;
  std::int64_t nb_devis = 0;
  ComptesStatuts statuts;
  std::vector<DevisRecent> derniers_devis;  // the five latest `modifie_le`, newest first
  PremiersPas premiers_pas;
};

inline constexpr std::size_t kDerniersDevis = 5;

// Each quote's totals are the pricing's `totauxDevis` under the company `parametres` (the quote's own
// markups applying); they start from the lines' stored direct costs, so no material index is needed.
TableauDeBord tableauDeBord(const std::vector<Devis>& devis, const Parametres& parametres,
                            const CompteursCatalogue& catalogue);

}  // namespace merovak::analytics
