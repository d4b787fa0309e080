#include "app/store/parametres.hpp"

#include <nlohmann/json.hpp>
#include <utility>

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

Parametres lireParametres(Database& db) {
  return db.lire([](Connexion& cx) { return lireLigne<Parametres>(cx, 1).value_or(parametresParDefaut()); });
}

Parametres creerParametresSiAbsents(Database& db) {
  return db.ecrire([](Connexion& cx) {
    if (auto stockes = lireLigne<Parametres>(cx, 1)) return *stockes;
    Parametres p = parametresParDefaut();
    ecrireLigne(cx, p);
    // Next, with the graph: synchroniserParametresVersRdf(p), then assurerReglesChiffrageRdf().
    return p;
  });
}

void assurerParametres(Database& db) {
  db.ecrire([](Connexion& cx) {
    auto doc = lireDocument(cx, Table<Parametres>::nom, 1);
    if (!doc) {
      ecrireLigne(cx, parametresParDefaut());
      return;
    }
    // Works on the stored document: only a key the row lacks is "absent".
    bool complete = false;
    for (const auto& [cle, valeur] : kMajorationsParDefaut) {
      if (doc->contains(cle) && !(*doc)[cle].is_null()) continue;
      (*doc)[cle] = valeur;
      complete = true;
    }
    if (complete) ecrireDocument(cx, Table<Parametres>::nom, Table<Parametres>::index, *doc);
  });
  // Next, with the graph: synchroniserParametresVersRdf(lireParametres(db)), which also rewrites the row
  // from the graph, then assurerReglesChiffrageRdf(). A failure there leaves the row stored above.
}

}  // namespace merovak::store
