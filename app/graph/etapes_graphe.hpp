#pragma once
// Upgrade steps that write the graph form of records already stored in an older file. They run inside
// the upgrade transaction and need the record-to-graph mapping, which the graph subsystem provides.
#include "app/db/schema.hpp"

namespace merovak::graph {

// Version 3: appends the statements of every material to `rdf_quads`, all at once, without change-log
// entry or validation.
void etapeVersion3GrapheDesMateriaux(db::Connexion& cx);

// Version 4: appends the statements of every client, every work package with its components, the
// settings row if any, and every quote (with its lines) whose own IRI has no statement yet.
void etapeVersion4GrapheDesEnregistrements(db::Connexion& cx);

// Both steps, for `db::preparerSchema`.
inline db::EtapesGraphe etapesMonteeGraphe() {
  return {etapeVersion3GrapheDesMateriaux, etapeVersion4GrapheDesEnregistrements};
}

}  // namespace merovak::graph
