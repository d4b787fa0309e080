/*
 * Spreads a tool's purchase cost over its years of life or its number of uses. Both costs come
 * from one division helper whose empty result means "cannot be computed", and the list of modes,
 * the default mode and the text all build on that result, so they agree on what is available.
 */
#include "app/pricing/outils.hpp"

#include "app/core/formats.hpp"
#include "app/pricing/arrondi.hpp"

namespace merovak::pricing {
namespace {

// 500 € over 4 years gives 125.00. The negated tests also turn away NaN, and a zero divisor never
// reaches the division.
std::optional<double> repartir(double cout, std::optional<double> diviseur) {
  if (!diviseur || !(*diviseur > 0) || !(cout > 0)) return std::nullopt;
  return arrondirCentimes(cout / *diviseur);
}

}  // namespace

std::optional<double> amortissementAnnuel(const MaterielReutilisable& outil) {
  return repartir(outil.cout_achat_ht, outil.duree_vie_annees);
}

std::optional<double> coutParUtilisation(const MaterielReutilisable& outil) {
  if (!outil.nombre_utilisations) return std::nullopt;
  return repartir(outil.cout_achat_ht, static_cast<double>(*outil.nombre_utilisations));
}

std::vector<ModeCalculMateriel> modesCalculDisponibles(const MaterielReutilisable& outil) {
  std::vector<ModeCalculMateriel> modes;
  if (amortissementAnnuel(outil)) modes.push_back(ModeCalculMateriel::amortissement_annuel);
  if (coutParUtilisation(outil)) modes.push_back(ModeCalculMateriel::cout_par_utilisation);
  return modes;
}

// Takes the first available mode, so the order of the pushes in `modesCalculDisponibles` decides
// the default.
std::optional<ModeCalculMateriel> modeCalculParDefaut(const MaterielReutilisable& outil) {
  const auto modes = modesCalculDisponibles(outil);
  if (modes.empty()) return std::nullopt;
  return modes.front();
}

std::optional<double> coutOutil(const MaterielReutilisable& outil, ModeCalculMateriel mode, double marge) {
  const auto cout = mode == ModeCalculMateriel::amortissement_annuel ? amortissementAnnuel(outil)
                                                                     : coutParUtilisation(outil);
  if (!cout || marge == 0) return cout;
  // The margin applies to the cost already rounded: 100 € over 3 uses is 33.33, and 10 % on top
  // gives 36.66.
  return arrondirCentimes(*cout * (1 + marge / 100));
}

std::string texteCoutOutil(const MaterielReutilisable& outil, ModeCalculMateriel mode, double marge) {
  const auto cout = coutOutil(outil, mode, marge);
  if (!cout) return "Coût non calculable";
  std::string texte = formaterFixe(*cout, 2) +
                      (mode == ModeCalculMateriel::amortissement_annuel ? " €/an" : " €/utilisation");
  // The cost shown already includes the margin; the suffix just says so.
  if (marge != 0) texte += " (marge " + formaterNombreSimple(marge) + " %)";
  return texte;
}

std::string libelleModeCalcul(ModeCalculMateriel mode) {
  return mode == ModeCalculMateriel::amortissement_annuel ? "Amortissement annuel" : "Coût par utilisation";
}

std::string uniteModeCalcul(ModeCalculMateriel mode) {
  return mode == ModeCalculMateriel::amortissement_annuel ? "an" : "u";
}

}  // namespace merovak::pricing
