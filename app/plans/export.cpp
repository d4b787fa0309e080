/*
 * Draws a page's measurements and scale onto its bitmap with Cairo and Pango, then wraps the
 * result in a one-page PDF. The drawing comes first and changes the caller's bitmap; the PDF stage
 * only paints that finished bitmap as an image. The PDF bytes gather in a string through a stream
 * callback, so no file is written. Each stage checks Cairo's status once, after its drawing, and
 * throws after releasing what it created.
 */
#include "app/plans/export.hpp"

#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <mutex>

#include "app/core/erreurs.hpp"
#include "app/core/formats.hpp"
#include "app/documents/polices.hpp"
#include "app/plans/mesures.hpp"

namespace merovak::plans {

namespace {

struct Rvb {
  double r, v, b;
};

Rvb couleur(TypeMesure kind) {
  switch (kind) {
    case TypeMesure::length: return {0x25, 0x63, 0xeb};
    case TypeMesure::area: return {0x16, 0xa3, 0x4a};
    case TypeMesure::count: return {0xdb, 0x27, 0x77};
    case TypeMesure::height: return {0x93, 0x33, 0xea};
    case TypeMesure::volume: break;
  }
  return {0xea, 0x58, 0x0c};
}

// Cairo takes components from 0 to 1 while the colours are written from 0 to 255: 0x25 is 37,
// passed as about 0.145.
void source(cairo_t* cr, Rvb c, double alpha = 1) { cairo_set_source_rgba(cr, c.r / 255, c.v / 255, c.b / 255, alpha); }

// Dark text with a white outline, its baseline at (x, y).
void ecrire(cairo_t* cr, PangoContext* contexte, const std::string& texte, double x, double y) {
  PangoLayout* l = pango_layout_new(contexte);
  PangoFontDescription* police = pango_font_description_new();
  pango_font_description_set_family(police, documents::kFamillePolice);
  pango_font_description_set_absolute_size(police, 18 * PANGO_SCALE);
  pango_layout_set_font_description(l, police);
  // The layout keeps its own copy of the description, so this one can be freed before the text is
  // drawn.
  pango_font_description_free(police);
  pango_layout_set_text(l, texte.c_str(), static_cast<int>(texte.size()));
  // Pango places a layout by its top-left corner; subtracting the baseline's depth puts the
  // baseline itself at y.
  cairo_move_to(cr, x, y - static_cast<double>(pango_layout_get_baseline(l)) / PANGO_SCALE);
  pango_cairo_layout_path(cr, l);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_set_line_width(cr, 3);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // The outline goes first and keeps the path. The fill then covers its inner half, leaving about
  // 1.5 of the 3 units as a white edge around the letters.
  cairo_stroke_preserve(cr);
  source(cr, {0x0f, 0x17, 0x2a});
  cairo_fill(cr);
  g_object_unref(l);
}

void dessinerMesure(cairo_t* cr, PangoContext* contexte, const MesurePlan& m) {
  const auto points = lirePoints(m.geometry_json);
  // Without a readable point nothing is drawn, not even the label, which is anchored on the first
  // point.
  if (points.empty()) return;
  const Rvb c = couleur(m.kind);
  if (m.kind == TypeMesure::count) {
    source(cr, c);
    for (const auto& [x, y] : points) {
      // Without a new sub-path, Cairo would join each circle to the previous one with a straight
      // line.
      cairo_new_sub_path(cr);
      cairo_arc(cr, x, y, 7, 0, 2 * G_PI);
    }
    cairo_fill(cr);
  } else {
    cairo_new_path(cr);
    for (const auto& [x, y] : points) cairo_line_to(cr, x, y);
    const bool surface = m.kind == TypeMesure::area || m.kind == TypeMesure::volume;
    if (surface) {
      cairo_close_path(cr);
      source(cr, c, 0.15);
      // The path is preserved so that the opaque outline below can follow the same closed polygon
      // as the tint.
      cairo_fill_preserve(cr);
    }
    source(cr, c);
    cairo_set_line_width(cr, 3);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
  }
  std::string texte = libelleMesure(m.kind) + ": " +
                      formaterNombre(m.quantity, m.kind == TypeMesure::count ? 0 : 2) + " " + std::string(code(m.unit));
  if (m.label && !m.label->empty()) texte = *m.label + " — " + texte;
  ecrire(cr, contexte, texte, points.front().first + 8, points.front().second - 6);
}

cairo_status_t ajouter(void* sortie, const unsigned char* d, unsigned int n) {
  static_cast<std::string*>(sortie)->append(reinterpret_cast<const char*>(d), n);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::string libelleMesure(TypeMesure kind) {
  switch (kind) {
    case TypeMesure::length: return "Longueur";
    case TypeMesure::area: return "Aire";
    case TypeMesure::count: return "Comptage";
    case TypeMesure::height: return "Hauteur";
    case TypeMesure::volume: break;
  }
  return "Volume";
}

std::string exporterPageAnnotee(cairo_surface_t* bitmap, const PagePlan& page) {
  const int l = cairo_image_surface_get_width(bitmap), h = cairo_image_surface_get_height(bitmap);
  {
    // Held until the Pango context is released; the PDF stage uses no fonts and runs outside the
    // lock.
    std::lock_guard verrou(documents::verrouPolices());
    PangoContext* contexte = pango_font_map_create_context(documents::carteDesPolices());
    cairo_t* cr = cairo_create(bitmap);
    pango_cairo_update_context(cr, contexte);
    for (const auto& m : page.measurements) dessinerMesure(cr, contexte, m);
    if (const auto s = metresParPixel(page)) ecrire(cr, contexte, "Échelle: " + texteEchelle(*s), 12, h - 12);
    const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    g_object_unref(contexte);
    if (!ok) throw Erreur("Export du plan annoté impossible.");
  }
  std::string pdf;
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(ajouter, &pdf, l, h);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_surface(cr, bitmap, 0, 0);
  cairo_paint(cr);
  cairo_show_page(cr);
  cairo_destroy(cr);
  // Finishing writes the last PDF bytes into `pdf`, so it must come before the status check and
  // the return.
  cairo_surface_finish(surface);
  const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  if (!ok) throw Erreur("Export du plan annoté impossible.");
  return pdf;
}

std::string nomPageAnnotee(const std::string& fileName, int n) {
  return (fileName.empty() ? std::string("plan") : fileName) + "-page-" + std::to_string(n) + ".pdf";
}

}  // namespace merovak::plans
