#pragma once
// The statement-line reader of the graph export format: one N-Triples statement per line, IRIs and
// literals only. Comment lines ("#…"), "@prefix" lines, empty lines and lines that are not statements
// are skipped; every statement gets the empty graph. Shared by restore and the full replacement.
#include <string_view>
#include <vector>

#include "app/graph/quad.hpp"

namespace merovak::graph {

std::vector<Quad> lireLignesQuads(std::string_view texte);

}  // namespace merovak::graph
