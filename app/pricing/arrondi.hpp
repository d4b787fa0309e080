#pragma once
// The one rounding rule of every stored or displayed amount.

namespace merovak::pricing {

// Value × 100 to the nearest integer, a tie going towards +∞ (250.5 → 251, −250.5 → −250), then ÷ 100.
// Also used for two-decimal coefficients. Never answers −0.
double arrondirCentimes(double valeur);

}  // namespace merovak::pricing
