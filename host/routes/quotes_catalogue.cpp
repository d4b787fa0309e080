// Quote lines and the work-package catalogue, as commands `quotes/<op>`: the quote's lines come in
// (`devis`), the changed quote comes back as `{devis, ouvrage?, ligne?, lotCree?, message?}`. The line
// rules are the pure ones of app/quotes; the catalogue writes happen here, through the repository,
// before the lines are rebuilt on the stored record. Pricing reads the host's own catalogue.
#include "app/core/arguments.hpp"
#include "app/core/formats.hpp"
#include "app/core/identifiants.hpp"
#include "app/pricing/chaine.hpp"
#include "app/pricing/lignes.hpp"
#include "app/quotes/liens_catalogue.hpp"
#include "app/repo/depots.hpp"
#include "app/repo/parametres.hpp"
#include "host/application.hpp"
#include "host/routes/routes.hpp"

namespace merovak::host {

using nlohmann::json;
using namespace merovak::quotes;

namespace {

// The host's catalogue with the quote's effective settings.
Chiffrage chiffrageDe(db::Database& db, const Devis& devis) {
  // The tables are read again for each command, so a price saved just before is taken into
  // account. `parametresEffectifs` gets both the stored parameters and the quote's own `pricing`,
  // so the result belongs to this quote alone.
  Chiffrage c;
  c.materiaux = pricing::indexer(repo::lister<Materiau>(db));
  c.engins = pricing::indexer(repo::lister<Engin>(db));
  c.materielsReutilisables = pricing::indexer(repo::lister<MaterielReutilisable>(db));
  c.parametres = pricing::parametresEffectifs(repo::lireParametres(db), devis.pricing);
  return c;
}

// Reads the entry afresh and turns a missing one into an `Erreur`, so callers hold a full copy
// rather than an optional. The insert and attach commands call it before touching the lines and
// stop there when the package is gone.
Ouvrage ouvrageCatalogue(db::Database& db, const std::string& id) {
  auto o = repo::obtenir<Ouvrage>(db, id);
  if (!o) throw Erreur("Cet ouvrage n'existe plus dans le catalogue.");
  return *o;
}

// Linear search: the first line with this id wins and an unknown id raises. The reference points
// into `devis.lignes`, so it holds only until that vector is moved out or replaced.
const LigneDevis& ligneDe(const Devis& devis, const std::string& id) {
  for (const auto& l : devis.lignes)
    if (l.id == id) return l;
  throw Erreur("Ligne introuvable dans le devis.");
}

// Call it once the rebuilt lines are back in `devis`, since it looks the line up there. A line in
// m² gives its formatted unit price followed by "/m²".
std::string coutDirect(const Devis& devis, const std::string& id) {
  const LigneDevis& l = ligneDe(devis, id);
  return formaterMontant(l.prix_unitaire_ht) + "/" + l.unite;
}

// What each handler below unpacks first. `id` is a line id, except in `ajouterDepuisCatalogue`,
// where it names a catalogue work package.
struct Entree {
  Devis devis;
  std::string id;
  Chiffrage chiffrage;
};

Entree lire(Application& app, const json& a) {
  const Arguments args(a);
  Devis devis = args.requis<Devis>("devis");
  std::string id = args.requis<std::string>("id");
  // Computed while `devis` is still whole: the next statement moves the quote away.
  Chiffrage c = chiffrageDe(app.base(), devis);
  return {std::move(devis), std::move(id), std::move(c)};
}

// `ligne` carries only the line's id; the page finds the line itself inside `devis`.
json reponse(const Devis& devis, const std::string& ligne) { return {{"devis", devis}, {"ligne", ligne}}; }

}  // namespace

// The handlers keep a reference to `app` and run long after this function has returned, so the
// application must outlive the commands registered here.
void enregistrerRoutesLiensCatalogue(Application& app) {
  Pont& pont = app.pont();
  auto route = [&pont](const std::string& nom, Commande c) { pont.enregistrer("quotes/" + nom, std::move(c)); };

  // `id`: the work package to insert as a new line.
  route("ajouterDepuisCatalogue", [&app](const json& a) -> Reponse {
    auto [devis, id, c] = lire(app, a);
    const Ouvrage o = ouvrageCatalogue(app.base(), id);
    // Needs the whole quote, so it comes before the lines are moved out.
    const double tva = pricing::tauxTvaDevis(devis, repo::lireParametres(app.base()));
    // The rule gets its new identifiers through the callback and needs no generator of its own.
    // Its result holds the lines, the id of the added line and, when there is one, the lot it
    // created.
    auto r = quotes::ajouterDepuisCatalogue(std::move(devis.lignes), o, tva, c, [] { return nouvelIdentifiant(); });
    devis.lignes = std::move(r.lignes);
    json j = reponse(devis, r.ligne);
    if (r.lotCree) j["lotCree"] = *r.lotCree;
    j["message"] = "« " + o.nom + " » ajouté — coût direct " + coutDirect(devis, r.ligne) +
                   ". Le prix client est calculé en bas du devis.";
    return j;
  });

  // `id`: the line; `ouvrageId`: the work package applied to it.
  route("rattacherOuvrageALigne", [&app](const json& a) -> Reponse {
    auto [devis, id, c] = lire(app, a);
    const Ouvrage o = ouvrageCatalogue(app.base(), Arguments(a).requis<std::string>("ouvrageId"));
    // Nothing is stored by this command: if the rule raises, the page still has its own quote and
    // the catalogue is as before.
    devis.lignes = quotes::rattacherOuvrageALigne(std::move(devis.lignes), id, o, c);
    json j = reponse(devis, id);
    j["message"] = "« " + o.nom + " » appliqué — coût direct " + coutDirect(devis, id) + ".";
    return j;
  });

  // `id`: the line; `composants`: the recipe passed to it. Only the returned quote changes; the
  // catalogue entry is written by `mettreAJourOuvrageCatalogueDepuisLigne`.
  route("modifierRecetteLigne", [&app](const json& a) -> Reponse {
    auto [devis, id, c] = lire(app, a);
    auto composants = Arguments(a).requis<std::vector<Composant>>("composants");
    devis.lignes = quotes::modifierRecetteLigne(std::move(devis.lignes), id, std::move(composants), c);
    return reponse(devis, id);
  });

  // `id`: the line a new catalogue entry is made from. `ligneDe` raises on an unknown line before
  // the write, so a wrong id adds no entry.
  route("creerOuvrageDepuisLigneManuelle", [&app](const json& a) -> Reponse {
    auto [devis, id, c] = lire(app, a);
    const Ouvrage brouillon = ouvrageDepuisLigneManuelle(ligneDe(devis, id), repo::lireParametres(app.base()));
    // The line is linked to the record the repository returns, not to the draft, so the quote and
    // `ouvrage` in the reply both follow what was saved.
    const Ouvrage stocke = repo::enregistrer(app.graphe(), brouillon);
    devis.lignes = lierLigneAOuvrageStocke(std::move(devis.lignes), id, stocke, c);
    json j = reponse(devis, id);
    j["ouvrage"] = stocke;
    j["message"] = "« " + stocke.nom +
                   " » ajouté au catalogue et rattaché à cette ligne. Après modification de la recette, utilisez "
                   "« Mettre à jour l'ouvrage catalogue » pour synchroniser.";
    return j;
  });

  // `id`: the line whose work package is copied into a separate catalogue entry; the line is then
  // linked to that copy.
  route("dupliquerOuvragePourLigne", [&app](const json& a) -> Reponse {
    auto [devis, id, c] = lire(app, a);
    const Ouvrage stocke = repo::enregistrer(app.graphe(), ouvrageDupliqueDepuisLigne(ligneDe(devis, id)));
    devis.lignes = lierLigneAOuvrageStocke(std::move(devis.lignes), id, stocke, c);
    json j = reponse(devis, id);
    j["ouvrage"] = stocke;
    return j;
  });

  // `id`: the line to unlink. Only the lines change, so the reply has no `ouvrage` and the
  // catalogue is not written.
  route("detacherLigneCatalogue", [&app](const json& a) -> Reponse {
    auto [devis, id, c] = lire(app, a);
    devis.lignes = detacherLigneCatalogue(std::move(devis.lignes), id, c);
    return reponse(devis, id);
  });

  // A catalogue entry that has vanished changes nothing: the quote comes back as it was, without
  // `ouvrage`.
  route("mettreAJourOuvrageCatalogueDepuisLigne", [&app](const json& a) -> Reponse {
    auto [devis, id, c] = lire(app, a);
    // A reference into `devis.lignes`: its last use is the catalogue write below, before the lines
    // are moved out.
    const LigneDevis& ligne = ligneDe(devis, id);
    const auto cible = pricing::ouvrageCatalogueDeLigne(ligne);
    // Empty in two cases, a line with no catalogue link and a link whose entry is gone; both take
    // the early return.
    const auto existant = cible ? repo::obtenir<Ouvrage>(app.base(), *cible) : std::nullopt;
    if (!existant) return reponse(devis, id);
    repo::enregistrer(app.graphe(), ouvrageMisAJourDepuisLigne(ligne, *existant));
    // Read back after the write, so the line is rebuilt on the stored record. `c` stays usable
    // although it predates the write, as `chiffrageDe` loads no work packages.
    const Ouvrage relu = ouvrageCatalogue(app.base(), existant->id);
    devis.lignes = ligneSurOuvrageMisAJour(std::move(devis.lignes), id, relu, c);
    json j = reponse(devis, id);
    j["ouvrage"] = relu;
    j["message"] = "Catalogue mis à jour : « " + relu.nom + " ».";
    return j;
  });
}

}  // namespace merovak::host
