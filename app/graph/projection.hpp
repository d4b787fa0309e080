#pragma once
// The record tables as a projection of the graph: the incremental refresh after a commit and the full
// rebuild. Both run on a connection, inside the caller's transaction.
#include <string>
#include <vector>

#include "app/graph/commit.hpp"
#include "app/graph/index_quads.hpp"
#include "app/graph/stockage_quads.hpp"

namespace merovak::graph {

// The eight record tables the projection writes.
const std::vector<std::string>& tablesProjetees();

struct ResultatProjection {
  Avertissements avertissements;
  ModeProjection mode = ModeProjection::incremental;
  std::vector<std::string> tables;  // rewritten tables
};

// Above this many statements in one commit the full rebuild replaces the incremental refresh.
inline constexpr std::size_t kSeuilReconstructionComplete = 25000;

// `memoire`: subjects whose statements as they now stand are already in memory (the commit's); spent
// after.
ResultatProjection appliquerIncrementaleDepuisOps(db::Connexion& cx, const Operations& operations,
                                                  MemoireSujets* memoire = nullptr);

struct ComptesReconstruction {
  std::size_t clients = 0;
  std::size_t materiaux = 0;
  std::size_t ouvrages = 0;
  std::size_t devis = 0;
  Avertissements avertissements;
};
ComptesReconstruction reconstruireToutDansTransaction(db::Connexion& cx);
// The same from the statements the table now holds, already in memory in table order.
ComptesReconstruction reconstruireToutDepuisIndex(db::Connexion& cx, const IndexQuads& idx);

// The full rebuild as a write of its own, in its turn among commits.
ComptesReconstruction reconstruireToutDepuisRdfQuads(ServiceGraphe& service);

}  // namespace merovak::graph
