/*
 * Draws text, rules and tables onto PDF pages with Cairo and Pango, and gives back the file as a
 * string of bytes. Coordinates are millimetres from the top left corner; the constructor sets the
 * scale, and fonts are sized to match. Text goes through `texteImprimable` before it is laid out,
 * either by `mettreEnPage` or, for tables, by `cellule`, which reuses one-line cells. Drawing also
 * records cut texts and characters without a glyph, which `avertissements` reports. `terminer`
 * comes last, as it closes the surface and gives up the bytes.
 */
#include "app/documents/pdf.hpp"

#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "app/core/erreurs.hpp"
#include "app/documents/polices.hpp"

namespace merovak::documents {

namespace {

// A point is 1/72 inch and an inch 25.4 mm, so 10 points are about 3.53 mm.
constexpr double kMmParPoint = 25.4 / 72;
// Liberation Sans vertical metrics (em fractions), as Helvetica's.
constexpr double kAscendant = 0.905;
constexpr double kDescendant = 0.212;
constexpr double kInterligne = 1.15;

// Cairo calls this as it produces output, with the address of `octets_` given in the constructor.
// The document must therefore stay at the same address while its surface is open.
cairo_status_t ajouterOctets(void* sortie, const unsigned char* donnees, unsigned int n) {
  static_cast<std::string*>(sortie)->append(reinterpret_cast<const char*>(donnees), n);
  return CAIRO_STATUS_SUCCESS;
}

void choisirCouleur(cairo_t* cr, Couleur c) { cairo_set_source_rgb(cr, c.r / 255, c.v / 255, c.b / 255); }

// "U+1F600" for a character.
std::string codeUnicode(char32_t c) {
  char texte[16];
  std::snprintf(texte, sizeof texte, "U+%04X", static_cast<unsigned>(c));
  return texte;
}

std::string utf8(char32_t c) {
  gchar tampon[8];
  // `g_unichar_to_utf8` writes no terminating zero, so the string is built from the length it
  // returns.
  const gint n = g_unichar_to_utf8(static_cast<gunichar>(c), tampon);
  return std::string(tampon, static_cast<std::size_t>(n));
}

}  // namespace

// Prepares a text for layout: it stops after `kTexteMax` characters and gives over-long words
// places to break. `tronque` is only ever set, never cleared, so one flag can gather the result of
// many calls.
std::string texteImprimable(std::string_view texte, bool& tronque) {
  std::string sortie;
  sortie.reserve(std::min(texte.size(), kTexteMax * 4) + 16);
  std::size_t caracteres = 0, mot = 0;
  for (std::size_t i = 0; i < texte.size();) {
    const std::size_t debut = i;
    // Gives -1 for an invalid sequence and -2 for an incomplete one. Either way a single byte is
    // consumed, so the loop goes on and picks up again at the next valid character.
    const gunichar c = g_utf8_get_char_validated(texte.data() + i, static_cast<gssize>(texte.size() - i));
    i += c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)
             ? 1
             : static_cast<std::size_t>(g_utf8_skip[static_cast<unsigned char>(texte[i])]);
    if (++caracteres > kTexteMax) {
      tronque = true;
      sortie += " […]";
      break;
    }
    if (g_unichar_isspace(c) || c == 0x200B) {
      mot = 0;
    } else if (++mot > kMotMax) {
      // A zero-width space lets Pango wrap here without showing anything. With a limit of 4, the
      // fifth character of a word gets the break before it and becomes number 1 of the next
      // stretch, hence `mot = 1`.
      sortie += "\u200B";
      mot = 1;
    }
    sortie.append(texte.substr(debut, std::min(i, texte.size()) - debut));
  }
  return sortie;
}

// Pango marks a character no font of the map covers with an "unknown" glyph that carries the code point.
void DocumentPdf::noterInconnus(PangoLayout* l) {
  const int avant = glyphesInconnus_;
  // The count is cheap, and the walk through every glyph below is made only when it has grown.
  glyphesInconnus_ += pango_layout_get_unknown_glyphs_count(l);
  if (glyphesInconnus_ == avant) return;
  for (GSList* ligne = pango_layout_get_lines_readonly(l); ligne; ligne = ligne->next)
    for (GSList* run = static_cast<PangoLayoutLine*>(ligne->data)->runs; run; run = run->next) {
      const auto* glyphes = static_cast<PangoGlyphItem*>(run->data)->glyphs;
      for (int i = 0; i < glyphes->num_glyphs; ++i) {
        const PangoGlyph g = glyphes->glyphs[i].glyph;
        // Control characters, below 0x20, stay out of the list because the warning quotes each
        // character and they have nothing to show.
        if ((g & PANGO_GLYPH_UNKNOWN_FLAG) && (g & ~PANGO_GLYPH_UNKNOWN_FLAG) >= 0x20)
          caracteresInconnus_.insert(static_cast<char32_t>(g & ~PANGO_GLYPH_UNKNOWN_FLAG));
      }
    }
}

std::vector<std::string> DocumentPdf::avertissements() const {
  std::vector<std::string> r;
  if (tronque_)
    r.push_back("Un texte de plus de " + std::to_string(kTexteMax) +
                " caractères a été coupé dans le PDF : raccourcissez-le pour l’imprimer en entier.");
  if (caracteresInconnus_.empty()) return r;
  constexpr std::size_t kCites = 12;
  std::string liste;
  std::size_t n = 0;
  for (char32_t c : caracteresInconnus_) {
    // With 13 characters or more, 12 are quoted, then the thirteenth turn adds the ellipsis and
    // stops.
    if (n++ == kCites) {
      liste += ", …";
      break;
    }
    if (!liste.empty()) liste += ", ";
    liste += "« " + utf8(c) + " » (" + codeUnicode(c) + ")";
  }
  r.push_back("Certains caractères ne peuvent pas être imprimés dans le PDF et y apparaissent comme des cases vides : " +
              liste + ". Remplacez-les par du texte si besoin.");
  return r;
}

// No width is set on the layout, so the text does not wrap. Pango answers in units of
// 1/PANGO_SCALE, and since the font is sized in millimetres the result is in millimetres too.
double DocumentPdf::largeur(std::string_view texte) {
  PangoLayout* l = mettreEnPage(texte);
  PangoRectangle logique;
  pango_layout_get_extents(l, nullptr, &logique);
  g_object_unref(l);
  return static_cast<double>(logique.width) / PANGO_SCALE;
}

// The lock is taken in the initialiser list, before the font map is first touched, and is kept in
// the object.
DocumentPdf::DocumentPdf() : verrou_(verrouPolices()) {
  PangoFontMap* carte = carteDesPolices();
  // Cairo sizes a PDF page in points, so millimetres are converted: 210 mm gives about 595.3. The
  // scale set below then lets the rest of the code draw in millimetres.
  surface_ = cairo_pdf_surface_create_for_stream(ajouterOctets, &octets_, kLargeur / kMmParPoint,
                                                 kHauteur / kMmParPoint);
  cr_ = cairo_create(surface_);
  cairo_scale(cr_, 1 / kMmParPoint, 1 / kMmParPoint);
  contexte_ = pango_font_map_create_context(carte);
  cairo_font_options_t* options = cairo_font_options_create();
  // Hinting and rounding fit glyphs to whole units. With a unit of one millimetre, rounded
  // advances would visibly distort the spacing and the measured widths.
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  pango_cairo_context_set_font_options(contexte_, options);
  cairo_font_options_destroy(options);
  pango_context_set_round_glyph_positions(contexte_, FALSE);
  // Copies the Cairo context's current transformation into the Pango context, so it has to come
  // after `cairo_scale`.
  pango_cairo_update_context(cr_, contexte_);
  police_ = pango_font_description_new();
  pango_font_description_set_family(police_, kFamillePolice);
  police(false, 10);
}

DocumentPdf::~DocumentPdf() {
  // The cached cells and fonts were made from the context and font description, so they go before
  // those are released. Closing an unfinished surface may still write to `octets_`, which outlives
  // this body.
  cellules_.clear();
  polices_.clear();
  pango_font_description_free(police_);
  g_object_unref(contexte_);
  if (cr_) cairo_destroy(cr_);
  if (surface_) cairo_surface_destroy(surface_);
}

// Sets the font for later layouts. 10 points become 3.528 mm, stored in `taille_` as 3612 Pango
// units; with `gras_` it identifies the font in the caches, so the font must be changed through
// here alone. The absolute size keeps Pango from applying a screen resolution.
void DocumentPdf::police(bool gras, double taillePoints) {
  gras_ = gras;
  taille_ = static_cast<int>(taillePoints * kMmParPoint * PANGO_SCALE);
  pango_font_description_set_weight(police_, gras ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_absolute_size(police_, taillePoints * kMmParPoint * PANGO_SCALE);
}

// Lays the text out in the current font. The caller owns the layout and must release it with
// `g_object_unref`.
PangoLayout* DocumentPdf::mettreEnPage(std::string_view texte) {
  const std::string imprimable = texteImprimable(texte, tronque_);
  PangoLayout* l = pango_layout_new(contexte_);
  pango_layout_set_font_description(l, police_);
  pango_layout_set_text(l, imprimable.data(), static_cast<int>(imprimable.size()));
  return l;
}

void DocumentPdf::dessinerLignes(PangoLayout* l, double x, double y, double pas, Alignement alignement,
                                 int maxLignes, int premiere) {
  if (premiere == 0) noterInconnus(l);
  choisirCouleur(cr_, texte_);
  GSList* it = pango_layout_get_lines_readonly(l);
  for (int saut = 0; it && saut < premiere; ++saut) it = it->next;
  int i = 0;
  for (; it && i < maxLignes; it = it->next, ++i) {
    auto* ligne = static_cast<PangoLayoutLine*>(it->data);
    PangoRectangle logique;
    pango_layout_line_get_extents(ligne, nullptr, &logique);
    const double largeur = static_cast<double>(logique.width) / PANGO_SCALE;
    const double xl = alignement == Alignement::Droite ? x - largeur : alignement == Alignement::Centre ? x - largeur / 2 : x;
    cairo_move_to(cr_, xl, y + i * pas);
    pango_cairo_show_layout_line(cr_, ligne);
  }
}

void DocumentPdf::texte(std::string_view texte, double x, double y, Alignement alignement) {
  PangoLayout* l = mettreEnPage(texte);
  // One line at most, so a text with a line break shows only its first line; the zero step is
  // never used.
  dessinerLignes(l, x, y, 0, alignement, 1);
  g_object_unref(l);
}

std::vector<std::string> DocumentPdf::decouper(std::string_view texte, double largeur) {
  std::vector<std::string> lignes;
  PangoLayout* l = mettreEnPage(texte);
  pango_layout_set_width(l, static_cast<int>(largeur * PANGO_SCALE));
  // Wraps between words, and inside a word only when it is wider than the whole line.
  pango_layout_set_wrap(l, PANGO_WRAP_WORD_CHAR);
  // The line offsets are bytes in the layout's own text, which may differ from the argument after
  // `texteImprimable`. The pointer belongs to the layout, so each piece is copied before the
  // release below.
  const char* debut = pango_layout_get_text(l);
  for (GSList* i = pango_layout_get_lines_readonly(l); i; i = i->next) {
    const auto* ligne = static_cast<PangoLayoutLine*>(i->data);
    std::string morceau(debut + ligne->start_index, static_cast<std::size_t>(ligne->length));
    while (!morceau.empty() && (morceau.back() == ' ' || morceau.back() == '\n' || morceau.back() == '\r'))
      morceau.pop_back();
    lignes.push_back(std::move(morceau));
  }
  g_object_unref(l);
  return lignes;
}

void DocumentPdf::rectanglePlein(double x, double y, double l, double h, Couleur c) {
  choisirCouleur(cr_, c);
  cairo_rectangle(cr_, x, y, l, h);
  cairo_fill(cr_);
}

void DocumentPdf::ligne(double x1, double y1, double x2, double y2, Couleur c) {
  choisirCouleur(cr_, c);
  cairo_set_line_width(cr_, 0.2);
  cairo_move_to(cr_, x1, y1);
  cairo_line_to(cr_, x2, y2);
  cairo_stroke(cr_);
}

void DocumentPdf::nouvellePage() { cairo_show_page(cr_); }

// Draws a table from height `y`, repeating its header on each new page, and returns the height
// just under the last row, on whichever page that is. Rows are drawn whole where possible; one
// that no page could hold is split between lines.
double DocumentPdf::tableau(const Tableau& t, double y) {
  const double em = t.taillePolice * kMmParPoint;
  // At 10 points `em` is 3.528 and `pas` 4.057. The font's height is 1.117 × 3.528 = 3.941, which
  // leaves 0.058 above it, so the first baseline lies 0.058 + 3.193 = 3.251 mm below the cell's
  // top margin.
  const double pas = em * kInterligne;
  // Baseline of the first line inside a cell, the line box centred on the font's height.
  const double baseline = t.margeCellule + (pas - (kAscendant + kDescendant) * em) / 2 + kAscendant * em;
  double largeurTotale = 0;
  for (const auto& col : t.colonnes) largeurTotale += col.largeur;

  // Each cell is laid out once, cut to its column, then drawn from that layout.
  std::vector<const Cellule*> cellules;
  std::vector<std::unique_ptr<Cellule>> propres;  // the current row's cells that are not kept
  int nLignes = 1;
  // Lays out one row and returns its height, set by the cell with the most lines. `dessiner` draws
  // whatever was prepared last. The pointers are dropped before `propres`, which owns some of the
  // cells they point to. Values missing at the end of a row become empty cells.
  auto preparer = [&](const std::vector<std::string>& valeurs) {
    cellules.clear();
    propres.clear();
    nLignes = 1;
    for (std::size_t c = 0; c < t.colonnes.size(); ++c) {
      const Cellule& cel = cellule(c < valeurs.size() ? valeurs[c] : std::string(),
                                   t.colonnes[c].largeur - 2 * t.margeCellule, propres);
      nLignes = std::max(nLignes, cel.lignes());
      cellules.push_back(&cel);
    }
    return nLignes * pas + 2 * t.margeCellule;
  };
  auto dessiner = [&](double haut, bool entete, int premiere = 0, int nombre = 1 << 30) {
    double x = t.margePage;
    for (std::size_t c = 0; c < t.colonnes.size(); ++c) {
      const auto& col = t.colonnes[c];
      const Alignement a = entete ? Alignement::Gauche : col.alignement;
      const double xt = a == Alignement::Gauche  ? x + t.margeCellule
                        : a == Alignement::Droite ? x + col.largeur - t.margeCellule
                                                  : x + col.largeur / 2;
      dessinerCellule(*cellules[c], xt, haut + baseline, pas, a, nombre, premiere);
      x += col.largeur;
    }
  };
  std::vector<std::string> titres;
  for (const auto& col : t.colonnes) titres.push_back(col.titre);
  // Leaves the titles in `cellules` and their line count in `nLignes`, so a row has to be prepared
  // again after every header. It also returns to the normal weight, which the cells' lookup
  // depends on.
  auto entete = [&](double haut) {
    police(true, t.taillePolice);
    const double hauteur = preparer(titres);
    rectanglePlein(t.margePage, haut, largeurTotale, hauteur, t.fondEntete);
    couleurTexte(Couleur::gris(255));
    dessiner(haut, true);
    police(false, t.taillePolice);
    return haut + hauteur;
  };

  const double limite = kHauteur - t.margePage;
  y = entete(y);
  const double hautCorps = y - t.margePage;  // header height, as on every following page
  for (std::size_t r = 0; r < t.lignes.size(); ++r) {
    double hauteur = preparer(t.lignes[r]);
    // Changes page only if the row fits whole on a fresh one. With `limite` at 280, a margin of 15
    // and a header of 8, that means up to 257 mm; a taller row starts here and is split instead of
    // leaving this page half empty.
    if (y + hauteur > limite && hauteur <= limite - t.margePage - hautCorps) {
      nouvellePage();
      y = entete(t.margePage);
      hauteur = preparer(t.lignes[r]);
    }
    if (y + hauteur <= limite) {
      if (r % 2 == 1) rectanglePlein(t.margePage, y, largeurTotale, hauteur, Couleur::gris(245));
      couleurTexte(Couleur::gris(20));
      dessiner(y, false);
      y += hauteur;
      continue;
    }
    // A row taller than a page: its lines continue on the next pages, under the header again.
    const int total = nLignes;
    for (int fait = 0; fait < total;) {
      // Whole lines that fit in the space left, margins deducted: 30 mm with margins of 1 and a
      // step of 4 gives 28 / 4 = 7 lines. With room for none, the row begins on the next page.
      const int place = static_cast<int>((limite - y - 2 * t.margeCellule) / pas);
      if (place <= 0) {
        nouvellePage();
        y = entete(t.margePage);
        preparer(t.lignes[r]);
        continue;
      }
      const int nombre = std::min(place, total - fait);
      const double h = nombre * pas + 2 * t.margeCellule;
      // Tested on the row's index, so all pieces of a split row share the same background.
      if (r % 2 == 1) rectanglePlein(t.margePage, y, largeurTotale, h, Couleur::gris(245));
      couleurTexte(Couleur::gris(20));
      dessiner(y, false, fait, nombre);
      y += h;
      fait += nombre;
      // No page is opened after the last piece, so `y` stays right under it for the next row.
      if (fait < total) {
        nouvellePage();
        y = entete(t.margePage);
        preparer(t.lignes[r]);
      }
    }
  }
  couleurTexte(Couleur::gris(0));
  // Cells are shared within one table only, which bounds the memory they hold. References returned
  // by `cellule` do not survive this.
  cellules_.clear();
  return y;
}

const Cellule& DocumentPdf::cellule(const std::string& texte, double largeur,
                                    std::vector<std::unique_ptr<Cellule>>& ligne) {
  // The key holds what the layout depends on: prepared text, width, weight and size. The same
  // value in two columns of different widths therefore gives two cells.
  CleCellule cle{texteImprimable(texte, tronque_), static_cast<int>(largeur * PANGO_SCALE), gras_, taille_};
  if (auto it = cellules_.find(cle); it != cellules_.end()) return *it->second;
  Police& p = policeCourante();
  auto c = std::make_unique<Cellule>(contexte_, police_, p.items, cle.texte, cle.largeur, taille_, p.espace);
  // Cells of several lines are handed to the current row and freed with it, while one-line cells,
  // the likelier to repeat, are kept until the table ends.
  if (c->lignes() > 1) return *ligne.emplace_back(std::move(c));
  return *cellules_.emplace(std::move(cle), std::move(c)).first->second;
}

DocumentPdf::Police& DocumentPdf::policeCourante() {
  // The width of a space is measured once for each weight and size, when that font is first used,
  // then reused for its other cells.
  auto [it, nouvelle] = polices_.try_emplace({gras_, taille_});
  if (nouvelle) {
    PangoLayout* l = mettreEnPage(" ");
    PangoRectangle logique;
    pango_layout_get_extents(l, nullptr, &logique);
    it->second.espace = logique.width;
    g_object_unref(l);
  }
  return it->second;
}

void DocumentPdf::dessinerCellule(const Cellule& c, double x, double y, double pas, Alignement alignement,
                                  int maxLignes, int premiere) {
  if (premiere == 0) {
    glyphesInconnus_ += c.inconnus();
    caracteresInconnus_.insert(c.caracteresInconnus().begin(), c.caracteresInconnus().end());
  }
  choisirCouleur(cr_, texte_);
  const int fin = std::min(c.lignes(), premiere + maxLignes);
  for (int i = premiere; i < fin; ++i) {
    const double largeur = static_cast<double>(c.largeurLigne(i)) / PANGO_SCALE;
    const double xl = alignement == Alignement::Droite   ? x - largeur
                      : alignement == Alignement::Centre ? x - largeur / 2
                                                         : x;
    // Placed relative to the first line drawn, so a continued cell starts at the top of its new
    // page.
    cairo_move_to(cr_, xl, y + (i - premiere) * pas);
    c.dessinerLigne(cr_, i);
  }
}

// Closes the document and hands over its bytes. Call it once, after all drawing, since the context
// and the surface are gone afterwards.
std::string DocumentPdf::terminer() {
  cairo_destroy(cr_);
  cr_ = nullptr;
  // Finishing writes out what Cairo still holds, so the status is read only afterwards, and before
  // the surface is released. Both pointers are set to null so that the destructor does not release
  // them again, even when the error below is thrown.
  cairo_surface_finish(surface_);
  const cairo_status_t statut = cairo_surface_status(surface_);
  cairo_surface_destroy(surface_);
  surface_ = nullptr;
  if (statut != CAIRO_STATUS_SUCCESS)
    throw Erreur(std::string("Écriture du PDF impossible : ") + cairo_status_to_string(statut) + ".");
  return std::move(octets_);
}

}  // namespace merovak::documents
