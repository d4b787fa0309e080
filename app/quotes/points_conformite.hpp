#pragma once
// The conformity points attached to a quote, as the host keeps them: a point is identified by its
// annex and its number (the same number in two annexes is two points), its annex is one of ACCAT1 …
// ACCAT9, and a point attached without a verdict is "à vérifier". Pure: points in, points out.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/records.hpp"

namespace merovak::quotes {

// The annex number of "ACCAT1" … "ACCAT9", or nothing.
std::optional<int> numeroAnnexe(std::string_view accat);

// The list with one point per (annex, number), the first kept. Raises `Erreur` naming an unknown annex.
std::vector<PointConformite> pointsNormalises(std::vector<PointConformite> points);

// `nouveaux` not attached yet added at the end, each "à vérifier"; the verdicts already given stay.
std::vector<PointConformite> attacherPoints(std::vector<PointConformite> attaches,
                                            const std::vector<PointConformite>& nouveaux);
// Without the point (annex, number); the same number in another annex stays.
std::vector<PointConformite> retirerPoint(std::vector<PointConformite> attaches, const std::string& accat,
                                          const std::string& numero);
// The verdict of the point (annex, number) changed; nothing when it is not attached.
std::vector<PointConformite> changerVerdict(std::vector<PointConformite> attaches, const std::string& accat,
                                            const std::string& numero, EvaluationConformite evaluation);

}  // namespace merovak::quotes
