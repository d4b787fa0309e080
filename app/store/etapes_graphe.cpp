#include "app/store/etapes_graphe.hpp"

namespace merovak::store {

// Until the record-to-graph mapping lands these write nothing; the version 6 flag makes the start-up
// resynchronisation rebuild the graph from the tables in any case.
void etapeVersion3GrapheDesMateriaux(Connexion&) {}

void etapeVersion4GrapheDesEnregistrements(Connexion&) {}

}  // namespace merovak::store
