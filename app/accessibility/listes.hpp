#pragma once
// The nine accessibility checklists (one per annex, `ACCAT1` … `ACCAT9`). Their texts are the JSON
// files of `data/`, compiled into the library; each annex is parsed and checked on its first use and
// then held in memory until the process ends.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/codes.hpp"
#include "app/quotes/points_conformite.hpp"

namespace merovak::accessibilite {

inline constexpr int kNombreAnnexes = 9;

// One point of a checklist, in document order.
struct PointListe {
  std::string article{};      // "Article 2" (annexes 1–5) or "2" (annexes 6–9)
  std::string numero{};       // dotted, unique within the annex, up to six levels
  std::string description{};  // the requirement or the heading
  TypePointConformite type = TypePointConformite::Article;
  std::optional<std::string> valeurs{};  // "Valeurs acceptées: OUI ; NON"
};

struct ListeConstats {
  std::string accat{};  // "ACCAT1"
  std::string sheet{};  // "liste-constats-Annexe1"
  std::vector<PointListe> points{};
};

void to_json(nlohmann::json& j, const PointListe& p);
// `{accat, sheet, count, points}`, `count` being the number of points.
void to_json(nlohmann::json& j, const ListeConstats& l);

// Parses and checks one checklist file: `accat` and `sheet` as expected for the annex, `count`
// equal to the number of points, numbers well formed and unique, types `Article` or `Commentaire`.
// Raises `Erreur` naming the file and the fault.
ListeConstats lireListe(std::string_view texteJson, std::string_view accatAttendu);

// The checklist of an annex, loaded on first use. Raises `Erreur` for an unknown annex or a
// checklist that does not load (the failure is not kept: the next call tries again).
const ListeConstats& listeConstats(std::string_view accat);

}  // namespace merovak::accessibilite
