#pragma once
// Breaking a price line into phases, and keeping the grouping flag true to the tree. Pure.
#include <cstdint>
#include <optional>
#include <string>

#include "app/quotes/structure.hpp"

namespace merovak::quotes {

// A price line with a work-package copy, a non-empty own recipe, typed amounts not all zero, or a unit
// price above 0.
bool ligneAContenu(const LigneDevis& ligne);

// The line's content moved into a new phase under `parentId`: same pricing sources, unit, quantity,
// prices, VAT, notes, number and category; designation trimmed, "Phase 1" when empty.
LigneDevis copierEnPhase(const LigneDevis& ligne, const std::string& parentId, std::int64_t ordre, std::string id);

// The line as a grouping line: flag set, every pricing source removed, prices 0.
LigneDevis convertirEnRegroupement(LigneDevis ligne);

// A grouping line left without any price-line child loses its flag.
Lignes nettoyerRegroupements(Lignes lignes);

struct PhaseAjoutee {
  Lignes lignes;
  std::optional<std::string> phase;  // id of the new empty phase; none when the line is no price line
};
// Adds a phase under the price line `id`: a first childless line with content hands it to a first
// phase; the line becomes a grouping line; a new empty "Phase {n}" follows (in `m3 foisonné` from the
// second phase of a line in `m3`). The new phases are left for the caller to price; renumbers.
PhaseAjoutee ajouterPhase(Lignes lignes, const std::string& id, const SourceIdentifiants& ids);

}  // namespace merovak::quotes
