/*
 * Builds PDF input for tests entirely in memory. pdfExemple() draws real pages through cairo and
 * pango, while pdfBrut() writes the objects and the cross-reference table itself, giving full
 * control over the content stream. zerosCompresses() produces data that can serve as the image
 * stream of pdfBrut(): a small string that inflates to a very large one.
 */
#pragma once
// Small PDFs made on the spot: one page of a given size in points with a line of text on it.
#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <zlib.h>

#include <mutex>
#include <string>
#include <vector>

#include "app/documents/polices.hpp"

namespace merovak::test {

// Every page carries the same text, and an empty text gives blank pages.
inline std::string pdfExemple(double largeur, double hauteur, const std::string& texte = "", double taille = 28,
                              int pages = 1) {
  std::string pdf;
  // The lambda captures nothing so that it converts to the C callback cairo expects; the target
  // string arrives through the void pointer.
  auto ecrire = [](void* s, const unsigned char* d, unsigned int n) {
    static_cast<std::string*>(s)->append(reinterpret_cast<const char*>(d), n);
    return CAIRO_STATUS_SUCCESS;
  };
  // Held until the function returns, because the font map used below is shared.
  std::lock_guard verrou(documents::verrouPolices());
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(ecrire, &pdf, largeur, hauteur);
  cairo_t* cr = cairo_create(surface);
  PangoContext* contexte = pango_font_map_create_context(documents::carteDesPolices());
  pango_cairo_update_context(cr, contexte);
  for (int i = 0; i < pages; ++i) {
    if (!texte.empty()) {
      PangoLayout* l = pango_layout_new(contexte);
      PangoFontDescription* police = pango_font_description_from_string("Liberation Sans");
      // An absolute size is in device units, here points, so 28 does not depend on a font
      // resolution.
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
  // Dropping the last reference finishes the document and writes its end through ecrire, so this
  // must come before pdf is returned.
  cairo_surface_destroy(surface);
  return pdf;
}

// A one-page PDF of 200 × 200 points written by hand: `contenu` is its content stream, and `image`, when
// given, the dictionary entries and the stream of an image XObject named /Im.
inline std::string pdfBrut(const std::string& contenu, const std::string& image = "", const std::string& donnees = "") {
  // An object's number is its position plus one. References such as "4 0 R" are written out by
  // hand and break if the order changes.
  std::vector<std::string> objets = {
      "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Resources << " +
          std::string(image.empty() ? "" : "/XObject << /Im 5 0 R >> ") + ">> >>",
      "<< /Length " + std::to_string(contenu.size()) + " >>\nstream\n" + contenu + "\nendstream"};
  if (!image.empty())
    objets.push_back("<< /Type /XObject /Subtype /Image " + image + " /Length " + std::to_string(donnees.size()) +
                     " >>\nstream\n" + donnees + "\nendstream");
  std::string pdf = "%PDF-1.7\n";
  std::vector<std::size_t> positions;
  for (std::size_t i = 0; i < objets.size(); ++i) {
    // The offset is taken before the object is appended, as the table needs its first byte.
    positions.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objets[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objets.size() + 1) + "\n0000000000 65535 f \n";
  for (auto p : positions) {
    char ligne[32];
    // A table entry must be exactly 20 bytes, including the space before the newline.
    std::snprintf(ligne, sizeof ligne, "%010zu 00000 n \n", p);
    pdf += ligne;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

// A zlib stream of `taille` zero bytes (a multiple of 1 MiB), built from one compressed MiB repeated.
inline std::string zerosCompresses(std::size_t taille) {
  const std::string mio(1u << 20, '\0');
  z_stream z{};
  deflateInit(&z, Z_BEST_COMPRESSION);
  std::string bloc(deflateBound(&z, mio.size()) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(mio.data()));
  z.avail_in = static_cast<uInt>(mio.size());
  z.next_out = reinterpret_cast<Bytef*>(bloc.data());
  z.avail_out = static_cast<uInt>(bloc.size());
  // A full flush ends on a byte boundary and forgets earlier data, which makes the block
  // repeatable.
  deflate(&z, Z_FULL_FLUSH);
  bloc.resize(z.total_out);  // starts with the zlib header
  deflateEnd(&z);
  std::string flux = bloc;
  // Skips the two-byte zlib header, which may appear only once.
  const std::string corps = bloc.substr(2);
  uLong adler = adler32(1, reinterpret_cast<const Bytef*>(mio.data()), static_cast<uInt>(mio.size()));
  // Starts at 1 because flux already holds the first MiB: 3 MiB needs two more copies.
  for (std::size_t n = 1; n < taille >> 20; ++n) {
    flux += corps;
    adler = adler32_combine(adler, adler32(1, reinterpret_cast<const Bytef*>(mio.data()), static_cast<uInt>(mio.size())),
                            static_cast<z_off_t>(mio.size()));
  }
  flux += std::string("\x03\x00", 2);  // an empty final block
  // The checksum of the inflated data closes the stream, highest byte first.
  for (int decalage : {24, 16, 8, 0}) flux += static_cast<char>((adler >> decalage) & 0xFF);
  return flux;
}

}  // namespace merovak::test
