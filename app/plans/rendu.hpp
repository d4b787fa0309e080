#pragma once
// PDF pages as bitmaps (poppler-glib + Cairo). The document is opened from its bytes on every call,
// so calls share nothing and may run on any thread.
//
// A hostile PDF may declare a page of several metres, take minutes to draw or gigabytes to draw it
// (two million nested states, a 30000 × 30000 image): a bitmap above `kPixelsMax` is refused before
// any memory is taken, and the drawing runs in a child process whose address space may grow by at
// most `kMemoireRenduMax` and which is killed when its delay passes. A render given up on therefore
// holds no core and no memory afterwards, and renders of different plans never wait on each other.
// The child shares the host's state at the fork; a lock another thread held then (fonts, GLib) can
// hang it, which its delay ends like any slow page.
#include <cairo.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

namespace merovak::plans {

inline constexpr double kPixelsMax = 36e6;  // an A0 sheet at scale 2 (32 Mpx) fits
inline constexpr std::size_t kMemoireRenduMax = std::size_t{768} << 20;
inline constexpr std::chrono::milliseconds kDelaiRendu{20000};

struct DetruitSurface {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using Bitmap = std::unique_ptr<cairo_surface_t, DetruitSurface>;

struct TaillePage {
  double largeur = 0;  // points, at scale 1
  double hauteur = 0;
};

// Number of pages; raises `Erreur` "Impossible de lire ce PDF." when poppler cannot open the bytes and
// "PDF illisible : l'arbre des pages est invalide." when a declared page cannot be reached.
int compterPages(const std::string& pdf);

// Size of page `page` (from 1). Raises "PDF illisible." or "Page {n} absente de ce plan.".
TaillePage taillePage(const std::string& pdf, int page);

// Page `page` (from 1) drawn on white at `echelle` into an ARGB32 image of ceil(size × echelle)
// pixels. Raises "Page trop grande pour être affichée (… × … m)." above the pixel budget,
// "Rendu de page impossible." when poppler fails or the drawing needs more than its memory, and
// "Rendu de page impossible : la page met trop de temps à s'afficher." when `delai` passes first.
Bitmap rendrePage(std::shared_ptr<const std::string> pdf, int page, double echelle,
                  std::chrono::milliseconds delai = kDelaiRendu);

// The bitmap as PNG bytes.
std::string encoderPng(cairo_surface_t* bitmap);

}  // namespace merovak::plans
