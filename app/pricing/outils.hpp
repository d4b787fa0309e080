#pragma once
// Cost of a reusable tool, spread per year of use or per use, with an optional margin. Pure.
#include <optional>
#include <string>
#include <vector>

#include "app/core/records.hpp"

namespace merovak::pricing {

// Purchase cost / life in years, rounded to cents; absent unless both are above 0.
std::optional<double> amortissementAnnuel(const MaterielReutilisable& outil);
// Purchase cost / number of uses, rounded to cents; absent unless both are above 0.
std::optional<double> coutParUtilisation(const MaterielReutilisable& outil);

// The modes whose cost is present, annual first; the default is the first of them.
std::vector<ModeCalculMateriel> modesCalculDisponibles(const MaterielReutilisable& outil);
std::optional<ModeCalculMateriel> modeCalculParDefaut(const MaterielReutilisable& outil);

// The cost in that mode, × (1 + marge/100) rounded to cents when the margin is not 0; absent stays absent.
std::optional<double> coutOutil(const MaterielReutilisable& outil, ModeCalculMateriel mode, double marge = 0);

// "137.50 €/an (marge 10 %)", "12.00 €/utilisation", or "Coût non calculable".
std::string texteCoutOutil(const MaterielReutilisable& outil, ModeCalculMateriel mode, double marge = 0);

// "Amortissement annuel" / "Coût par utilisation"; units "an" / "u".
std::string libelleModeCalcul(ModeCalculMateriel mode);
std::string uniteModeCalcul(ModeCalculMateriel mode);

}  // namespace merovak::pricing
