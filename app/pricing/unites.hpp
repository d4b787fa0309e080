#pragma once
// Unit selection lists and the bulking (loose volume, "foisonné") of materials.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace merovak::pricing {

struct OptionUnite {
  std::string valeur;
  std::string libelle;
};

// Quote line units (mode "ligne") and recipe/catalogue units (any other mode), in display order.
const std::vector<OptionUnite>& unitesLigne();
const std::vector<OptionUnite>& unitesRecette();
const std::vector<OptionUnite>& unitesPourMode(std::string_view mode);

inline constexpr double kCoefficientFoisonnement = 1.3;

// Trimmed, lower-cased, ²/³ as 2/3, runs of white space as one blank: " M³  Foisonné " → "m3 foisonné".
std::string normaliserUnite(std::string_view unite);
bool estUniteFoisonnee(std::string_view unite);

// 1.3 for a bulked unit, else 1.
double facteurFoisonnement(std::string_view unite);

// "Matériaux majorés ×1.3 (volume foisonné)" for a bulked unit only.
std::optional<std::string> noteFoisonnement(std::string_view unite);

}  // namespace merovak::pricing

namespace merovak::pricing {

// A unit's kind and its size in the kind's base unit: g → {"masse", 0.001} (kg), l → {"volume",
// 0.001} (m3), cm → {"longueur", 0.01} (m), m2 → {"surface", 1}. "ml" is the trade's linear metre.
// Nothing for a unit without a known factor (u, h, sac, pot…).
struct Grandeur {
  std::string nature;
  double enBase = 1;
};
std::optional<Grandeur> grandeurUnite(std::string_view unite);

// The content of one pack as written in an article's name or unit ("Colle C2 (25kg)", "sac 25 kg",
// "pot 10L"): the first number followed by a unit of known kind, not glued to a word before it (the
// 2 of "C2" is no size). `enBase` is the whole content in base units (25 kg → 25, 10 L → 0.01).
std::optional<Grandeur> contenuConditionnement(std::string_view texte);

// How many article units make `quantite` recipe units: the same unit once normalised, 1 to 1; two
// units of one kind, by their factors; an article sold by the pack (its unit has no factor) with a
// content written in its unit or name, by that content. Nothing otherwise: the caller must not
// price one unit as the other.
std::optional<double> quantiteEnUniteArticle(double quantite, std::string_view uniteRecette,
                                             std::string_view uniteArticle, std::string_view nomArticle);

}  // namespace merovak::pricing
