#pragma once
// Ordering many statements by subject, fast.
//
// A subject's statements mostly lie together in table order (a resource is written whole). Runs of
// one subject are sorted as wholes and only then each subject's statements among themselves: far
// fewer comparisons of long IRIs that differ only at their end than sorting every statement.
#include <algorithm>
#include <cstddef>
#include <vector>

#include "app/graph/quad.hpp"

namespace merovak::graph {

// Positions 0..n-1 of the statements `quad(i)`, ordered by subject (byte order); the statements of one
// subject ordered by `avant`, which is only asked within a subject. Stable: equal statements keep their
// order when `avant` is applied with a stable sort (`stable`), as do runs of one subject.
template <class F, class Avant>
std::vector<std::size_t> ordreParSujet(std::size_t n, F quad, Avant avant, bool stable) {
  struct Suite {
    std::size_t debut, fin;
  };
  std::vector<Suite> suites;
  for (std::size_t i = 0; i < n; ++i) {
    if (i == 0 || quad(i).subject != quad(i - 1).subject)
      suites.push_back({i, i + 1});
    else
      suites.back().fin = i + 1;
  }
  std::stable_sort(suites.begin(), suites.end(),
                   [&](const Suite& a, const Suite& b) { return quad(a.debut).subject < quad(b.debut).subject; });
  std::vector<std::size_t> ordre;
  ordre.reserve(n);
  auto parAvant = [&](std::size_t a, std::size_t b) { return avant(quad(a), quad(b)); };
  for (std::size_t s = 0; s < suites.size();) {
    const auto debut = ordre.size();
    std::size_t t = s;
    do {
      for (auto i = suites[t].debut; i < suites[t].fin; ++i) ordre.push_back(i);
      ++t;
    } while (t < suites.size() && quad(suites[t].debut).subject == quad(suites[s].debut).subject);
    const auto premier = ordre.begin() + static_cast<std::ptrdiff_t>(debut);
    if (!std::is_sorted(premier, ordre.end(), parAvant)) {
      if (stable)
        std::stable_sort(premier, ordre.end(), parAvant);
      else
        std::sort(premier, ordre.end(), parAvant);
    }
    s = t;
  }
  return ordre;
}

}  // namespace merovak::graph
