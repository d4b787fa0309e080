#pragma once
// Rule-based remarks on the trends, in a fixed order: per work package (low margin, falling price,
// low acceptance, gap between quoted and invoiced), then global acceptance (low, then high). Pure.
#include <string>
#include <vector>

#include "app/analytics/mesures.hpp"

namespace merovak::analytics {

struct StatistiquesGlobales;
struct StatistiquesOuvrage;

enum class NiveauInsight { info, attention, critique };

struct Insight {
  NiveauInsight niveau = NiveauInsight::info;
  std::string title;
  std::string detail;
  bool operator==(const Insight&) const = default;
};

// `ouvrages` in their sorted order; within each rule the work packages keep it.
std::vector<Insight> insights(const StatistiquesGlobales& global, const std::vector<StatistiquesOuvrage>& ouvrages);

std::string_view code(NiveauInsight niveau);

}  // namespace merovak::analytics
