/*
 * Builds a trie of terms with posting lists as documents are added, then answers a query by
 * expanding each of its terms into weighted indexed terms and summing scores per document.
 * `ajouter` has `inserer` turn terms into ids and writes the postings; `rechercher` cuts the query
 * the same way, takes its matches from `correspondances` and reads those postings back. The flat
 * arrays are addressed as id × number of fields + field. Averages and idf are worked out at query
 * time, so documents may be added between searches.
 */
#include "app/search/index_texte.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace merovak::search {

namespace {

constexpr double kK1 = 1.2;
constexpr double kB = 0.7;
constexpr double kDelta = 0.5;
constexpr double kPoidsPrefixe = 0.375;
constexpr double kPoidsFlou = 0.45;
constexpr int kDistanceMaxAbsolue = 6;

}  // namespace

IndexTexte::IndexTexte(std::vector<ChampIndexe> champs)
    : champs_(std::move(champs)), sommesLongueurs_(champs_.size(), 0.0) {}

std::uint32_t IndexTexte::inserer(const Terme& terme) {
  std::uint32_t n = 0;
  for (char32_t c : terme) {
    auto& enfants = noeuds_[n].enfants;
    auto it = std::find_if(enfants.begin(), enfants.end(), [c](const auto& e) { return e.first == c; });
    if (it != enfants.end()) {
      n = it->second;
      continue;
    }
    // The new node's index is the size before the append. `enfants` must not be used once
    // `noeuds_` has grown, since growth may move every node.
    const auto nouveau = static_cast<std::uint32_t>(noeuds_.size());
    noeuds_[n].enfants.emplace_back(c, nouveau);
    noeuds_.emplace_back();
    n = nouveau;
  }
  // First time a term ends on this node: it takes the next id, and the two arrays indexed by term
  // grow together. With 4 fields, term 2 owns lists 8 to 11 of `occurrences_`.
  if (noeuds_[n].terme < 0) {
    noeuds_[n].terme = static_cast<std::int32_t>(longueursTermes_.size());
    longueursTermes_.push_back(static_cast<std::uint32_t>(terme.size()));
    occurrences_.resize(occurrences_.size() + champs_.size());
  }
  return static_cast<std::uint32_t>(noeuds_[n].terme);
}

// Answers -1 as soon as a character has no child. A node found this way may be just the start of
// longer terms, so callers still check its `terme`.
std::int64_t IndexTexte::trouverNoeud(const Terme& terme) const {
  std::uint32_t n = 0;
  for (char32_t c : terme) {
    const auto& enfants = noeuds_[n].enfants;
    auto it = std::find_if(enfants.begin(), enfants.end(), [c](const auto& e) { return e.first == c; });
    if (it == enfants.end()) return -1;
    n = it->second;
  }
  return n;
}

void IndexTexte::ajouter(std::string id, const std::vector<std::string_view>& textes) {
  const auto doc = static_cast<std::uint32_t>(ids_.size());
  ids_.push_back(std::move(id));
  const std::size_t nChamps = champs_.size();
  longueursChamps_.resize(longueursChamps_.size() + nChamps, 0);
  std::vector<std::uint32_t> termes;
  for (std::size_t f = 0; f < nChamps && f < textes.size(); ++f) {
    termes.clear();
    pourChaqueTerme(textes[f], [&](const Terme& t) { termes.push_back(inserer(t)); });
    // Sorting brings equal ids together: {4, 2, 4} becomes {2, 4, 4}, giving one posting with tf
    // 1, one with tf 2, and a field length of 2.
    std::sort(termes.begin(), termes.end());
    // Runs of the same term give its frequency; postings stay sorted by document (only appended).
    std::uint32_t distincts = 0;
    for (std::size_t k = 0; k < termes.size();) {
      std::size_t fin = k;
      while (fin < termes.size() && termes[fin] == termes[k]) ++fin;
      occurrences_[termes[k] * nChamps + f].push_back({doc, static_cast<std::uint32_t>(fin - k)});
      ++distincts;
      k = fin;
    }
    longueursChamps_[doc * nChamps + f] = distincts;
    sommesLongueurs_[f] += distincts;
  }
}

// `ligne[j]` is the edit distance between the path walked so far and the first j characters of
// `q`, so `ligne[m]` is the distance to the whole query. `surPrefixe` says that path and query
// agree over their common length. For "mur" against "mer", d is 1 and L is 3, so the weight is
// 0.45 × 3 / 4 = 0.3375.
void IndexTexte::parcoursFlou(std::uint32_t noeud, std::size_t profondeur, bool surPrefixe, const Terme& q,
                              const std::vector<int>& ligne, int distanceMax, bool prefixe,
                              std::vector<Correspondance>& sortie) const {
  const std::size_t m = q.size();
  const Noeud& n = noeuds_[noeud];
  if (n.terme >= 0) {
    const int d = ligne[m];
    // Exact and prefix matches are counted by their own rule.
    const bool dejaCompte = surPrefixe && profondeur >= m && (prefixe || profondeur == m);
    if (d <= distanceMax && d > 0 && !dejaCompte) {
      const double L = longueursTermes_[static_cast<std::size_t>(n.terme)];
      sortie.push_back({static_cast<std::uint32_t>(n.terme), kPoidsFlou * L / (L + d)});
    }
  }
  // One row serves all the children: each child rewrites it in full, and the recursion below it
  // has returned before the next child does.
  std::vector<int> suivante(m + 1);
  for (const auto& [c, enfant] : n.enfants) {
    suivante[0] = ligne[0] + 1;
    int minimum = suivante[0];
    for (std::size_t j = 1; j <= m; ++j) {
      const int cout = q[j - 1] == c ? 0 : 1;
      suivante[j] = std::min({ligne[j] + 1, suivante[j - 1] + 1, ligne[j - 1] + cout});
      minimum = std::min(minimum, suivante[j]);
    }
    // A row's minimum cannot fall further down the branch, so no deeper term could come back
    // within the distance.
    if (minimum > distanceMax) continue;
    const bool surPrefixeEnfant = surPrefixe && (profondeur >= m || q[profondeur] == c);
    parcoursFlou(enfant, profondeur + 1, surPrefixeEnfant, q, suivante, distanceMax, prefixe, sortie);
  }
}

std::vector<IndexTexte::Correspondance> IndexTexte::correspondances(const Terme& q,
                                                                     const OptionsRecherche& options) const {
  std::vector<Correspondance> r;
  const std::int64_t noeud = trouverNoeud(q);
  if (noeud >= 0) {
    if (noeuds_[static_cast<std::size_t>(noeud)].terme >= 0)
      r.push_back({static_cast<std::uint32_t>(noeuds_[static_cast<std::size_t>(noeud)].terme), 1.0});
    if (options.prefixe) {
      // Every term of the subtree below the query's node, except the node itself.
      std::vector<std::uint32_t> pile;
      for (const auto& e : noeuds_[static_cast<std::size_t>(noeud)].enfants) pile.push_back(e.second);
      const double m = static_cast<double>(q.size());
      while (!pile.empty()) {
        const Noeud& n = noeuds_[pile.back()];
        pile.pop_back();
        if (n.terme >= 0) {
          const double L = longueursTermes_[static_cast<std::size_t>(n.terme)];
          // For the query "mur" and the term "murs", L is 4 and m is 3: 0.375 × 4 / 4.3, about
          // 0.349.
          r.push_back({static_cast<std::uint32_t>(n.terme), kPoidsPrefixe * L / (L + 0.3 * (L - m))});
        }
        for (const auto& e : n.enfants) pile.push_back(e.second);
      }
    }
  }
  if (options.flou > 0 && options.flou < 1) {
    // Adding 0.5 before the floor rounds to nearest: at 0.2, 2 characters give 0 and skip the
    // walk, 5 give 1, and 40 give 8, cut to 6.
    const int distanceMax = std::min(
        kDistanceMaxAbsolue, static_cast<int>(std::floor(static_cast<double>(q.size()) * options.flou + 0.5)));
    if (distanceMax > 0) {
      std::vector<int> ligne(q.size() + 1);
      // The root is the empty path, at distance j from the first j characters of the query.
      std::iota(ligne.begin(), ligne.end(), 0);
      parcoursFlou(0, 0, true, q, ligne, distanceMax, options.prefixe, r);
    }
  }
  return r;
}

std::vector<Resultat> IndexTexte::rechercher(std::string_view requete, const OptionsRecherche& options,
                                             std::size_t limite) const {
  const auto termes = decouperTermes(requete);
  const std::size_t N = ids_.size();
  if (termes.empty() || N == 0) return {};
  const std::size_t nChamps = champs_.size();

  // One slot per document; `touches` lists the documents actually hit, so the ranking leaves the
  // others out.
  std::vector<double> total(N, 0.0);
  std::vector<std::uint32_t> compte(N, 0);
  // Index of the last query term that hit the document. A term matching through several fields or
  // several indexed terms thus raises `compte` once, as `tousLesTermes` needs.
  std::vector<std::int32_t> dernier(N, -1);
  std::vector<std::uint32_t> touches;

  for (std::size_t i = 0; i < termes.size(); ++i) {
    for (const auto& c : correspondances(termes[i], options)) {
      for (std::size_t f = 0; f < nChamps; ++f) {
        const auto& liste = occurrences_[c.terme * nChamps + f];
        if (liste.empty()) continue;
        const double n = static_cast<double>(liste.size());
        // With N = 10 and n = 2 this is ln(4.4), about 1.48. It stays positive even when every
        // document holds the term.
        const double idf = std::log(1 + (static_cast<double>(N) - n + 0.5) / (n + 0.5));
        // A non-empty posting list means some document has terms in this field, so the average is
        // above 0 and can divide.
        const double moyenne = sommesLongueurs_[f] / static_cast<double>(N);
        const double facteur = c.poids * champs_[f].boost * idf;
        for (const auto& o : liste) {
          const double tf = o.tf;
          const double longueur = longueursChamps_[o.doc * nChamps + f];
          const double bm25 = kDelta + tf * (kK1 + 1) / (tf + kK1 * (1 - kB + kB * longueur / moyenne));
          // This test must come before `dernier` is set below, or the document would be missing
          // from `touches`.
          if (dernier[o.doc] < 0) touches.push_back(o.doc);
          total[o.doc] += facteur * bm25;
          if (dernier[o.doc] != static_cast<std::int32_t>(i)) {
            dernier[o.doc] = static_cast<std::int32_t>(i);
            ++compte[o.doc];
          }
        }
      }
    }
  }

  // A word repeated in the query counts each time on both sides: "mur mur" requires 2, and a
  // document with "mur" reaches 2.
  const std::uint32_t requis = options.tousLesTermes ? static_cast<std::uint32_t>(termes.size()) : 1;
  std::vector<std::uint32_t> retenus;
  for (auto d : touches)
    if (compte[d] >= requis) retenus.push_back(d);
  // A total order (equal scores by document), so the first `limite` are those of the whole sort; only
  // they are ranked among themselves.
  const auto avant = [&](std::uint32_t a, std::uint32_t b) { return total[a] != total[b] ? total[a] > total[b] : a < b; };
  if (retenus.size() > limite) {
    std::partial_sort(retenus.begin(), retenus.begin() + static_cast<std::ptrdiff_t>(limite), retenus.end(), avant);
    retenus.resize(limite);
  } else {
    std::sort(retenus.begin(), retenus.end(), avant);
  }
  std::vector<Resultat> r;
  r.reserve(retenus.size());
  for (auto d : retenus) r.push_back({ids_[d], total[d]});
  return r;
}

}  // namespace merovak::search
