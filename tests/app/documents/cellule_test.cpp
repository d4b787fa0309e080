/*
 * Compares Cellule and Itemisation with what Pango gives for the same text and font. The first
 * test lays out each text twice at many widths, as a Cellule and as a wrapped PangoLayout, then
 * compares the lines one by one. The second asks an Itemisation that has already seen some text
 * and an empty one for the same items. Both tests hold verrouPolices from before the font map is
 * fetched until they end.
 */
#include "app/documents/cellule.hpp"

#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <string>
#include <vector>

#include "app/documents/polices.hpp"

namespace merovak::documents {
namespace {

// Cells cut from one shaping must keep the lines of Pango's own word wrapping: same text on each
// line, same widths (final spaces dropped), over many column widths and texts that test the edges.
TEST(Cellule, MemesLignesQuePango) {
  std::lock_guard verrou(verrouPolices());
  PangoContext* contexte = pango_font_map_create_context(carteDesPolices());
  cairo_font_options_t* options = cairo_font_options_create();
  // With metric hinting and position rounding off, widths are not snapped to whole pixels. Cellule
  // and the reference share this context, so they measure alike.
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  pango_cairo_context_set_font_options(contexte, options);
  cairo_font_options_destroy(options);
  pango_context_set_round_glyph_positions(contexte, FALSE);
  PangoFontDescription* police = pango_font_description_from_string("Liberation Sans");

  const std::string complement =
      " avec dépose de l’existant, évacuation en décharge et nettoyage du chantier";
  // Covers doubled and trailing spaces, a word wider than narrow columns, symbols and alphabets
  // the font may lack, a forced line break and an empty text.
  const std::vector<std::string> textes = {
      "Prestation 12" + complement + complement,
      "Peinture acrylique mate, deux couches sur murs et plafonds (préparation incluse)",
      "Avant Tout : « Yves » a vu Toto à l’angle — 1 234,56 € TTC / m² ; porte-fenêtre PVC",
      "mot  deux   espaces   et  fin  ",
      "Anticonstitutionnellement inscrit dans unmotbeaucoupplusquetroplongpourlacolonne ici",
      "Pose ✓ carrelage → Ω Ж grès cérame",
      "ligne 1\nligne 2 après un saut",
      "1 250,00 €",
      "",
  };
  // plusieurs counts the cells of more than one line, and ici those among them for which
  // decoupeeIci() holds.
  int ici = 0, plusieurs = 0;
  for (bool gras : {false, true})
    for (double taille : {7.0, 9.0, 10.0}) {
      pango_font_description_set_weight(police, gras ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
      // Turns points into millimetres, so that font and column widths share a unit: 9 pt is 9 *
      // 25.4 / 72 = 3.175 mm, or 3251 once multiplied by PANGO_SCALE (1024) and truncated.
      const int em = static_cast<int>(taille * 25.4 / 72 * PANGO_SCALE);
      pango_font_description_set_absolute_size(police, em);
      PangoLayout* seul = pango_layout_new(contexte);
      pango_layout_set_font_description(seul, police);
      pango_layout_set_text(seul, " ", 1);
      PangoRectangle logique;
      pango_layout_get_extents(seul, nullptr, &logique);
      // The width of one space depends on weight and size, so it is measured again for each pair
      // before any Cellule is built.
      const int espace = logique.width;
      g_object_unref(seul);
      // Items carry a font, hence a new memory for each weight and size. It is shared by all texts
      // and widths of that pair, so reuse is tested too.
      Itemisation items;
      for (const auto& texte : textes)
        for (double mm = 4; mm < 120; mm += 0.73) {
          const int largeur = static_cast<int>(mm * PANGO_SCALE);
          auto mise = [&] {
            PangoLayout* l = pango_layout_new(contexte);
            pango_layout_set_font_description(l, police);
            pango_layout_set_text(l, texte.data(), static_cast<int>(texte.size()));
            return l;
          };
          const Cellule cellule(contexte, police, items, texte, largeur, em, espace);
          PangoLayout* reference = mise();
          pango_layout_set_width(reference, largeur);
          // Breaks between words, and inside a word only when it does not fit on a line by itself.
          pango_layout_set_wrap(reference, PANGO_WRAP_WORD_CHAR);
          const std::string cas =
              texte + " @ " + std::to_string(mm) + " mm, " + std::to_string(taille) + " pt";
          // Must stop the test on a mismatch, because the loop below uses one index for the lines
          // of both sides.
          ASSERT_EQ(cellule.lignes(), pango_layout_get_line_count(reference)) << cas;
          for (int i = 0; i < cellule.lignes(); ++i) {
            const PangoLayoutLine* ligne = pango_layout_get_line_readonly(reference, i);
            PangoRectangle logique;
            pango_layout_line_get_extents(const_cast<PangoLayoutLine*>(ligne), nullptr, &logique);
            // start_index and length count UTF-8 bytes, as substr does, so accents do not shift
            // the slice.
            EXPECT_EQ(cellule.texteLigne(i),
                      std::string_view(texte).substr(ligne->start_index, ligne->length))
                << cas;
            EXPECT_EQ(cellule.largeurLigne(i), logique.width) << cas << ", ligne " << i;
          }
          g_object_unref(reference);
          if (cellule.lignes() > 1) {
            ici += cellule.decoupeeIci();
            ++plusieurs;
          }
        }
    }
  // The comparisons above would also pass if each cell were handed to Pango, so more than half of
  // the multi-line cells must have been cut by Cellule itself.
  EXPECT_GT(ici, plusieurs / 2) << "the lines were mostly left to Pango";
  pango_font_description_free(police);
  g_object_unref(contexte);
}

// A text of characters already seen gets the item Pango itemizes for it; others are itemized anew.
TEST(Itemisation, MemeItemQuePango) {
  std::lock_guard verrou(verrouPolices());
  PangoContext* contexte = pango_font_map_create_context(carteDesPolices());
  PangoFontDescription* police = pango_font_description_from_string("Liberation Sans 9");
  Itemisation memoire;
  // The caller owns the items it receives, and item() may return null.
  auto liberer = [](PangoItem* i) {
    if (i) pango_item_free(i);
  };
  // Lets memoire see these characters. The item is freed at once, so what follows cannot depend on
  // the caller keeping it.
  liberer(memoire.item(contexte, police, "Prestation 12 avec dépose de l’existant"));
  // "de l’existant 21" and "2 12" use only characters already seen; the others bring in T and ê,
  // Ω, or ✓. Digits alone have no script of their own, which makes "2 12" a case apart from the
  // letters.
  for (const std::string texte : {"de l’existant 21", "Tête 12", "Ω avec", "2 12", "avec ✓ dépose"}) {
    Itemisation neuve;
    PangoItem* retenu = memoire.item(contexte, police, texte);
    PangoItem* frais = neuve.item(contexte, police, texte);
    // Both must agree on whether there is an item; after this, testing frais is enough to
    // dereference either one.
    ASSERT_EQ(retenu == nullptr, frais == nullptr) << texte;
    if (frais) {
      EXPECT_EQ(retenu->analysis.font, frais->analysis.font) << texte;
      EXPECT_EQ(retenu->analysis.script, frais->analysis.script) << texte;
      EXPECT_EQ(retenu->analysis.level, frais->analysis.level) << texte;
      EXPECT_EQ(retenu->analysis.language, frais->analysis.language) << texte;
      EXPECT_EQ(retenu->analysis.flags, frais->analysis.flags) << texte;
      EXPECT_EQ(retenu->analysis.gravity, frais->analysis.gravity) << texte;
      EXPECT_EQ(retenu->length, frais->length) << texte;
      EXPECT_EQ(retenu->num_chars, frais->num_chars) << texte;
    }
    liberer(retenu);
    liberer(frais);
  }
  pango_font_description_free(police);
  g_object_unref(contexte);
}

}  // namespace
}  // namespace merovak::documents
