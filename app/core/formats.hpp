#pragma once
// French number and money texts shown by every screen and document.
// Rounding to the displayed decimals takes the exact value of the double, ties away from zero
// (as the browser's number formatting does); a value that shows as zero carries no sign.
#include <optional>
#include <string>
#include <string_view>

namespace merovak {

// A number as a French user types or pastes it, read whole or not at all: blanks around; a sign
// (+, -, −); digits, grouped by thousands with blanks (space, U+00A0, U+202F: "1 200") or not; a
// decimal comma or point ("1 200,50", "0.5"); an exponent ("1e3"); then "€" or "%" and anything after
// them ("45 €/h", "15 %"). Anything else, "1.200,50" and "1 20" included, and an empty text or an
// infinite value, is nothing: the caller refuses it rather than store another number. The page
// applies the same rule to the same table of cases (ui/src/ui/nombresFrancais.cas.json).
std::optional<double> lireNombreFrancais(std::string_view texte);

// 2500 → "2 500,00 €" (narrow no-break space U+202F between groups, no-break space U+00A0 before €).
std::string formaterMontant(double montant);

// Same French format with exactly `decimales` decimals (clamped to 0..20), no currency sign.
std::string formaterNombre(double nombre, int decimales = 2);

// As French readers write a percentage: 12.5 → "12,5 %" (decimal comma, grouped thousands, a
// no-break space before "%").
std::string formaterPourcentage(double nombre, int decimales = 1);

// Fixed decimals with a decimal point and no grouping: 12.5, 2 → "12.50".
std::string formaterFixe(double nombre, int decimales);

// Shortest text that reads back as the same number, decimal point, no trailing zeros: 12.5 → "12.5".
std::string formaterNombreSimple(double nombre);

}  // namespace merovak
