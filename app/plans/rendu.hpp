#pragma once
// PDF pages as bitmaps (poppler-glib + Cairo). The document is opened from its bytes on every call,
// so calls share nothing and may run on any thread.
//
// A hostile PDF may declare a page of several metres or take minutes to draw: a bitmap above
// `kPixelsMax` is refused before any memory is taken, and a render that outlives its delay is
// abandoned (its worker finishes on its own; the caller gets a French error at once). At most
// `kRendusEnSouffranceMax` abandoned renders may still be running before new ones are refused.
#include <cairo.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

namespace merovak::plans {

inline constexpr double kPixelsMax = 36e6;  // an A0 sheet at scale 2 (32 Mpx) fits
inline constexpr int kRendusEnSouffranceMax = 2;
inline constexpr std::chrono::milliseconds kDelaiRendu{20000};

struct DetruitSurface {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using Bitmap = std::unique_ptr<cairo_surface_t, DetruitSurface>;

struct TaillePage {
  double largeur = 0;  // points, at scale 1
  double hauteur = 0;
};

// Number of pages; raises `Erreur` "Impossible de lire ce PDF." when poppler cannot open the bytes.
int compterPages(const std::string& pdf);

// Size of page `page` (from 1). Raises "PDF illisible." or "Page {n} absente de ce plan.".
TaillePage taillePage(const std::string& pdf, int page);

// Page `page` (from 1) drawn on white at `echelle` into an ARGB32 image of ceil(size × echelle)
// pixels. Raises "Page trop grande pour être affichée (… × … m)." above the pixel budget,
// "Rendu de page impossible." when poppler fails, and a delay message when `delai` passes first.
Bitmap rendrePage(std::shared_ptr<const std::string> pdf, int page, double echelle,
                  std::chrono::milliseconds delai = kDelaiRendu);

// Abandoned renders that still run.
int rendusAbandonnes();

// The bitmap as PNG bytes.
std::string encoderPng(cairo_surface_t* bitmap);

}  // namespace merovak::plans
