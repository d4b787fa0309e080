#pragma once
// An in-memory full-text index over documents made of named text fields, ranked with BM25+
// (k1 1.2, b 0.7, δ 0.5) times a per-field boost times a match weight.
//
// A query is cut into terms like the documents (termes.hpp). Each query term matches:
//   - the same indexed term, weight 1;
//   - with `prefixe`, every longer indexed term starting with it, weight 0.375 × L / (L + 0.3 × a)
//     (L the indexed term's length, a how much longer it is);
//   - with `flou` f in (0, 1), every indexed term within Levenshtein distance d ≤ round(length × f),
//     at most 6, weight 0.45 × L / (L + d). A term found both ways counts as a prefix match.
// BM25+ per field: tf = occurrences in the field, field length = distinct terms in the field, the
// average over every document (an empty field counts 0), idf = ln(1 + (N − n + 0.5) / (n + 0.5)).
// A document's score is the plain sum over its matches; `tousLesTermes` keeps only the documents
// that every query term matched, otherwise any match suffices. Best score first; equal scores keep
// the order in which the documents were added.
//
// Vocabulary lookups walk a trie: prefix matches are one subtree, fuzzy matches a depth-first walk
// that carries one row of the edit-distance table and leaves a branch as soon as the row's minimum
// exceeds the allowed distance, so a query never scans the whole vocabulary.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/search/termes.hpp"

namespace merovak::search {

struct ChampIndexe {
  std::string nom;
  double boost = 1;
};

struct OptionsRecherche {
  double flou = 0.2;
  bool prefixe = true;
  bool tousLesTermes = false;
};

struct Resultat {
  std::string id;
  double score = 0;
};

class IndexTexte {
 public:
  explicit IndexTexte(std::vector<ChampIndexe> champs);

  // One text per field, in the order of the fields (missing texts count as empty).
  void ajouter(std::string id, const std::vector<std::string_view>& textes);

  // The `limite` best (all of them by default), best first.
  std::vector<Resultat> rechercher(std::string_view requete, const OptionsRecherche& options,
                                   std::size_t limite = static_cast<std::size_t>(-1)) const;

  std::size_t taille() const { return ids_.size(); }

 private:
  struct Occurrence {
    std::uint32_t doc;
    std::uint32_t tf;
  };
  struct Noeud {
    std::vector<std::pair<char32_t, std::uint32_t>> enfants;
    std::int32_t terme = -1;
  };
  struct Correspondance {
    std::uint32_t terme;
    double poids;
  };

  std::uint32_t inserer(const Terme& terme);
  std::int64_t trouverNoeud(const Terme& terme) const;
  std::vector<Correspondance> correspondances(const Terme& q, const OptionsRecherche& options) const;
  void parcoursFlou(std::uint32_t noeud, std::size_t profondeur, bool surPrefixe, const Terme& q,
                    const std::vector<int>& ligne, int distanceMax, bool prefixe,
                    std::vector<Correspondance>& sortie) const;

  std::vector<ChampIndexe> champs_;
  std::vector<std::string> ids_;
  std::vector<Noeud> noeuds_{Noeud{}};
  std::vector<std::uint32_t> longueursTermes_;      // by term id, in code points
  std::vector<std::vector<Occurrence>> occurrences_;  // by term id × field
  std::vector<std::uint32_t> longueursChamps_;      // by document × field: distinct terms
  std::vector<double> sommesLongueurs_;             // by field
};

}  // namespace merovak::search
