/*
 * Reads, creates and completes the single settings row, number 1, and copies it to the RDF graph.
 * The row is written first, then the graph is synchronised from it, then the pricing rules are
 * ensured.
 */
#include "app/store/parametres.hpp"

#include <nlohmann/json.hpp>
#include <utility>

#include "app/graph/commit.hpp"
#include "app/graph/synchronisation.hpp"
#include "app/store/tables.hpp"

namespace merovak::store {

namespace {
constexpr std::pair<const char*, double> kMajorationsParDefaut[] = {
    {"frais_chantier_pct_defaut", 12},
    {"frais_operation_pct_defaut", 4},
    {"frais_generaux_pct_defaut", 8},
    {"benefice_aleas_pct_defaut", 12},
};
}  // namespace

Parametres parametresParDefaut() {
  Parametres p;
  p.conditions_paiement = "30% à la signature, solde à la fin des travaux";
  p.mistral_model = "mistral-large-latest";
  return p;
}

// Falls back to the defaults without storing them, so reading never creates the row.
Parametres lireParametres(Database& db) {
  return db.lire([](Connexion& cx) { return lireLigne<Parametres>(cx, 1).value_or(parametresParDefaut()); });
}

Parametres creerParametresSiAbsents(graph::ServiceGraphe& graphe) {
  // The optional tells whether this call created the row: an existing row gives nullopt, and the
  // graph is then left alone.
  auto cree = graphe.base().ecrire([](Connexion& cx) -> std::optional<Parametres> {
    if (auto stockes = lireLigne<Parametres>(cx, 1)) return std::nullopt;
    ecrireLigne(cx, parametresParDefaut());
    return parametresParDefaut();
  });
  if (!cree) return lireParametres(graphe.base());
  graph::synchroniserParametresVersRdf(graphe, *cree);
  graph::assurerReglesChiffrageRdf(graphe);
  return *cree;
}

void assurerParametres(graph::ServiceGraphe& graphe) {
  auto& db = graphe.base();
  db.ecrire([](Connexion& cx) {
    auto doc = lireDocument(cx, Table<Parametres>::nom, 1);
    if (!doc) {
      ecrireLigne(cx, parametresParDefaut());
      return;
    }
    // Works on the stored document: only a key the row lacks is "absent".
    bool complete = false;
    for (const auto& [cle, valeur] : kMajorationsParDefaut) {
      // A null counts as absent, a stored 0 does not: a row holding only frais_generaux_pct_defaut
      // = 0 keeps it and receives 12, 4 and 12 for the other three.
      if (doc->contains(cle) && !(*doc)[cle].is_null()) continue;
      (*doc)[cle] = valeur;
      complete = true;
    }
    if (complete) ecrireDocument(cx, Table<Parametres>::nom, Table<Parametres>::index, *doc);
  });
  // Runs even when the row was already complete, which brings the graph back in line with it.
  graph::synchroniserParametresVersRdf(graphe, lireParametres(db));
  graph::assurerReglesChiffrageRdf(graphe);
}

}  // namespace merovak::store
