#pragma once
// Quote totals (markups once on the total direct cost, then discount, then one VAT rate), branch
// subtotals and the bill of materials. Pure.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/records.hpp"
#include "app/pricing/composants.hpp"

namespace merovak::pricing {

// The four per-unit amounts of a line: its decomposition, else its typed breakdown, else 0
// (sub-contracting absent counts as 0).
DebourseSecManuel postesLigne(const LigneDevis& l);

// All rounded to cents.
struct TotauxDevis {
  double total_cout_ht = 0;
  double total_frais_chantier = 0;
  double total_overhead = 0;
  double total_benefice_aleas = 0;
  double total_pv_ht = 0;
  double total_vente_ht = 0;
  double total_vente_tva = 0;
  double total_vente_ttc = 0;
  double marge_brute_ht = 0;
  double marge_pct = 0;
  double heures_main_oeuvre = 0;
  double cout_materiaux_ht = 0;
  bool operator==(const TotauxDevis&) const = default;
};

// Subtotals of a lot, sub-part or grouping line; all rounded to cents.
struct TotauxBranche {
  double heuresTotal = 0;
  double sousTraitanceTotal = 0;
  double materielTotal = 0;
  double matieresTotal = 0;
  double mainOeuvreTotal = 0;
  double dsTotal = 0;
  double pvTotal = 0;  // the lines' own selling prices
  bool operator==(const TotauxBranche&) const = default;
};

// One row of the bill of materials; the amounts are not rounded.
struct BesoinMateriau {
  std::optional<std::string> materiau_id;  // absent for a material typed by name
  std::string nom;
  std::string unite;
  double quantite = 0;
  double prix_unitaire_ht = 0;
  double total_ht = 0;
  std::optional<std::string> fournisseur;
  bool operator==(const BesoinMateriau&) const = default;
};

// `parametres` are the company or effective settings: the quote's own `pricing` is applied in the
// chain either way. The lines' own VAT rates do not enter the totals.
TotauxDevis totauxDevis(const Devis& devis, const IndexMateriaux& materiaux, const Parametres& parametres);

// Over the priced lines of the branch (the line `idBranche` and its descendants); a missing quantity
// counts as 0. All zeros when no line has that id.
TotauxBranche sousTotauxBranche(const std::vector<LigneDevis>& lignes, std::string_view idBranche,
                                double tauxHoraire = 0);

// `sousTotauxBranche` of every line at once (index i: the branch headed by line i), in one pass over
// the tree instead of one per line.
std::vector<TotauxBranche> sousTotauxParBranche(const std::vector<LigneDevis>& lignes, double tauxHoraire = 0);

// Material needs of the leaf lines' recipes (no bulking), merged by material and unit (a material
// typed without reference: by name, unit and unit price; a merged row keeps its first price), sorted
// by name in French order.
std::vector<BesoinMateriau> besoinsMateriaux(const Devis& devis, const IndexMateriaux& materiaux);

}  // namespace merovak::pricing
