/*
 * Installs the embedded fonts for Pango: writes them to a temporary folder, registers the files in
 * a fontconfig configuration of their own and builds one font map over it. The map is built on the
 * first call of `carteDesPolices`, then shared by the whole process under `verrouPolices`.
 */
#include "app/documents/polices.hpp"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/core/erreurs.hpp"

namespace merovak::documents {

namespace {

// Fontconfig and HarfBuzz read fonts from files: the embedded bytes are written once per process to a
// private temporary folder, removed at exit.
struct DossierPolices {
  std::filesystem::path chemin;
  ~DossierPolices() {
    // The `error_code` form keeps this destructor from throwing at exit.
    std::error_code e;
    if (!chemin.empty()) std::filesystem::remove_all(chemin, e);
  }
};

std::filesystem::path ecrire(const std::filesystem::path& dossier, const char* nom, std::string_view octets) {
  const auto chemin = dossier / nom;
  std::ofstream f(chemin, std::ios::binary);
  f.write(octets.data(), static_cast<std::streamsize>(octets.size()));
  // A failed open or write leaves the stream in error, so this one test after the flush covers
  // them too.
  if (!f.flush()) throw Erreur("Police des documents impossible à installer (" + chemin.string() + ").");
  return chemin;
}

PangoFontMap* construire() {
  static DossierPolices dossier;
  std::string modele = (std::filesystem::temp_directory_path() / "merovak-polices-XXXXXX").string();
  if (!mkdtemp(modele.data())) throw Erreur("Police des documents impossible à installer (dossier temporaire).");
  // Set only once the folder exists, and before the fonts are written, so that the destructor
  // removes it even if a later step throws.
  dossier.chemin = modele;

  FcConfig* config = FcConfigCreate();
  for (const auto& [nom, octets] : {std::pair{"LiberationSans-Regular.ttf", policeReguliere()},
                                    std::pair{"LiberationSans-Bold.ttf", policeGrasse()},
                                    std::pair{"DejaVuSans.ttf", policeSecoursReguliere()},
                                    std::pair{"DejaVuSans-Bold.ttf", policeSecoursGrasse()}}) {
    const auto chemin = ecrire(dossier.chemin, nom, octets);
    if (!FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(chemin.c_str()))) {
      FcConfigDestroy(config);
      throw Erreur("Police des documents illisible.");
    }
  }
  // The FreeType kind is asked for because it is the one backed by fontconfig, which the cast
  // below requires.
  PangoFontMap* carte = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
  pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(carte), config);
  FcConfigDestroy(config);  // the font map holds its own reference
  return carte;
}

}  // namespace

std::mutex& verrouPolices() {
  static std::mutex verrou;
  return verrou;
}

PangoFontMap* carteDesPolices() {
  // If `construire` throws, the static stays uninitialised and the next call tries again.
  static PangoFontMap* carte = construire();
  return carte;
}

}  // namespace merovak::documents
