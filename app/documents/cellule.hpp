#pragma once
// A table cell's text cut to its column width, with the line cuts and glyphs of Pango's word wrapping
// (PANGO_WRAP_WORD_CHAR), but from a single shaping of the text: Pango shapes a wrapped paragraph about
// three times over (the whole, each candidate line, each remainder), which was most of a long quote's
// drawing time.
#include <cairo.h>
#include <pango/pango.h>

#include <string_view>
#include <vector>

namespace merovak::documents {

class Cellule {
 public:
  // Takes `mise` (the text laid out with no width). In Pango units: the column's `largeur`, the font
  // size `taille` and the advance of a space shaped alone in that font, `espace`.
  Cellule(PangoLayout* mise, int largeur, int taille, int espace);
  ~Cellule();
  Cellule(const Cellule&) = delete;
  Cellule& operator=(const Cellule&) = delete;

  int lignes() const { return static_cast<int>(morceaux_.empty() ? pango_layout_get_line_count(mise_) : morceaux_.size()); }
  // In Pango units.
  int largeurLigne(int i) const;
  // The bytes of the text on line i.
  std::string_view texteLigne(int i) const;
  // Whether the lines were cut here rather than by Pango's own wrapping.
  bool decoupeeIci() const { return !morceaux_.empty(); }
  // Line i with its left end and baseline at the current point.
  void dessinerLigne(cairo_t* cr, int i) const;
  PangoLayout* mise() const { return mise_; }

 private:
  PangoLayout* mise_;
  // The lines cut here from the layout's single run; empty when the layout's own lines are drawn.
  std::vector<PangoGlyphItem*> morceaux_;
};

}  // namespace merovak::documents
