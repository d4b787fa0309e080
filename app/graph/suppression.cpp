/*
 * Turns changes to machines, tools, plans, work packages, clients and quotes into lists of graph
 * operations and hands each list to `graphCommit`. Where the list depends on what the graph holds
 * now, a read callback builds it first, and that read and the commit share one `aSonTour` call.
 * Removals are queued with what hangs from a resource ahead of the resource itself. The mark set
 * by `supprimerProjetDuGraphe` is what `synchroniserDrawingVersRdf` tests before it writes.
 */
#include "app/graph/suppression.hpp"

#include <set>

#include "app/graph/iri.hpp"
#include "app/graph/retrait.hpp"
#include "app/graph/vocabulaire.hpp"

namespace merovak::graph {

using db::Connexion;

void synchroniserEnginVersRdf(ServiceGraphe& service, const Engin& e) {
  graphCommit(service, {ReplaceResource{iriEngin(e.id), quadsEngin(e)}});
}

void synchroniserMaterielVersRdf(ServiceGraphe& service, const MaterielReutilisable& m) {
  graphCommit(service, {ReplaceResource{iriMaterielReutilisable(m.id), quadsMaterielReutilisable(m)}});
}

void synchroniserDrawingVersRdf(ServiceGraphe& service, const Plan& p) {
  if (service.estProjetSupprime(p.projet_id)) return;
  service.aSonTour([&] {
    const auto iriP = iriPlan(p.projet_id, p.id);
    // Collects the IRIs the plan still uses; a stored subject below the plan that is not in this
    // set is removed.
    std::set<std::string> gardes{iriP};
    Operations ajouts{ReplaceResource{iriP, quadsPlan(p)}};
    for (const auto& page : p.pages) {
      const auto iriPage = iriPagePlan(p.projet_id, p.id, page.index);
      gardes.insert(iriPage);
      ajouts.push_back(ReplaceResource{iriPage, quadsPagePlan(p, page)});
      for (const auto& m : page.measurements) {
        const auto iriM = iriMesure(p.projet_id, p.id, page.index, m.id);
        gardes.insert(iriM);
        ajouts.push_back(ReplaceResource{iriM, quadsMesure(p, page, m)});
      }
    }
    Operations ops = service.base().lire([&](Connexion& cx) {
      Operations retraits;
      // The trailing "/" keeps a plan whose IRI ends in "p1" from taking in the subjects of one
      // ending in "p10".
      for (const auto& s : sujetsCommencantPar(cx, iriP + "/"))
        if (!gardes.contains(s)) retraits.push_back(DeleteSubject{s});
      return retraits;
    });
    // Removals come first, then the replacements, which are moved rather than copied.
    ops.insert(ops.end(), std::make_move_iterator(ajouts.begin()), std::make_move_iterator(ajouts.end()));
    graphCommit(service, ops, OptionsCommit{p.projet_id, true, ModeProjection::incremental});
  });
}

void supprimerSujet(ServiceGraphe& service, const std::string& iri) { graphCommit(service, {DeleteSubject{iri}}); }

void supprimerOuvrageDuGraphe(ServiceGraphe& service, const std::string& id) {
  service.aSonTour([&] {
    const auto iri = iriOuvrage(id);
    auto ops = service.base().lire([&](Connexion& cx) {
      Operations ops;
      LecteurObjets objets(cx);
      // The components are found through the work package's own links, so they are looked up while
      // it is still in the graph.
      retirerComposants(objets, iri, btp::hasWorkPackageBesoin, ops);
      return ops;
    });
    ops.push_back(DeleteSubject{iri});
    graphCommit(service, ops);
  });
}

void supprimerOrganisationDuGraphe(ServiceGraphe& service, const std::string& id) {
  graphCommit(service, {DeleteSubject{iriOrganisation(id)}});
}

std::vector<std::string> supprimerProjetDuGraphe(ServiceGraphe& service, const std::string& id) {
  // Marked before anything is read, so that a later plan or quote synchronisation returns early
  // instead of writing the quote back.
  service.marquerProjetSupprime(id);
  std::vector<std::string> plans;
  service.aSonTour([&] {
    const auto iriQ = iriDevis(id);
    auto ops = service.base().lire([&](Connexion& cx) {
      Operations ops;
      LecteurObjets objets(cx);
      for (const auto& s : sujetsVers(cx, btp::belongsToQuote, iriQ)) {
        // The IRI is rebuilt from the parsed ids and compared, so only the exact IRI of a line of
        // this quote counts as one. A subject of another form still gets its own DeleteSubject
        // below.
        if (auto l = idsLigne(s); l && l->devis == id && s == iriLigne(l->devis, l->autre))
          retirerDependancesLigne(objets, l->devis, l->autre, ops);
        if (auto pl = idsPlan(s); pl && pl->devis == id && s == iriPlan(pl->devis, pl->autre)) {
          plans.push_back(pl->autre);
          // A deleted quote's plans go whole: pages and measurements too.
          for (const auto& sous : sujetsCommencantPar(cx, s + "/")) ops.push_back(DeleteSubject{sous});
        }
        ops.push_back(DeleteSubject{s});
      }
      ops.push_back(DeleteSubject{iriClientSnapshot(id)});
      std::set<std::string> lots;
      std::vector<std::string> zonesEtLots;
      for (const auto& s : sujetsCommencantPar(cx, iriQ + "/")) {
        auto z = idsZone(s);
        auto b = idsLotTravaux(s);
        if (b && b->devis == id) lots.insert(s);
        if ((z && z->devis == id) || (b && b->devis == id)) zonesEtLots.push_back(s);
      }
      // The links are looked up for all the bundles together, and their removal is queued before
      // the bundles and zones go.
      retirerLiensDesLots(cx, lots, ops);
      for (const auto& s : zonesEtLots) ops.push_back(DeleteSubject{s});
      ops.push_back(DeleteSubject{iriQ});
      return ops;
    });
    graphCommit(service, ops);
  });
  // Filled by the read callback through a reference, so it is complete only once the `aSonTour`
  // call has returned.
  return plans;
}

}  // namespace merovak::graph
