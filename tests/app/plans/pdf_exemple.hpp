#pragma once
// Small PDFs made on the spot: one page of a given size in points with a line of text on it.
#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <mutex>
#include <string>

#include "app/documents/polices.hpp"

namespace merovak::test {

inline std::string pdfExemple(double largeur, double hauteur, const std::string& texte = "", double taille = 28,
                              int pages = 1) {
  std::string pdf;
  auto ecrire = [](void* s, const unsigned char* d, unsigned int n) {
    static_cast<std::string*>(s)->append(reinterpret_cast<const char*>(d), n);
    return CAIRO_STATUS_SUCCESS;
  };
  std::lock_guard verrou(documents::verrouPolices());
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(ecrire, &pdf, largeur, hauteur);
  cairo_t* cr = cairo_create(surface);
  PangoContext* contexte = pango_font_map_create_context(documents::carteDesPolices());
  pango_cairo_update_context(cr, contexte);
  for (int i = 0; i < pages; ++i) {
    if (!texte.empty()) {
      PangoLayout* l = pango_layout_new(contexte);
      PangoFontDescription* police = pango_font_description_from_string("Liberation Sans");
      pango_font_description_set_absolute_size(police, taille * PANGO_SCALE);
      pango_layout_set_font_description(l, police);
      pango_font_description_free(police);
      pango_layout_set_text(l, texte.c_str(), -1);
      cairo_set_source_rgb(cr, 0, 0, 0);
      cairo_move_to(cr, 20, 20);
      pango_cairo_show_layout(cr, l);
      g_object_unref(l);
    }
    cairo_show_page(cr);
  }
  g_object_unref(contexte);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return pdf;
}

}  // namespace merovak::test
