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
