#pragma once
// French number and money texts shown by every screen and document.
// Rounding to the displayed decimals takes the exact value of the double, ties away from zero
// (as the browser's number formatting does); a value that shows as zero carries no sign.
#include <string>

namespace merovak {

// 2500 → "2 500,00 €" (narrow no-break space U+202F between groups, no-break space U+00A0 before €).
std::string formaterMontant(double montant);

// Same French format with exactly `decimales` decimals (clamped to 0..20), no currency sign.
std::string formaterNombre(double nombre, int decimales = 2);

// Decimal point, no grouping, "%" right after: 12.5 → "12.5%".
std::string formaterPourcentage(double nombre, int decimales = 1);

// Fixed decimals with a decimal point and no grouping: 12.5, 2 → "12.50".
std::string formaterFixe(double nombre, int decimales);

// Shortest text that reads back as the same number, decimal point, no trailing zeros: 12.5 → "12.5".
std::string formaterNombreSimple(double nombre);

}  // namespace merovak
