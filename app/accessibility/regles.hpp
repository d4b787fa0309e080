#pragma once
// Pure rules of the conformity panel: the quote's text, the choice of the annex, the words of a
// text, the score of a checklist point against a text, and the suggested points of a quote.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "app/accessibility/listes.hpp"
#include "app/core/records.hpp"

namespace merovak::accessibilite {

inline constexpr std::size_t kSuggestionsMax = 35;

// The text lower-cased, accents kept (É → é, Œ → œ).
std::string enMinuscules(std::string_view texte);

// `nom_chantier`, `description_initiale` and every line's designation, joined by blanks, lower-cased.
std::string texteDevis(const Devis& d);

// The score of each annex (index 0 is ACCAT1) for the quote's client type and text.
std::array<int, kNombreAnnexes> scoresAnnexes(const Devis& d);
// The annex with the highest score, the lower number on a tie: "ACCAT1" … "ACCAT9".
std::string choisirAnnexe(const Devis& d);

// Lower-cased words without accents, longer than three letters, minus a few common ones.
std::vector<std::string> motsDe(std::string_view texte);

// A text prepared once for scoring many points against it.
class TexteAnalyse {
 public:
  explicit TexteAnalyse(std::string_view texte);
  const std::string& minuscule() const { return minuscule_; }
  bool contientMot(const std::string& mot) const;

 private:
  std::string minuscule_;
  std::vector<std::string> mots_;  // sorted
};

// 0 for a `Commentaire`; otherwise the description's words found in the text, +3 per matching rule
// of the pattern table, +2 for a door text against a passage measure, +2 for a sanitary text against
// a sanitary point, +1 when something matched and the description carries a measure.
double scorerPoint(const PointListe& p, const TexteAnalyse& texte);

// The points of `liste` scoring above 0 against the quote's text, each tied to the line whose
// designation alone scores best for it (the first on equal scores, none when all score 0), sorted by
// decreasing score then number in French order, at most 35. Nothing when no line has a designation.
std::vector<PointConformite> suggererDans(const ListeConstats& liste, const Devis& d);
// The same over the annex the quote chooses (loading it on first use).
std::vector<PointConformite> suggerer(const Devis& d);

}  // namespace merovak::accessibilite
