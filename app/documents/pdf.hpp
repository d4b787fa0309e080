#pragma once
// A small PDF writer over Cairo + Pango: A4 portrait pages measured in millimetres from the top-left
// corner, text placed on its baseline, font sizes in points, and a table with automatic page breaks.
// Only one document is written at a time in the process (the font map is shared).
#include <cairo.h>
#include <pango/pango.h>

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/documents/cellule.hpp"

namespace merovak::documents {

enum class Alignement { Gauche, Centre, Droite };

// Pango wraps a word wider than its column in time that grows with the square of the word's length
// (minutes for 100 kB): a run of more than `kMotMax` characters without white space gets an invisible
// break opportunity (U+200B) every `kMotMax` characters. A text past `kTexteMax` characters is cut
// there ("[…]") and the document's warnings say so: no typed text is that long.
inline constexpr std::size_t kMotMax = 100;
inline constexpr std::size_t kTexteMax = 20000;
// The text as it is laid out: cut, long words broken. `tronque` is set when it was cut.
std::string texteImprimable(std::string_view texte, bool& tronque);

struct Couleur {
  double r = 0, v = 0, b = 0;  // 0–255
  static Couleur gris(double niveau) { return {niveau, niveau, niveau}; }
};

struct ColonneTableau {
  std::string titre;
  double largeur = 0;  // mm
  Alignement alignement = Alignement::Gauche;
};

struct Tableau {
  std::vector<ColonneTableau> colonnes;
  std::vector<std::vector<std::string>> lignes;
  Couleur fondEntete;
  double taillePolice = 9;
  double margeCellule = 2;
  double margePage = 15;  // left, right, top of continued pages and bottom
};

class DocumentPdf {
 public:
  DocumentPdf();
  ~DocumentPdf();
  DocumentPdf(const DocumentPdf&) = delete;
  DocumentPdf& operator=(const DocumentPdf&) = delete;

  static constexpr double kLargeur = 210;
  static constexpr double kHauteur = 297;

  void police(bool gras, double taillePoints);
  void couleurTexte(Couleur c) { texte_ = c; }
  // Baseline at y; x is the left edge, the centre or the right edge.
  void texte(std::string_view texte, double x, double y, Alignement alignement = Alignement::Gauche);
  // The text cut into lines that fit `largeur` with the current font.
  std::vector<std::string> decouper(std::string_view texte, double largeur);
  void rectanglePlein(double x, double y, double l, double h, Couleur c);
  void ligne(double x1, double y1, double x2, double y2, Couleur c);
  void nouvellePage();
  // Draws the table from y (header repeated on each page); answers the y where it ends.
  double tableau(const Tableau& t, double y);
  // Characters drawn so far that neither font has a glyph for (drawn as empty boxes), and which ones.
  int glyphesInconnus() const { return glyphesInconnus_; }
  const std::set<char32_t>& caracteresInconnus() const { return caracteresInconnus_; }
  // The warnings for the user: characters that could not be printed, texts cut; empty when none.
  std::vector<std::string> avertissements() const;
  // The width of the text in mm with the current font.
  double largeur(std::string_view texte);
  // The PDF bytes; the document is finished afterwards.
  std::string terminer();

 private:
  PangoLayout* mettreEnPage(std::string_view texte);
  void noterInconnus(PangoLayout* l);
  // Draws the layout's lines (at most `maxLignes`), the first baseline at y, `pas` apart.
  void dessinerLignes(PangoLayout* l, double x, double y, double pas, Alignement alignement, int maxLignes = 1 << 30,
                      int premiere = 0);

  // A table cell laid out to `largeur` (mm). Cells on one line are kept for the table's length:
  // units, quantities and amounts repeat from row to row. Others are added to `ligne`.
  const Cellule& cellule(const std::string& texte, double largeur,
                         std::vector<std::unique_ptr<Cellule>>& ligne);
  void dessinerCellule(const Cellule& c, double x, double y, double pas, Alignement alignement, int maxLignes,
                       int premiere);

  struct CleCellule {
    std::string texte;
    int largeur;
    bool gras;
    int taille;
    bool operator==(const CleCellule&) const = default;
  };
  struct HacheCellule {
    std::size_t operator()(const CleCellule& c) const {
      const auto police = static_cast<std::size_t>(c.largeur) * 31 + static_cast<std::size_t>(c.taille) * 2 + c.gras;
      return std::hash<std::string>()(c.texte) ^ police;
    }
  };
  std::unordered_map<CleCellule, std::unique_ptr<Cellule>, HacheCellule> cellules_;
  struct Police {
    int espace = 0;  // a lone space's advance
    Itemisation items;
  };
  Police& policeCourante();
  std::map<std::pair<bool, int>, Police> polices_;
  bool gras_ = false;
  int taille_ = 0;  // Pango units

  std::unique_lock<std::mutex> verrou_;
  std::string octets_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  PangoContext* contexte_ = nullptr;
  PangoFontDescription* police_ = nullptr;
  Couleur texte_;
  int glyphesInconnus_ = 0;
  std::set<char32_t> caracteresInconnus_;
  bool tronque_ = false;
};

}  // namespace merovak::documents
