/*
 * Gives calibration hints in two steps that do not call each other. `reconnaitreTexte` turns a
 * Cairo bitmap into grey levels and has Tesseract read them, with an engine created and ended
 * within the call. `extraireCotes` works on text alone, taking lengths out of it with one regular
 * expression, in reading order.
 */
#include "app/plans/ocr.hpp"

#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <regex>
#include <set>
#include <utility>

#include "app/core/erreurs.hpp"

namespace merovak::plans {

namespace {

// Takes the unit in either case; "m", an empty string or anything but mm and cm gives 1.
double facteur(std::string unite) {
  std::transform(unite.begin(), unite.end(), unite.begin(), [](unsigned char c) { return std::tolower(c); });
  if (unite == "mm") return 0.001;
  if (unite == "cm") return 0.01;
  return 1;
}

}  // namespace

std::vector<Cote> extraireCotes(const std::string& texte) {
  // The closing \b drops a number glued to letters, so "12kg" gives nothing, while "250 kg"
  // matches as a bare "250 " with its blank.
  static const std::regex motif(R"((\d+(?:[.,]\d+)?)\s*(mm|cm|m)?\b)", std::regex::ECMAScript | std::regex::icase);
  std::vector<Cote> cotes;
  std::set<std::pair<double, std::string>> vues;
  for (auto it = std::sregex_iterator(texte.begin(), texte.end(), motif); it != std::sregex_iterator(); ++it) {
    std::string nombre = (*it)[1].str();
    std::replace(nombre.begin(), nombre.end(), ',', '.');
    const double v = std::strtod(nombre.c_str(), nullptr);
    std::string unite = (*it)[2].matched ? (*it)[2].str() : "";
    std::transform(unite.begin(), unite.end(), unite.begin(), [](unsigned char c) { return std::tolower(c); });
    if (!std::isfinite(v) || v <= 0) continue;
    if (unite.empty() && v < 10) continue;
    // The key is the number and its lower-cased unit: "2,50 M" repeats "2.5 m", but "250 cm" and
    // "2.5 m" are both kept.
    if (!vues.insert({v, unite}).second) continue;
    const double metres = unite.empty() ? v : std::round(v * facteur(unite) * 1000) / 1000;
    // A bare number keeps the blanks the optional unit let the pattern take; they are not shown.
    std::string texteLu = it->str();
    // The match starts with a digit, so the search always finds a character to keep.
    texteLu.erase(texteLu.find_last_not_of(" \t\r\n") + 1);
    cotes.push_back({texteLu, metres, "m"});
    if (cotes.size() == kCotesMax) break;
  }
  return cotes;
}

std::string reconnaitreTexte(cairo_surface_t* bitmap, std::chrono::milliseconds delai) {
  cairo_surface_flush(bitmap);
  const int l = cairo_image_surface_get_width(bitmap), h = cairo_image_surface_get_height(bitmap);
  const int pas = cairo_image_surface_get_stride(bitmap);
  const unsigned char* d = cairo_image_surface_get_data(bitmap);
  if (!d || l <= 0 || h <= 0) throw Erreur("OCR indisponible.");
  // Grey levels: the engine binarises anyway, and Cairo's byte order is not the one it expects.
  std::vector<unsigned char> gris(static_cast<std::size_t>(l) * h);
  // Rows are stepped by the stride, which may exceed four bytes per pixel times the width. Reading
  // each pixel as a native 32-bit word lets the shifts pick red, green and blue on any byte order.
  for (int y = 0; y < h; ++y) {
    const auto* pixel = reinterpret_cast<const std::uint32_t*>(d + static_cast<std::ptrdiff_t>(y) * pas);
    for (int x = 0; x < l; ++x) {
      const std::uint32_t p = pixel[x];
      gris[static_cast<std::size_t>(y) * l + x] =
          static_cast<unsigned char>((((p >> 16) & 0xff) * 299 + ((p >> 8) & 0xff) * 587 + (p & 0xff) * 114) / 1000);
    }
  }
  tesseract::TessBaseAPI api;
  if (api.Init(nullptr, "eng") != 0) throw Erreur("OCR indisponible.");
  api.SetVariable("debug_file", "/dev/null");
  api.SetImage(gris.data(), l, h, 1, l);
  api.SetSourceResolution(144);  // the working bitmap: 72 dpi pages drawn at scale 2
  tesseract::ETEXT_DESC suivi;
  // Set after `Init`, so loading the model does not use up the delay.
  suivi.set_deadline_msecs(static_cast<int>(delai.count()));
  if (api.Recognize(&suivi) != 0) {
    api.End();
    throw Erreur("OCR indisponible.");
  }
  // Tesseract hands over an array made with new[], which the caller must delete.
  std::unique_ptr<char[]> texte(api.GetUTF8Text());
  api.End();
  return texte ? std::string(texte.get()) : std::string();
}

}  // namespace merovak::plans
