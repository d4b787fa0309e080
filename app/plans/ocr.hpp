#pragma once
// Dimension texts read on a plan page, as hints for the calibration: nothing is applied from them.
#include <cairo.h>

#include <chrono>
#include <string>
#include <vector>

namespace merovak::plans {

struct Cote {
  std::string texte;  // as matched: "250 cm"
  double valeur = 0;  // metres when a unit was read (three decimals), else the number as read
  std::string unite = "m";
};

inline constexpr std::size_t kCotesMax = 12;

// Pure. Scans `texte` for a number (decimal point or comma) with an optional mm/cm/m unit, case
// ignored. Skips values not above 0, unit-less values below 10 and repeats of one value and unit;
// at most `kCotesMax` hints. "Cote 250 cm et 3,5 m, 7" → 250 cm (2.5), 3,5 m (3.5).
std::vector<Cote> extraireCotes(const std::string& texte);

// Recognises the text of `bitmap` with Tesseract's "eng" model. Raises `Erreur` "OCR indisponible."
// when the engine or its model cannot start, or when recognition outlives `delai`.
std::string reconnaitreTexte(cairo_surface_t* bitmap, std::chrono::milliseconds delai = std::chrono::seconds(60));

}  // namespace merovak::plans
