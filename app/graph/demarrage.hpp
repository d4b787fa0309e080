#pragma once
// Full replacement of the graph, and the one-time repairs of the start-up chain (after
// `assurerParametres`, in this order).
#include <functional>
#include <string_view>

#include "app/graph/projection.hpp"

namespace merovak::graph {

struct ResultatRemplacement {
  std::size_t triplets = 0;
  ComptesReconstruction comptes;
  Quads quads;  // the statements now stored, in table order
};

// Replaces every statement by those of a graph export text, logs "graph_replace_rebuild" and rebuilds
// the tables, in one transaction; `aussi` runs last inside that transaction (a restore writes its plan
// files there). Raises `Erreur` "Aucun triplet RDF reconnu dans le fichier." or `GraphValidationError`;
// then nothing has changed.
ResultatRemplacement remplacerGrapheComplet(ServiceGraphe& service, std::string_view texte,
                                            const std::function<void(db::Connexion&)>& aussi = {});
// Its two halves: the text's statements, checked (the same refusals; the store is not read), then the
// replacement by them. `lues`: the stored statements as the caller read them (`lireToutesLignes`),
// used unless the table changed since.
Quads lireGrapheComplet(std::string_view texte);
ResultatRemplacement remplacerGrapheComplet(ServiceGraphe& service, Quads quads,
                                            const std::function<void(db::Connexion&)>& aussi = {},
                                            std::vector<LigneQuad> lues = {});

// While the phase 5 flag is set: rewrites the graph from the tables (settings, clients, materials,
// work packages, quotes; one commit each) and then clears the flag. On failure writes the console
// error, keeps the flag and raises.
void runPhase5MigrationIfNeeded(ServiceGraphe& service);

// Once: deletes the materials of the former "Point P Normandie" catalogue (one commit each) and its
// obsolete markers.
void purgePointPResiduelSiBesoin(ServiceGraphe& service);

// Rebuilds every table when the graph has statements but `projets`, `clients`, `materiaux` and
// `ouvrages` are all empty; answers whether it did.
bool reconcileProjectionsIfNeeded(ServiceGraphe& service);

}  // namespace merovak::graph
