#include "app/documents/cellule.hpp"

#include <pango/pangocairo.h>

#include <cstdlib>

namespace merovak::documents {

namespace {

// Pango cuts a line at the last break opportunity where the text before it, less a final white
// space, fits the width. Far from the edge it measures from the whole text's glyphs; near it, from
// the candidate line shaped again, where the final space has its own advance instead of the one
// kerned with the next letter (`espace` is that advance). Left to Pango: several fonts or
// directions, a break that adds a hyphen, a word wider than the column (cut between characters),
// line or paragraph separators, and a break after another character landing within `marge` of the
// edge (its kerning with the next letter is not known here). Answers the character offsets where
// lines 2, 3… start.
bool couper(PangoLayout* l, PangoGlyphItem* run, int largeur, int espace, int marge, std::vector<int>& debuts) {
  const char* texte = pango_layout_get_text(l);
  const int n = run->item->num_chars;
  if (run->item->offset != 0 || run->item->analysis.level % 2 != 0 || n == 0) return false;
  std::vector<char> espaces;  // whether each character is U+0020
  espaces.reserve(static_cast<std::size_t>(n));
  for (const char* p = texte; *p; p = g_utf8_next_char(p)) {
    const gunichar c = g_utf8_get_char(p);
    if (c < 0x20 || c == 0x85 || c == 0x2028 || c == 0x2029) return false;
    espaces.push_back(c == ' ');
  }
  int nAttrs = 0;
  const PangoLogAttr* attrs = pango_layout_get_log_attrs_readonly(l, &nAttrs);
  std::vector<int> larg(static_cast<std::size_t>(n));
  pango_glyph_item_get_logical_widths(run, texte, larg.data());

  auto douteux = [&](int w) { return std::abs(w - largeur) <= marge; };
  int reste = 0;
  for (int w : larg) reste += w;
  for (int debut = 0;;) {
    const int m = attrs[n - 1].is_white ? reste - larg[n - 1] : reste;
    if (m <= largeur) return true;
    int somme = 0, coupe = -1, sommeCoupe = 0;
    for (int i = debut; i + 1 < n; ++i) {
      somme += larg[i];
      if (!attrs[i + 1].is_line_break) continue;
      if (attrs[i + 1].break_inserts_hyphen || attrs[i + 1].break_removes_preceding) return false;
      int w = somme;
      if (espaces[static_cast<std::size_t>(i)])
        w += espace - 2 * larg[i];
      else if (douteux(w - (attrs[i].is_white ? larg[i] : 0)))
        return false;
      else if (attrs[i].is_white)
        w -= larg[i];
      if (w > largeur) break;
      coupe = i + 1;
      sommeCoupe = somme;
    }
    if (coupe < 0) return false;
    debuts.push_back(coupe);
    debut = coupe;
    reste -= sommeCoupe;
  }
}

// A wrapped line's final white space gets no width and no glyph, as in Pango's own lines.
void effacerEspaceFinale(PangoGlyphItem* ligne) {
  PangoGlyphString* g = ligne->glyphs;
  const int dernier = g->num_glyphs - 1;
  if (dernier < 0 || (dernier >= 1 && g->log_clusters[dernier] == g->log_clusters[dernier - 1])) return;
  g->glyphs[dernier].geometry.width = 0;
  g->glyphs[dernier].glyph = PANGO_GLYPH_EMPTY;
}

}  // namespace

Cellule::Cellule(PangoLayout* mise, int largeur, int taille, int espace) : mise_(mise) {
  PangoLayoutLine* ligne = pango_layout_get_line_readonly(mise_, 0);
  const bool uneSuite = pango_layout_get_line_count(mise_) == 1 && ligne->runs && !ligne->runs->next;
  std::vector<int> debuts;
  // A tenth of an em is above a font's usual largest kerning.
  if (!uneSuite ||
      !couper(mise_, static_cast<PangoGlyphItem*>(ligne->runs->data), largeur, espace, taille / 10, debuts)) {
    pango_layout_set_width(mise_, largeur);
    pango_layout_set_wrap(mise_, PANGO_WRAP_WORD_CHAR);
    return;
  }
  if (debuts.empty()) return;  // one line: the layout's own
  const char* texte = pango_layout_get_text(mise_);
  int nAttrs = 0;
  const PangoLogAttr* attrs = pango_layout_get_log_attrs_readonly(mise_, &nAttrs);
  PangoGlyphItem* reste = pango_glyph_item_copy(static_cast<PangoGlyphItem*>(ligne->runs->data));
  int precedent = 0;
  const char* p = texte;
  for (int debut : debuts) {
    const char* q = g_utf8_offset_to_pointer(p, debut - precedent);
    PangoGlyphItem* morceau = pango_glyph_item_split(reste, texte, static_cast<int>(q - p));
    if (attrs[debut - 1].is_white) effacerEspaceFinale(morceau);
    morceaux_.push_back(morceau);
    p = q;
    precedent = debut;
  }
  morceaux_.push_back(reste);
}

Cellule::~Cellule() {
  for (PangoGlyphItem* m : morceaux_) pango_glyph_item_free(m);
  g_object_unref(mise_);
}

int Cellule::largeurLigne(int i) const {
  if (!morceaux_.empty()) return pango_glyph_string_get_width(morceaux_[static_cast<std::size_t>(i)]->glyphs);
  PangoRectangle logique;
  pango_layout_line_get_extents(pango_layout_get_line_readonly(mise_, i), nullptr, &logique);
  return logique.width;
}

std::string_view Cellule::texteLigne(int i) const {
  const char* texte = pango_layout_get_text(mise_);
  if (!morceaux_.empty()) {
    const PangoItem* item = morceaux_[static_cast<std::size_t>(i)]->item;
    return {texte + item->offset, static_cast<std::size_t>(item->length)};
  }
  const PangoLayoutLine* ligne = pango_layout_get_line_readonly(mise_, i);
  return {texte + ligne->start_index, static_cast<std::size_t>(ligne->length)};
}

void Cellule::dessinerLigne(cairo_t* cr, int i) const {
  if (morceaux_.empty())
    pango_cairo_show_layout_line(cr, pango_layout_get_line_readonly(mise_, i));
  else
    pango_cairo_show_glyph_item(cr, pango_layout_get_text(mise_), morceaux_[static_cast<std::size_t>(i)]);
}

}  // namespace merovak::documents
