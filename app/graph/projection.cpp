/*
 * Keeps the record tables in step with the graph. A commit's operations are sorted into ids to
 * refresh or delete; the statements those records need are loaded into an index, and each row is
 * read again from it and written, or deleted when the reader finds nothing. A commit with too many
 * statements, or with an unrecognised IRI under the base, goes to the full rebuild, which rewrites
 * the tables from all statements. The graph must already hold the commit's changes, since rows are
 * built from it and not from the operations.
 */
#include "app/graph/projection.hpp"

#include <map>
#include <set>
#include <string_view>
#include <unordered_set>

#include "app/graph/iri.hpp"
#include "app/graph/stockage_quads.hpp"
#include "app/graph/vocabulaire.hpp"
#include "app/core/defauts.hpp"
#include "app/db/tables.hpp"

namespace merovak::graph {

namespace {

using db::Connexion;
using db::Table;

// Records to delete and to refresh, per kind, from the resources a commit touched.
struct Cibles {
  bool parametres = false;
  bool inconnu = false;
  struct Ensemble {
    std::set<std::string> rafraichir, supprimer;
    // The same id can land in both sets; the row is then deleted, because the deletions drop it
    // from the refresh set first.
    void marquer(const std::string& id, bool supprime) { (supprime ? supprimer : rafraichir).insert(id); }
  };
  Ensemble devis, clients, materiaux, engins, outils, ouvrages, factures;
  std::map<std::string, std::string> plansRafraichir, plansSupprimer;  // plan id -> quote id
  std::set<std::string> ressourcesCatalogue;                           // touched catalogue item IRIs

  // `sujet`: the resource itself is written or deleted (not merely pointed to).
  void classer(const std::string& iri, bool supprime, bool sujet = true) {
    // An IRI outside the base names no record here; returning early keeps it from setting
    // `inconnu` and forcing a full rebuild.
    if (!iri.starts_with(kBase)) return;
    if (estIriParametres(iri)) {
      parametres = true;
    } else if (auto l = idsLigne(iri)) {
      // A line has no row of its own: writing or deleting it means rereading its quote, so
      // `supprime` is ignored here and for zones, bundles and client snapshots.
      devis.rafraichir.insert(l->devis);
    } else if (auto z = idsZone(iri)) {
      devis.rafraichir.insert(z->devis);
    } else if (auto b = idsLotTravaux(iri)) {
      devis.rafraichir.insert(b->devis);
    } else if (auto s = idDevisDuClientSnapshot(iri)) {
      devis.rafraichir.insert(*s);
    } else if (auto m = idsMesure(iri)) {
      plansRafraichir.emplace(m->plan, m->devis);
    } else if (auto pg = idsPagePlan(iri)) {
      plansRafraichir.emplace(pg->plan, pg->devis);
    } else if (auto p = idsPlan(iri)) {
      (supprime ? plansSupprimer : plansRafraichir).emplace(p->autre, p->devis);
    } else if (auto f = idFacture(iri)) {
      if (!sujet) return;
      factures.marquer(*f, supprime);
    } else if (auto d = idDevis(iri)) {
      // No `sujet` test: a statement that merely points to a quote, such as a line's link, can
      // change what the quote's row holds.
      devis.marquer(*d, supprime);
    } else if (auto id = idMateriau(iri)) {
      // A catalogue record merely pointed to has not changed: its row stays as it is.
      if (!sujet) return;
      materiaux.marquer(*id, supprime);
      ressourcesCatalogue.insert(iri);
    } else if (auto id = idEngin(iri)) {
      if (!sujet) return;
      engins.marquer(*id, supprime);
      ressourcesCatalogue.insert(iri);
    } else if (auto id = idMaterielReutilisable(iri)) {
      if (!sujet) return;
      outils.marquer(*id, supprime);
      ressourcesCatalogue.insert(iri);
    } else if (auto id = idOrganisation(iri)) {
      if (!sujet) return;
      clients.marquer(*id, supprime);
    } else if (auto w = idOuvrage(iri)) {
      if (!sujet && w->racine) return;
      // Deleting a node below a work package refreshes the package; only deleting its root deletes
      // the row.
      ouvrages.marquer(w->id, supprime && w->racine);
    } else {
      inconnu = true;
    }
  }

  // A quote's statements name the same few thousand IRIs many times over: each is classed once.
  void toucherQuads(const Quads& quads) {
    const std::string* dernier = nullptr;
    for (const auto& q : quads) {
      // Comparing with the previous subject saves a hash lookup within a run. An IRI met first as
      // an object is classed again if it later appears as a subject, because `sujet` changes the
      // outcome.
      if ((!dernier || q.subject != *dernier) && sujetsVus.insert(q.subject).second) classer(q.subject, false);
      dernier = &q.subject;
      if (q.objectTerm == TermeObjet::iri && !sujetsVus.contains(q.object) && objetsVus.insert(q.object).second)
        classer(q.object, false, false);
    }
  }
  // The operations must outlive this object and keep their strings unmoved.
  std::unordered_set<std::string_view> sujetsVus, objetsVus;  // views into the operations

  bool vide() const {
    auto v = [](const Ensemble& e) { return e.rafraichir.empty() && e.supprimer.empty(); };
    return !parametres && v(devis) && v(clients) && v(materiaux) && v(engins) && v(outils) && v(ouvrages) && v(factures) &&
           plansRafraichir.empty() && plansSupprimer.empty();
  }
};

std::size_t nombreQuads(const Operations& operations) {
  std::size_t n = 0;
  for (const auto& op : operations) {
    if (auto* r = std::get_if<ReplaceResource>(&op)) n += r->quads.size();
    if (auto* a = std::get_if<AddQuads>(&op)) n += a->quads.size();
  }
  return n;
}

// Falls back from the graph's settings to the stored row 1, then to the defaults, so there is
// always a row to write.
Parametres parametresAStocker(Connexion& cx, const std::optional<Parametres>& lus) {
  if (lus) return *lus;
  return db::lireLigne<Parametres>(cx, 1).value_or(parametresParDefaut());
}

// Deletes the rows of `supprimer`, then reads and writes (or deletes) each of `rafraichir`.
template <class T, class Lire>
bool rafraichir(Connexion& cx, Cibles::Ensemble& e, Lire&& lire) {
  for (const auto& id : e.supprimer) {
    e.rafraichir.erase(id);
    db::supprimerLigne<T>(cx, id);
  }
  for (const auto& id : e.rafraichir) {
    // A reader that returns nothing means the graph no longer holds the record, so a row left over
    // from before is removed.
    if (auto r = lire(id))
      db::ecrireLigne(cx, *r);
    else
      db::supprimerLigne<T>(cx, id);
  }
  return !e.supprimer.empty() || !e.rafraichir.empty();
}

ResultatProjection complete(Connexion& cx) {
  auto comptes = reconstruireToutDansTransaction(cx);
  return {std::move(comptes.avertissements), ModeProjection::full, tablesProjetees()};
}

}  // namespace

const std::vector<std::string>& tablesProjetees() {
  static const std::vector<std::string> kTables{
      "clients",  "materiaux", "engins",     "materiels_reutilisables",
      "ouvrages", "projets",   "parametres", "drawing_documents", "factures"};
  return kTables;
}

ResultatProjection appliquerIncrementaleDepuisOps(Connexion& cx, const Operations& operations,
                                                  MemoireSujets* memoire) {
  // The test is strict: 25000 statements still take the incremental path, 25001 the full rebuild.
  if (nombreQuads(operations) > kSeuilReconstructionComplete) return complete(cx);
  Cibles c;
  for (const auto& op : operations) {
    if (auto* r = std::get_if<ReplaceResource>(&op)) {
      // Classed apart from its statements, so that a replacement with an empty list still
      // refreshes the record.
      c.classer(r->subject, false);
      c.toucherQuads(r->quads);
    } else if (auto* a = std::get_if<AddQuads>(&op)) {
      c.toucherQuads(a->quads);
    } else if (auto* d = std::get_if<DeleteSubject>(&op)) {
      c.classer(d->subject, true);
    } else if (auto* w = std::get_if<DeleteWhere>(&op)) {
      // Only some of the subject's statements go, so this is a refresh: the reader decides whether
      // a record remains.
      c.classer(w->subject, false);
    }
  }
  if (c.inconnu) return complete(cx);

  SelectionQuads sel(cx, memoire);
  // Records whose components name a touched catalogue item show its current name: refresh them too.
  for (const auto& iri : c.ressourcesCatalogue)
    for (const auto& composant : sel.sujetsVers(btp::concerneRessource, iri)) c.classer(composant, false);
  // Tested after the loop above, which can add quotes and work packages. The empty result names no
  // table and keeps the incremental mode.
  if (c.vide()) return {};

  // Only the statements the readers need, through the subject and predicate+object indexes.
  for (const auto& id : c.devis.rafraichir) {
    const auto iri = iriDevis(id);
    sel.sujet(iri);
    // The slash matters: without it the prefix for a quote `1` would also take in quote `12`.
    sel.prefixe(iri + "/");
    sel.prefixe(prefixeLignesDevis(id));
    // Lines linked to the quote but not loaded by the prefixes above are fetched one by one with
    // their nested resources.
    for (const auto& ligne : sel.sujetsVers(btp::belongsToQuote, iri))
      if (!sel.aSujet(ligne)) {
        sel.sujet(ligne);
        sel.prefixe(ligne + "/");
      }
  }
  for (const auto& id : c.ouvrages.rafraichir) {
    sel.sujet(iriOuvrage(id));
    sel.prefixe(iriOuvrage(id) + "/");
  }
  for (const auto& id : c.clients.rafraichir) sel.sujet(iriOrganisation(id));
  for (const auto& id : c.materiaux.rafraichir) sel.sujet(iriMateriau(id));
  for (const auto& id : c.engins.rafraichir) sel.sujet(iriEngin(id));
  for (const auto& id : c.outils.rafraichir) sel.sujet(iriMaterielReutilisable(id));
  for (const auto& id : c.factures.rafraichir) sel.sujet(iriFacture(id));
  for (const auto& [plan, devis] : c.plansRafraichir) {
    sel.sujet(iriPlan(devis, plan));
    sel.prefixe(iriPlan(devis, plan) + "/");
  }
  // Quotes read their lines' decompositions under the company settings.
  if (c.parametres || !c.devis.rafraichir.empty()) sel.sujet(iriParametres());
  for (const auto& ressource : sel.objetsDe(btp::concerneRessource))
    if (!sel.aSujet(ressource)) sel.sujet(ressource);
  // The selection is consumed here: every statement a reader needs must have been loaded before
  // this point, since a missing one looks the same as one deleted from the graph.
  const IndexQuads idx(std::move(sel).resultat());

  ResultatProjection res;
  auto table = [&](bool change, std::string_view nom) {
    if (change) res.tables.emplace_back(nom);
  };
  table(rafraichir<Devis>(
            cx, c.devis,
            [&](const std::string& id) { return lireDevis(idx, iriDevis(id), res.avertissements); }),
        Table<Devis>::nom);
  table(rafraichir<Client>(cx, c.clients,
                           [&](const std::string& id) { return lireClient(idx, iriOrganisation(id)); }),
        Table<Client>::nom);
  table(rafraichir<Materiau>(cx, c.materiaux,
                             [&](const std::string& id) { return lireMateriau(idx, iriMateriau(id)); }),
        Table<Materiau>::nom);
  table(rafraichir<Engin>(cx, c.engins, [&](const std::string& id) { return lireEngin(idx, iriEngin(id)); }),
        Table<Engin>::nom);
  table(rafraichir<MaterielReutilisable>(cx, c.outils,
                                         [&](const std::string& id) {
                                           return lireMaterielReutilisable(idx, iriMaterielReutilisable(id));
                                         }),
        Table<MaterielReutilisable>::nom);
  table(rafraichir<Ouvrage>(cx, c.ouvrages,
                            [&](const std::string& id) { return lireOuvrage(idx, iriOuvrage(id)); }),
        Table<Ouvrage>::nom);
  table(rafraichir<Facture>(cx, c.factures,
                            [&](const std::string& id) { return lireFacture(idx, iriFacture(id)); }),
        Table<Facture>::nom);
  bool plans = false;
  for (const auto& [plan, _] : c.plansSupprimer) {
    c.plansRafraichir.erase(plan);
    db::supprimerLigne<Plan>(cx, plan);
    plans = true;
  }
  for (const auto& [plan, devis] : c.plansRafraichir) {
    plans = true;
    // A plan may be marked through one of its pages or measures alone; without its own type
    // statement it counts as gone and its row is deleted.
    auto lu = idx.aType(iriPlan(devis, plan), btp::DrawingDocument) ? lirePlan(idx, iriPlan(devis, plan))
                                                                    : std::nullopt;
    if (lu)
      db::ecrireLigne(cx, *lu);
    else
      db::supprimerLigne<Plan>(cx, plan);
  }
  table(plans, Table<Plan>::nom);
  if (c.parametres) {
    // Settings are overwritten, never deleted: when the graph no longer holds any, the stored row
    // is simply written back.
    db::ecrireLigne(cx, parametresAStocker(cx, lireParametresGraphe(idx)));
    res.tables.emplace_back(Table<Parametres>::nom);
  }
  return res;
}

ComptesReconstruction reconstruireToutDansTransaction(Connexion& cx) {
  return reconstruireToutDepuisIndex(cx, IndexQuads(lireToutesQuads(cx)));
}

ComptesReconstruction reconstruireToutDepuisIndex(Connexion& cx, const IndexQuads& idx) {
  Extraction e = extraireDepuisQuads(idx);
  const Parametres parametres = parametresAStocker(cx, e.parametres);
  // The settings table is left out, as its row is overwritten below; the other tables must be
  // emptied so that rows of vanished records do not survive.
  for (const auto& t : tablesProjetees())
    if (t != Table<Parametres>::nom) cx.exec("DELETE FROM " + t);
  db::ecrireLignes(cx, e.clients);
  db::ecrireLignes(cx, e.materiaux);
  db::ecrireLignes(cx, e.engins);
  db::ecrireLignes(cx, e.materielsReutilisables);
  db::ecrireLignes(cx, e.ouvrages);
  db::ecrireLignes(cx, e.devis);
  db::ecrireLignes(cx, e.plans);
  db::ecrireLignes(cx, e.factures);
  db::ecrireLigne(cx, parametres);
  return {e.clients.size(), e.materiaux.size(), e.ouvrages.size(), e.devis.size(),
          std::move(e.avertissements)};
}

ComptesReconstruction reconstruireToutDepuisRdfQuads(ServiceGraphe& service) {
  auto res = service.aSonTour([&] { return service.base().ecrire(reconstruireToutDansTransaction); });
  // Signalled once the write has returned, so an exception from it leaves the tables unannounced.
  service.signalerTables(tablesProjetees());
  return res;
}

}  // namespace merovak::graph
