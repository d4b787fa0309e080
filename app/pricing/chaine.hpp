#pragma once
// The markup chain that turns a direct cost (D.S) into a selling price before tax (P.V.H.T):
// F.C on D.S, F.op + F.G on D.S, then B&a on the cost price. Pure; never raises.
#include <optional>
#include <string>
#include <vector>

#include "app/core/records.hpp"

namespace merovak::pricing {

// Input of the chain. The direct-cost form is the buckets 0, 0, 0 with `autres` = D.S.
struct PostesCout {
  double materiaux = 0;
  double mainOeuvre = 0;
  double materiel = 0;
  double autres = 0;
  static PostesCout depuisDebourseSec(double debourseSec) { return {0, 0, 0, debourseSec}; }
  bool operator==(const PostesCout&) const = default;
};

// One step of the calculation trace: ids mat, mo, matl (the posts), ds, mb, pv.
struct EtapeCalcul {
  std::string id;
  std::string label;
  std::optional<std::string> relation;  // "EstLaSommeDe" or "estComposeDe"; absent on post steps
  std::string formule;
  double montant = 0;  // rounded to cents
  bool operator==(const EtapeCalcul&) const = default;
};

struct OptionsDecomposition {
  bool etapesAgreges = false;  // leave the three post steps out
};

struct ResultatDecomposition {
  PostesCout detail;
  PrixDecompose prixDecompose;
  std::vector<EtapeCalcul> etapes;
};

// Each percentage is the override's when present (0 included), else the settings' default.
// Amounts are rounded to cents at the end, K to two decimals; K is 0 when D.S ≤ 0.
ResultatDecomposition decomposerPrix(const PostesCout& postes, const ParametresMarge& surcharges,
                                     const Parametres& parametres, OptionsDecomposition options = {});

// The four-bucket form used by work packages and lines: sub-contracting travels in the equipment
// bucket through the chain and is reported on its own.
PrixDecompose prixDecomposeDepuisPostes(double materiaux, double mainOeuvre, double materiel,
                                        const ParametresMarge& surcharges, const Parametres& parametres,
                                        double sousTraitance = 0);

// A typed breakdown (a line's `manuel_ds`); sub-contracting 0 when absent.
PrixDecompose prixDecomposeDepuisDs(const DebourseSecManuel& ds, const Parametres& parametres,
                                    const ParametresMarge& surcharges = {});

struct MargesGlobales {
  double frais_chantier_ht = 0;
  double overhead_ht = 0;
  double benefice_aleas_ht = 0;
  double prix_vente_ht = 0;
  bool operator==(const MargesGlobales&) const = default;
};

// The chain applied once to a quote's total direct cost with the quote's own `pricing`.
MargesGlobales margesGlobalesDevis(double debourseSec, const Parametres& parametres,
                                   const std::optional<ParametresMarge>& pricing);

// The settings whose four default percentages are replaced by those the overrides carry.
Parametres parametresEffectifs(const Parametres& parametres, const std::optional<ParametresMarge>& pricing);

// Formula summary shown beside the K preview of the settings page.
inline constexpr const char* kResumeFormules =
    "C.p = D.S + D.S × F.C% · C.R = C.p + D.S × (F.op% + F.G%) · P.V.H.T = C.R + C.R × B&a% · K = P.V.H.T / "
    "D.S";

}  // namespace merovak::pricing
