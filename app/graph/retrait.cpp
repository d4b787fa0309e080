/*
 * Queues the deletions needed when a composite record is rewritten or removed. The functions look
 * up in the graph what an owner now links to and append operations to `ops`; they delete nothing
 * themselves, so the caller must apply the list. Two lookups at the end find subjects by prefix or
 * by the object they point to.
 */
#include "app/graph/retrait.hpp"

#include <utility>

#include "app/graph/iri.hpp"
#include "app/graph/vocabulaire.hpp"

namespace merovak::graph {

namespace {

bool estArticleCatalogue(const std::string& iri) {
  return idMateriau(iri) || idEngin(iri) || idMaterielReutilisable(iri);
}

}  // namespace

void retirerComposants(LecteurObjets& objetsIri, const std::string& proprietaire, const std::string& lien,
                       Operations& ops) {
  for (const auto& composant : objetsIri(proprietaire, lien)) {
    // A component's labour or free equipment belongs to it and goes with it; a catalogue item can
    // be shared by other records and must stay.
    for (const auto& ressource : objetsIri(composant, btp::concerneRessource))
      if (!estArticleCatalogue(ressource)) ops.push_back(DeleteSubject{ressource});
    ops.push_back(DeleteSubject{composant});
  }
}

void retirerDependancesLigne(LecteurObjets& objets, const std::string& devisId, const std::string& ligneId,
                             Operations& ops) {
  retirerComposants(objets, iriLigne(devisId, ligneId), btp::hasBesoin, ops);
  const auto snapshot = iriSnapshotOuvrage(devisId, ligneId);
  retirerComposants(objets, snapshot, btp::hasWorkPackageBesoin, ops);
  ops.push_back(DeleteSubject{snapshot});
  for (auto kind : kTypesNoeudCout) {
    ops.push_back(DeleteSubject{iriNoeudCout(devisId, ligneId, kind)});
    // The unencoded form is deleted too when it differs; when the ids need no encoding both IRIs
    // are equal and one deletion is enough.
    if (const auto ancien = iriNoeudCoutNonEncode(devisId, ligneId, kind); ancien != iriNoeudCout(devisId, ligneId, kind))
      ops.push_back(DeleteSubject{ancien});
  }
}

void retirerLiensDesLots(db::Connexion& cx, const std::set<std::string>& lots, Operations& ops) {
  std::set<std::pair<std::string, std::string>> liens;
  for (const auto* p : {&btp::bundlePrecedes, &btp::bundleParallelWith}) {
    auto st = cx.prepare("SELECT subject, object FROM rdf_quads WHERE predicate = ?");
    st.bind(1, *p);
    while (st.step())
      if (lots.contains(st.text(0)) || lots.contains(st.text(1))) liens.emplace(st.text(0), *p);
  }
  // The set leaves one operation per subject and link, even with several targets. No object is
  // named, so the subject's links to bundles outside `lots` go as well.
  for (const auto& [s, p] : liens) ops.push_back(DeleteWhere{s, p});
}

std::vector<std::string> sujetsCommencantPar(db::Connexion& cx, const std::string& prefixe) {
  auto st = cx.prepare("SELECT DISTINCT subject FROM rdf_quads WHERE subject >= ? AND subject < ?");
  st.bind(1, prefixe).bind(2, bornePrefixe(prefixe));
  std::vector<std::string> sujets;
  while (st.step()) sujets.push_back(st.text(0));
  return sujets;
}

std::vector<std::string> sujetsVers(db::Connexion& cx, const std::string& predicat, const std::string& objet) {
  auto st = cx.prepare("SELECT DISTINCT subject FROM rdf_quads WHERE predicate = ? AND object = ?");
  st.bind(1, predicat).bind(2, objet);
  std::vector<std::string> sujets;
  while (st.step()) sujets.push_back(st.text(0));
  return sujets;
}

}  // namespace merovak::graph
