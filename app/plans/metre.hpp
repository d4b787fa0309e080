#pragma once
// The plan editor's operations on a stored plan. Each one reads the plan, changes it, stores it
// through the drawing repository and then feeds the quote's lines (`alimenterLignes`). Edits of
// plans are serialised in the process, so two pages cannot lose each other's measurements.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/records.hpp"
#include "app/graph/commit.hpp"
#include "app/plans/mesures.hpp"

namespace merovak::plans {

// Where an edit sends the plan for the quote's lines to follow it; `rendue` names a line whose typed
// quantity the user hands back to the plan. Empty: `alimenterLignes`, the stored quote; the host routes
// it to the quote's editing session when one is open.
using Alimentation = std::function<void(const Plan&, const std::optional<std::string>& rendue)>;
// The quote's lines as the user sees them, which a measurement may feed. Empty: the stored quote's; the
// host gives the editing session's copy when one is open.
using LignesDuDevis = std::function<std::vector<LigneDevis>(const std::string& projetId)>;

inline constexpr std::size_t kTaillePdfMax = 26214400;  // 25 MiB

// "{n} o" below 1 024 bytes, "{n ÷ 1 024, no decimals} Ko" below 1 MiB, else "{n ÷ 1 048 576, one
// decimal} Mo" with a decimal point.
std::string texteTaille(std::size_t octets);

// Raises "PDF trop volumineux ({taille}). Maximum 25.0 Mo." above 25 MiB.
void verifierTaille(std::size_t octets);

// The quote's plan, created on first use. Raises "Devis introuvable." for an unknown quote and
// "PROJET_SUPPRIME" for a deleted one.
Plan ouvrirPourDevis(graph::ServiceGraphe& g, const std::string& projetId);

// The stored plan or "Plan introuvable.".
Plan lirePlan(graph::ServiceGraphe& g, const std::string& id);

// Checks and attaches a PDF (replacing the previous one and every calibration and measurement).
// Refuses, storing nothing: above 25 MiB "PDF trop volumineux ({taille}). Maximum 25.0 Mo."; a name
// not ending in ".pdf" whose bytes are not a PDF "Format non supporté : importez un fichier PDF.";
// bytes poppler cannot open "Impossible de lire ce PDF.".
Plan attacher(graph::ServiceGraphe& g, const std::string& id, const std::string& octets, const std::string& nomFichier,
              const Alimentation& alimenter = {});

// Sets the scale of page `page` (from 1) and recomputes its measurements. `scale_pixels` and
// `scale_real` must be finite and above 0.
Plan calibrer(graph::ServiceGraphe& g, const std::string& id, int page, double scalePixels, double scaleReal,
              UniteCalibration scaleUnit, const Alimentation& alimenter = {});

struct NouvelleMesure {
  TypeMesure kind = TypeMesure::length;
  std::vector<Point> points;
  std::optional<double> height;
  std::optional<std::string> label;
  std::optional<std::string> feeds_ligne_id;
  bool piloter = false;  // the fed line's typed quantity handed back to the plan
};
// Appends a measurement (fresh id) to a calibrated page; a volume starts with height 0. Raises
// "Calibration requise avant de mesurer." on an uncalibrated page and refuses a trace with fewer
// points than its kind needs, and a `feeds_ligne_id` that names no price line of the plan's quote
// (`verifierLigneAlimentee`), storing nothing.
Plan ajouterMesure(graph::ServiceGraphe& g, const std::string& id, int page, const NouvelleMesure& mesure,
                   const Alimentation& alimenter = {}, const LignesDuDevis& lignes = {});

// Fields to change; an inner nothing clears the field. `piloter`: the line the measurement feeds (after
// the change) is driven by the plan again, though the user typed its quantity; raises when it feeds none.
struct ChangementMesure {
  std::optional<std::optional<std::string>> label;
  std::optional<std::optional<double>> height;
  std::optional<std::optional<std::string>> feeds_ligne_id;
  bool piloter = false;
};
// A new `feeds_ligne_id` is checked as `ajouterMesure` checks it.
Plan modifierMesure(graph::ServiceGraphe& g, const std::string& id, int page, const std::string& mesureId,
                    const ChangementMesure& changement, const Alimentation& alimenter = {},
                    const LignesDuDevis& lignes = {});
Plan supprimerMesure(graph::ServiceGraphe& g, const std::string& id, int page, const std::string& mesureId,
                     const Alimentation& alimenter = {});

// Feeds the quote's lines from the plan's measurements (`reconcilierLignes`) and stores the quote
// through the quotes repository when a line changed.
void alimenterLignes(graph::ServiceGraphe& g, const Plan& plan, const std::optional<std::string>& rendue = std::nullopt);

}  // namespace merovak::plans
