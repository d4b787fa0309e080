#include "app/documents/cellule.hpp"

#include <pango/pangocairo.h>

#include <cstdlib>
#include <string>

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
bool couper(const std::string& texte, PangoGlyphItem* run, const PangoLogAttr* attrs, int largeur, int espace,
            int marge, std::vector<int>& debuts) {
  const int n = run->item->num_chars;
  std::vector<char> espaces;  // whether each character is U+0020
  espaces.reserve(static_cast<std::size_t>(n));
  for (const char* p = texte.c_str(); *p; p = g_utf8_next_char(p)) espaces.push_back(*p == ' ');
  std::vector<int> larg(static_cast<std::size_t>(n));
  pango_glyph_item_get_logical_widths(run, texte.c_str(), larg.data());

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

// Characters Pango's own layout handles apart: separators, tabs and other controls.
bool texteSimple(std::string_view texte) {
  for (const char* p = texte.data(); p < texte.data() + texte.size(); p = g_utf8_next_char(p)) {
    const gunichar c = g_utf8_get_char(p);
    if (c < 0x20 || c == 0x85 || c == 0x2028 || c == 0x2029) return false;
  }
  return !texte.empty();
}

// Characters whose font or item can depend on their neighbours: joiners, variation selectors,
// emoji and symbols with an emoji form, invisible ones.
bool seulConnu(gunichar c) {
  return !g_unichar_iszerowidth(c) && c != 0x200C && c != 0x200D && !(c >= 0xFE00 && c <= 0xFE0F) &&
         !(c >= 0x2600 && c <= 0x27BF) && c < 0x1F000;
}

}  // namespace

Itemisation::~Itemisation() {
  if (latin_) pango_item_free(latin_);
}

PangoItem* Itemisation::item(PangoContext* contexte, const PangoFontDescription* police,
                             const std::string& texte) {
  if (latin_) {
    bool connus = true, lettre = false;
    for (const char* p = texte.c_str(); *p && connus; p = g_utf8_next_char(p)) {
      const gunichar c = g_utf8_get_char(p);
      connus = vus_.count(c) > 0;
      lettre = lettre || g_unichar_get_script(c) == G_UNICODE_SCRIPT_LATIN;
    }
    if (connus && lettre) {
      PangoItem* item = pango_item_copy(latin_);
      item->length = static_cast<int>(texte.size());
      item->num_chars = static_cast<int>(g_utf8_strlen(texte.c_str(), static_cast<gssize>(texte.size())));
      return item;
    }
  }
  // PangoLayout takes a paragraph's direction from this call, deprecated but without a replacement.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  PangoDirection sens = pango_find_base_dir(texte.data(), static_cast<int>(texte.size()));
  G_GNUC_END_IGNORE_DEPRECATIONS
  if (sens == PANGO_DIRECTION_NEUTRAL) sens = pango_context_get_base_dir(contexte);
  if (sens != PANGO_DIRECTION_LTR && sens != PANGO_DIRECTION_WEAK_LTR) return nullptr;
  PangoAttrList* attributs = pango_attr_list_new();
  pango_attr_list_insert(attributs, pango_attr_font_desc_new(police));
  GList* items = pango_itemize_with_base_dir(contexte, sens, texte.data(), 0, static_cast<int>(texte.size()),
                                             attributs, nullptr);
  pango_attr_list_unref(attributs);
  PangoItem* item = nullptr;
  if (items && !items->next && static_cast<PangoItem*>(items->data)->analysis.level % 2 == 0) {
    item = static_cast<PangoItem*>(items->data);
    items->data = nullptr;
    if (item->analysis.script == PANGO_SCRIPT_LATIN && !item->analysis.extra_attrs &&
        (!latin_ || latin_->analysis.font == item->analysis.font)) {
      if (!latin_) latin_ = pango_item_copy(item);
      for (const char* p = texte.c_str(); *p; p = g_utf8_next_char(p))
        if (seulConnu(g_utf8_get_char(p))) vus_.insert(g_utf8_get_char(p));
    }
  }
  g_list_free_full(items, [](gpointer i) {
    if (i) pango_item_free(static_cast<PangoItem*>(i));
  });
  return item;
}

Cellule::Cellule(PangoContext* contexte, const PangoFontDescription* police, Itemisation& items,
                 std::string_view texte, int largeur, int taille, int espace)
    : texte_(texte) {
  PangoGlyphItem* run = nullptr;
  if (PangoItem* item = texteSimple(texte_) ? items.item(contexte, police, texte_) : nullptr) {
    run = g_slice_new0(PangoGlyphItem);
    run->item = item;
    run->glyphs = pango_glyph_string_new();
    pango_shape_item(item, texte_.data(), static_cast<int>(texte_.size()), nullptr, run->glyphs,
                     PANGO_SHAPE_NONE);
  }
  std::vector<int> debuts;
  bool coupe = run != nullptr;
  if (run && pango_glyph_string_get_width(run->glyphs) > largeur) {
    const int n = run->item->num_chars;
    std::vector<PangoLogAttr> attrs(static_cast<std::size_t>(n) + 1);
    pango_default_break(texte_.data(), static_cast<int>(texte_.size()), nullptr, attrs.data(), n + 1);
    pango_tailor_break(texte_.data(), static_cast<int>(texte_.size()), &run->item->analysis, 0, attrs.data(),
                       n + 1);
    // A tenth of an em is above a font's usual largest kerning.
    coupe = couper(texte_, run, attrs.data(), largeur, espace, taille / 10, debuts);
    if (coupe) {
      int precedent = 0;
      const char* p = texte_.data();
      for (int debut : debuts) {
        const char* q = g_utf8_offset_to_pointer(p, debut - precedent);
        PangoGlyphItem* morceau = pango_glyph_item_split(run, texte_.data(), static_cast<int>(q - p));
        if (attrs[static_cast<std::size_t>(debut) - 1].is_white) effacerEspaceFinale(morceau);
        morceaux_.push_back(morceau);
        p = q;
        precedent = debut;
      }
    }
  }
  if (coupe) {
    morceaux_.push_back(run);
    for (const PangoGlyphItem* m : morceaux_) noterInconnus(m->glyphs);
    return;
  }
  if (run) pango_glyph_item_free(run);
  mise_ = pango_layout_new(contexte);
  pango_layout_set_font_description(mise_, police);
  pango_layout_set_text(mise_, texte_.data(), static_cast<int>(texte_.size()));
  pango_layout_set_width(mise_, largeur);
  pango_layout_set_wrap(mise_, PANGO_WRAP_WORD_CHAR);
  for (GSList* l = pango_layout_get_lines_readonly(mise_); l; l = l->next)
    for (GSList* r = static_cast<PangoLayoutLine*>(l->data)->runs; r; r = r->next)
      noterInconnus(static_cast<PangoGlyphItem*>(r->data)->glyphs);
}

// Pango marks a character no font of the map covers with an "unknown" glyph that carries the code point.
void Cellule::noterInconnus(const PangoGlyphString* glyphes) {
  for (int i = 0; i < glyphes->num_glyphs; ++i) {
    const PangoGlyph g = glyphes->glyphs[i].glyph;
    if (!(g & PANGO_GLYPH_UNKNOWN_FLAG)) continue;
    ++inconnus_;
    if ((g & ~PANGO_GLYPH_UNKNOWN_FLAG) >= 0x20)
      caracteresInconnus_.push_back(static_cast<char32_t>(g & ~PANGO_GLYPH_UNKNOWN_FLAG));
  }
}

Cellule::~Cellule() {
  for (PangoGlyphItem* m : morceaux_) pango_glyph_item_free(m);
  if (mise_) g_object_unref(mise_);
}

int Cellule::largeurLigne(int i) const {
  if (!morceaux_.empty()) return pango_glyph_string_get_width(morceaux_[static_cast<std::size_t>(i)]->glyphs);
  PangoRectangle logique;
  pango_layout_line_get_extents(pango_layout_get_line_readonly(mise_, i), nullptr, &logique);
  return logique.width;
}

std::string_view Cellule::texteLigne(int i) const {
  const char* texte = texte_.c_str();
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
    pango_cairo_show_glyph_item(cr, texte_.c_str(), morceaux_[static_cast<std::size_t>(i)]);
}

}  // namespace merovak::documents
