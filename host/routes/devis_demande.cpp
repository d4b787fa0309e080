/*
 * Picks the quote, materials and settings a command works on. What the call sends comes first;
 * otherwise the host supplies its own, from the editing sessions, the store or the catalogue
 * snapshot.
 */
#include "host/routes/devis_demande.hpp"

#include "app/core/erreurs.hpp"
#include "app/repo/depots.hpp"

namespace merovak::host {

Devis devisDemande(Application& app, const Arguments& a) {
  if (a.present("devis")) return a.requis<Devis>("devis");
  const auto id = a.requis<std::string>("projetId");
  // The open copy is tried before the store, which may lag behind the editor's changes.
  if (auto ouvert = app.sessions().devisOuvert(id)) return std::move(*ouvert);
  if (auto stocke = repo::obtenir<Devis>(app.base(), id)) return std::move(*stocke);
  throw Erreur("Devis introuvable.");
}

std::shared_ptr<const pricing::IndexMateriaux> materiauxDemandes(Application& app, const Arguments& a) {
  if (a.present("materiaux"))
    return std::make_shared<const pricing::IndexMateriaux>(pricing::indexer(a.requis<std::vector<Materiau>>("materiaux")));
  auto catalogue = app.catalogue().lire(app.base());
  // Points at the snapshot's materials while sharing ownership of the whole snapshot, which
  // therefore lives as long as the returned pointer.
  return {catalogue, &catalogue->materiaux};
}

Parametres parametresDemandes(Application& app, const Arguments& a) {
  if (a.present("parametres")) return a.requis<Parametres>("parametres");
  return app.catalogue().lire(app.base())->parametres;
}

}  // namespace merovak::host
