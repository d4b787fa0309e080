/*
 * Fills the graph's quads from records already stored in the tables, one function per step. Each
 * function gathers its quads in memory, then inserts them with a single call on the connection it
 * was given.
 */
#include "app/store/etapes_graphe.hpp"

#include "app/graph/iri.hpp"
#include "app/graph/mapping.hpp"
#include "app/graph/stockage_quads.hpp"
#include "app/store/tables.hpp"

namespace merovak::store {

namespace {
void ajouter(graph::Quads& q, graph::Quads&& autres) {
  q.insert(q.end(), std::make_move_iterator(autres.begin()), std::make_move_iterator(autres.end()));
}
}  // namespace

void etapeVersion3GrapheDesMateriaux(Connexion& cx) {
  graph::Quads q;
  for (const auto& m : lireTable<Materiau>(cx)) ajouter(q, graph::quadsMateriau(m));
  graph::insererQuads(cx, q);
}

void etapeVersion4GrapheDesEnregistrements(Connexion& cx) {
  graph::Quads q;
  for (const auto& c : lireTable<Client>(cx)) ajouter(q, graph::quadsClient(c));
  for (const auto& o : lireTable<Ouvrage>(cx)) ajouter(q, graph::quadsOuvrageCatalogue(o));
  if (auto p = lireLigne<Parametres>(cx, 1)) ajouter(q, graph::quadsParametres(*p));
  // Insertion waits until after the loop, so this query sees only quads that predate the step. A
  // single quad with the quote's IRI as subject skips the whole quote.
  auto existe = cx.prepare("SELECT EXISTS (SELECT 1 FROM rdf_quads WHERE subject = ?)");
  for (const auto& d : lireTable<Devis>(cx)) {
    existe.bind(1, graph::iriDevis(d.id));
    existe.step();
    const bool dejaLa = existe.int64(0) != 0;
    // SQLite refuses a new bind on a stepped statement until it is reset.
    existe.reset();
    if (!dejaLa) ajouter(q, graph::quadsDevisComplet(d));
  }
  graph::insererQuads(cx, q);
}

}  // namespace merovak::store
