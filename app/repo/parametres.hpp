#pragma once
// The company settings row (`parametres`, id 1): defaults, reading, and its completion at start-up.
#include "app/core/defauts.hpp"
#include "app/core/records.hpp"
#include "app/db/database.hpp"

namespace merovak::graph {
class ServiceGraphe;
}

namespace merovak::repo {

// The stored settings, or the defaults when none is stored; writes nothing.
Parametres lireParametres(db::Database& db);

// The stored settings; when none is stored, stores the defaults, mirrors them into the graph, seeds the
// pricing rules and returns them.
Parametres creerParametresSiAbsents(graph::ServiceGraphe& graphe);

// First step of the start-up chain (after `db::preparerSchema`): stores the defaults when no settings row
// exists, otherwise fills whichever of the four markup defaults the row lacks, in one update; then
// mirrors the row into the graph (which rewrites the row from the graph) and seeds the pricing rules.
// A failure in the graph steps leaves the row stored by the first.
void assurerParametres(graph::ServiceGraphe& graphe);

}  // namespace merovak::repo
