#pragma once
// Building blocks shared by the writes of composite records: the removal of what a resource owns in the
// graph (component nodes with their labour and free equipment, a line's frozen work package and cost
// nodes), found in the graph rather than in the record being written.
#include <set>
#include <string>
#include <vector>

#include "app/graph/commit.hpp"
#include "app/graph/stockage_quads.hpp"

namespace merovak::graph {

// The component nodes linked from `proprietaire` through `lien`, and the resources they own; catalogue
// materials, machines and tools are never deleted.
void retirerComposants(LecteurObjets& objetsIri, const std::string& proprietaire, const std::string& lien,
                       Operations& ops);
// Recipe, frozen work package and the seven cost nodes of a quote line.
void retirerDependancesLigne(LecteurObjets& objets, const std::string& devisId, const std::string& ligneId,
                             Operations& ops);
// One `deleteWhere` per subject and link among the precedence and parallel links that touch one of `lots`.
void retirerLiensDesLots(db::Connexion& cx, const std::set<std::string>& lots, Operations& ops);
// Distinct subjects that start with `prefixe`, through the subject index.
std::vector<std::string> sujetsCommencantPar(db::Connexion& cx, const std::string& prefixe);
// Distinct subjects that point to `objet` through `predicat`.
std::vector<std::string> sujetsVers(db::Connexion& cx, const std::string& predicat, const std::string& objet);

}  // namespace merovak::graph
