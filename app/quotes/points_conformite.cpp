/*
 * Keeps the list of compliance points attached to something, where a point is identified by its
 * annex and number together. Incoming points pass through pointsNormalises, which checks the annex
 * and removes duplicates, before attacherPoints merges them. Removal and verdict changes look
 * points up by the same pair and leave the list unchanged when nothing matches.
 */
#include "app/quotes/points_conformite.hpp"

#include <algorithm>
#include <set>
#include <utility>

#include "app/core/erreurs.hpp"

namespace merovak::quotes {

namespace {

bool meme(const PointConformite& p, const std::string& accat, const std::string& numero) {
  return p.accat == accat && p.numero == numero;
}

}  // namespace

std::optional<int> numeroAnnexe(std::string_view accat) {
  // The length test comes first, so reading the sixth character is in range. "ACCAT3" gives 3;
  // "ACCAT0", "ACCAT10" and "accat3" give nothing.
  if (accat.size() != 6 || accat.substr(0, 5) != "ACCAT" || accat[5] < '1' || accat[5] > '9') return std::nullopt;
  return accat[5] - '0';
}

std::vector<PointConformite> pointsNormalises(std::vector<PointConformite> points) {
  std::set<std::pair<std::string, std::string>> vus;
  std::vector<PointConformite> r;
  r.reserve(points.size());
  for (auto& p : points) {
    if (!numeroAnnexe(p.accat)) throw Erreur("Annexe de conformité inconnue : « " + p.accat + " ».");
    // The first point of a pair wins, with its own verdict. The pair is copied into the set before
    // the point is moved out.
    if (vus.emplace(p.accat, p.numero).second) r.push_back(std::move(p));
  }
  return r;
}

std::vector<PointConformite> attacherPoints(std::vector<PointConformite> attaches,
                                            const std::vector<PointConformite>& nouveaux) {
  // An unknown annex raises before anything is attached.
  for (PointConformite p : pointsNormalises(nouveaux)) {
    if (std::any_of(attaches.begin(), attaches.end(), [&](const auto& a) { return meme(a, p.accat, p.numero); }))
      continue;
    // A newly attached point starts unverified whatever verdict it arrived with; one already
    // attached was skipped above and keeps its verdict.
    p.evaluation = EvaluationConformite::a_verifier;
    attaches.push_back(std::move(p));
  }
  return attaches;
}

std::vector<PointConformite> retirerPoint(std::vector<PointConformite> attaches, const std::string& accat,
                                          const std::string& numero) {
  std::erase_if(attaches, [&](const auto& a) { return meme(a, accat, numero); });
  return attaches;
}

std::vector<PointConformite> changerVerdict(std::vector<PointConformite> attaches, const std::string& accat,
                                            const std::string& numero, EvaluationConformite evaluation) {
  for (auto& a : attaches)
    if (meme(a, accat, numero)) a.evaluation = evaluation;
  return attaches;
}

}  // namespace merovak::quotes
