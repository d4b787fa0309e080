#pragma once
// A table cell's text cut to its column width, with the line cuts and glyphs of Pango's word wrapping
// (PANGO_WRAP_WORD_CHAR), but from a single shaping of the text: Pango shapes a wrapped paragraph about
// three times over (the whole, each candidate line, each remainder), which was most of a long quote's
// drawing time.
#include <cairo.h>
#include <pango/pango.h>

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace merovak::documents {

// PangoLayout's itemization of a text in one font, remembered: a text made only of characters already
// seen in a single Latin item of that font, with a Latin letter among them, gets that same item
// without being itemized again (font, script, direction, language are per character for such text).
class Itemisation {
 public:
  Itemisation() = default;
  ~Itemisation();
  Itemisation(const Itemisation&) = delete;
  Itemisation& operator=(const Itemisation&) = delete;
  // One item for the whole text, or null when Pango makes several or reads it right to left.
  PangoItem* item(PangoContext* contexte, const PangoFontDescription* police, const std::string& texte);

 private:
  PangoItem* latin_ = nullptr;
  std::unordered_set<gunichar> vus_;
};

class Cellule {
 public:
  // In Pango units: the column's `largeur`, the font size `taille` and the advance of a space shaped
  // alone in that font, `espace`.
  Cellule(PangoContext* contexte, const PangoFontDescription* police, Itemisation& items,
          std::string_view texte, int largeur, int taille, int espace);
  ~Cellule();
  Cellule(const Cellule&) = delete;
  Cellule& operator=(const Cellule&) = delete;

  int lignes() const {
    return static_cast<int>(morceaux_.empty() ? pango_layout_get_line_count(mise_) : morceaux_.size());
  }
  // In Pango units.
  int largeurLigne(int i) const;
  // The bytes of the text on line i.
  std::string_view texteLigne(int i) const;
  // Whether the lines come from the text shaped here rather than from Pango's own wrapping.
  bool decoupeeIci() const { return !morceaux_.empty(); }
  // Line i with its left end and baseline at the current point.
  void dessinerLigne(cairo_t* cr, int i) const;
  // Glyphs that no font has (drawn as empty boxes), and their characters.
  int inconnus() const { return inconnus_; }
  const std::vector<char32_t>& caracteresInconnus() const { return caracteresInconnus_; }

 private:
  void noterInconnus(const PangoGlyphString* glyphes);

  std::string texte_;
  // The lines cut here from the text's single shaped run; empty when Pango wraps `mise_` itself.
  std::vector<PangoGlyphItem*> morceaux_;
  PangoLayout* mise_ = nullptr;
  int inconnus_ = 0;
  std::vector<char32_t> caracteresInconnus_;
};

}  // namespace merovak::documents
