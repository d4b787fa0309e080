/*
 * Turns rows of the record tables into graph statements and appends them to `rdf_quads`. Each step
 * gathers its statements in memory and inserts them in one call at its end.
 */
#include "app/graph/etapes_graphe.hpp"

#include "app/graph/iri.hpp"
#include "app/graph/mapping.hpp"
#include "app/graph/stockage_quads.hpp"
#include "app/db/tables.hpp"

namespace merovak::graph {

namespace {
void ajouter(graph::Quads& q, graph::Quads&& autres) {
  q.insert(q.end(), std::make_move_iterator(autres.begin()), std::make_move_iterator(autres.end()));
}
}  // namespace

void etapeVersion3GrapheDesMateriaux(db::Connexion& cx) {
  graph::Quads q;
  for (const auto& m : db::lireTable<Materiau>(cx)) ajouter(q, graph::quadsMateriau(m));
  graph::insererQuads(cx, q);
}

void etapeVersion4GrapheDesEnregistrements(db::Connexion& cx) {
  graph::Quads q;
  for (const auto& c : db::lireTable<Client>(cx)) ajouter(q, graph::quadsClient(c));
  for (const auto& o : db::lireTable<Ouvrage>(cx)) ajouter(q, graph::quadsOuvrageCatalogue(o));
  if (auto p = db::lireLigne<Parametres>(cx, 1)) ajouter(q, graph::quadsParametres(*p));
  // Nothing gathered in `q` is written until the end, so this test sees the table as it stood
  // before the step.
  auto existe = cx.prepare("SELECT EXISTS (SELECT 1 FROM rdf_quads WHERE subject = ?)");
  for (const auto& d : db::lireTable<Devis>(cx)) {
    existe.bind(1, graph::iriDevis(d.id));
    existe.step();
    const bool dejaLa = existe.int64(0) != 0;
    // SQLite refuses new bindings on a stepped statement until it is reset.
    existe.reset();
    if (!dejaLa) ajouter(q, graph::quadsDevisComplet(d));
  }
  graph::insererQuads(cx, q);
}

}  // namespace merovak::graph
