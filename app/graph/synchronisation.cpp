/*
 * Builds the operations that rewrite settings, clients, materials, work packages and quotes, and
 * seeds the pricing rules. A record held in one resource needs a single ReplaceResource. Work
 * packages and quotes also own other subjects, so their present dependents are looked up and
 * queued for removal ahead of the new ones. For a work package, the lookup and the commit share
 * one `aSonTour` call; for a quote, `graphCommit` receives a callback that builds the list from
 * the connection and the MemoireSujets passed to it.
 */
#include "app/graph/synchronisation.hpp"

#include <set>
#include <utility>

#include "app/graph/iri.hpp"
#include "app/graph/retrait.hpp"
#include "app/graph/stockage_quads.hpp"
#include "app/graph/vocabulaire.hpp"

namespace merovak::graph {

namespace {

using db::Connexion;

void commitSimple(ServiceGraphe& service, Operations ops) { graphCommit(service, ops); }

}  // namespace

void synchroniserParametresVersRdf(ServiceGraphe& service, const Parametres& p) {
  commitSimple(service, {ReplaceResource{iriParametres(), quadsParametres(p)}});
}

void synchroniserClientVersRdf(ServiceGraphe& service, const Client& c) {
  commitSimple(service, {ReplaceResource{iriOrganisation(c.id), quadsClient(c)}});
}

void synchroniserMateriauVersRdf(ServiceGraphe& service, const Materiau& m) {
  commitSimple(service, {ReplaceResource{iriMateriau(m.id), quadsMateriau(m)}});
}

Operations graphOpsEcritureOuvrageCatalogue(Connexion& cx, const Ouvrage& o) {
  Operations ops;
  const auto iri = iriOuvrage(o.id);
  LecteurObjets objets(cx);
  // Reads the components linked at this moment, so it has to run before the replacement is
  // committed: afterwards the old links could no longer lead to them.
  retirerComposants(objets, iri, btp::hasWorkPackageBesoin, ops);
  ops.push_back(ReplaceResource{iri, quadsOuvrage(iri, o)});
  // An empty recipe adds no operation; the old components are still removed above.
  if (!o.composants.empty()) ops.push_back(AddQuads{quadsComposants(contexteOuvrage(o.id), o.composants)});
  return ops;
}

void synchroniserOuvrageVersRdf(ServiceGraphe& service, const Ouvrage& o) {
  service.aSonTour([&] {
    auto ops = service.base().lire([&](Connexion& cx) { return graphOpsEcritureOuvrageCatalogue(cx, o); });
    graphCommit(service, ops);
  });
}

void synchroniserProjetVersRdf(ServiceGraphe& service, const Devis& d) {
  if (service.estProjetSupprime(d.id)) return;
  // The operations are built in the commit's transaction, from the quote's statements it reads whole
  // first: what the lines own is found there, not statement by statement.
  auto construire = [&](Connexion& cx, MemoireSujets& memoire) {
    Operations ops;
    // Given the memory, the reader answers from it for the subjects it knows and falls back to the
    // table for the others.
    LecteurObjets objets(cx, &memoire);
    const auto iriQ = iriDevis(d.id);
    std::set<std::string> lignes;
    for (const auto& l : d.lignes) lignes.insert(l.id);
    // Finds stored lines the quote no longer has. With A, B and C stored and A and C in `d`, only
    // B passes the test below and is removed with its dependents. Subjects that are not exactly
    // the IRI of a line of this quote are left alone.
    for (const auto& s : sujetsVers(cx, btp::belongsToQuote, iriQ)) {
      auto ids = idsLigne(s);
      if (!ids || ids->devis != d.id || s != iriLigne(ids->devis, ids->autre) || lignes.contains(ids->autre))
        continue;
      retirerDependancesLigne(objets, ids->devis, ids->autre, ops);
      ops.push_back(DeleteSubject{s});
    }
    if (d.client_snapshot)
      ops.push_back(
          ReplaceResource{iriClientSnapshot(d.id), quadsClientSnapshot(d.id, *d.client_snapshot)});
    else
      ops.push_back(DeleteSubject{iriClientSnapshot(d.id)});
    for (const auto& l : d.lignes) {
      // Done for kept lines too: replacing the line does not reach the subjects it owns, so a
      // component dropped from its recipe would otherwise stay. The removal is queued before the
      // new nodes are added.
      retirerDependancesLigne(objets, d.id, l.id, ops);
      ops.push_back(ReplaceResource{iriLigne(d.id, l.id), quadsLigne(d.id, l)});
      if (l.prix_decompose) ops.push_back(AddQuads{quadsNoeudsCout(d.id, l.id, *l.prix_decompose)});
      if (l.manuel_recette)
        ops.push_back(AddQuads{quadsComposants(contexteRecetteLigne(d.id, l.id), *l.manuel_recette)});
      if (l.ouvrage_snapshot) ops.push_back(AddQuads{quadsSnapshotLigne(d.id, l.id, *l.ouvrage_snapshot)});
    }
    // Zones and bundles no longer in the quote.
    std::set<std::string> gardes, lotsDuDevis;
    // A missing list is treated as an empty one, so every stored zone of the quote is then
    // removed; the same holds for bundles.
    for (const auto& z : d.zones_chantier.value_or(std::vector<ZoneChantier>{}))
      gardes.insert(iriZone(d.id, z.id));
    for (const auto& b : d.lots_travaux.value_or(std::vector<LotTravaux>{}))
      gardes.insert(iriLotTravaux(d.id, b.id));
    // The "/" leaves out the quote itself and quotes whose id merely starts with the same text.
    for (const auto& s : sujetsCommencantPar(cx, iriQ + "/")) {
      auto z = idsZone(s);
      auto b = idsLotTravaux(s);
      if (b && b->devis == d.id) lotsDuDevis.insert(s);
      if (((z && z->devis == d.id) || (b && b->devis == d.id)) && !gardes.contains(s))
        ops.push_back(DeleteSubject{s});
    }
    // Adds the bundles about to be written to those found in the graph, so that links are cleared
    // for old, kept and new ones alike. With X and Y stored and Y and Z in `d`, the set is X, Y,
    // Z.
    for (const auto& g : gardes)
      if (idsLotTravaux(g)) lotsDuDevis.insert(g);
    // Has to come before the precedences are added again further down, or the new links would be
    // queued ahead of the clearing of the old.
    retirerLiensDesLots(cx, lotsDuDevis, ops);
    for (const auto& z : d.zones_chantier.value_or(std::vector<ZoneChantier>{}))
      ops.push_back(ReplaceResource{iriZone(d.id, z.id), quadsZone(d.id, z)});
    if (d.lots_travaux) {
      for (const auto& b : *d.lots_travaux)
        ops.push_back(ReplaceResource{iriLotTravaux(d.id, b.id), quadsLotTravaux(d.id, b)});
      if (auto prec = quadsPrecedences(d.id, *d.lots_travaux); !prec.empty())
        ops.push_back(AddQuads{std::move(prec)});
    }
    ops.push_back(ReplaceResource{iriQ, quadsDevis(d)});
    return ops;
  };
  // These two prefixes cover what lies below the quote's IRI and its lines, the subjects the
  // callback looks into. A new kind of owned subject outside them would not be covered by this
  // list.
  graphCommit(service, construire,
              OptionsCommit{d.id, true, ModeProjection::incremental, {iriDevis(d.id) + "/", prefixeLignesDevis(d.id)}});
}

void assurerReglesChiffrageRdf(ServiceGraphe& service) {
  const bool present = service.base().lire([](Connexion& cx) {
    auto st = cx.prepare(
        "SELECT objectTerm, object FROM rdf_quads WHERE subject = ? AND predicate = ? ORDER BY id LIMIT 1");
    st.bind(1, btp::MonetaryBase_DeboursSec).bind(2, rdf::type);
    // The first test guards the other two: when no row comes back, no column is read.
    return st.step() && st.text(0) == "iri" && st.text(1) == owl::Class;
  });
  if (present) return;
  Operations ops;
  // Clears each subject that is written below, so a partial earlier seeding leaves no stale or
  // doubled statements. A subject added to the seeding belongs in this list too.
  for (const auto* s :
       {&btp::MonetaryBase_DeboursSec, &btp::MonetaryBase_CoutRevient, &btp::MarkupRateParameter,
        &btp::FraisChantierParameter, &btp::FraisOperationParameter, &btp::FraisGenerauxParameter,
        &btp::BeneficeAleasParameter, &btp::StandardUnitPricePipeline, &btp::MarkupStep_SiteOverhead,
        &btp::MarkupStep_OpsGeneralOverheadOnDS, &btp::MarkupStep_ProfitRiskOnRevient})
    ops.push_back(DeleteSubject{*s});
  Quads q;
  auto iri = [&](const std::string& s, const std::string& p, const std::string& o) {
    q.push_back(quadIri(s, p, o));
  };
  auto label = [&](const std::string& s, const char* texte) {
    q.push_back(quadLitteral(s, rdfs::label, texte));
  };
  for (const auto* s :
       {&btp::MarkupRateParameter, &btp::FraisChantierParameter, &btp::FraisOperationParameter,
        &btp::FraisGenerauxParameter, &btp::BeneficeAleasParameter})
    iri(*s, rdf::type, owl::Class);
  label(btp::MarkupRateParameter, "Poste de surcoefficient % (générique)");
  // One row per parameter: its subject, its label and the predicate that holds its default rate.
  // The generic parent class is not listed, as it would become a subclass of itself.
  const std::tuple<const std::string*, const char*, const std::string*> parametres[] = {
      {&btp::FraisChantierParameter, "Frais de chantier (F.C)", &btp::defaultSiteOverheadPct},
      {&btp::FraisOperationParameter, "Frais d'opération (F.op)", &btp::defaultOpsOverheadPct},
      {&btp::FraisGenerauxParameter, "Frais généraux (F.G)", &btp::defaultGeneralOverheadPct},
      {&btp::BeneficeAleasParameter, "Bénéfice et aléas (B&a)", &btp::defaultProfitRiskPct}};
  for (const auto& [s, texte, pred] : parametres) {
    iri(*s, rdfs::subClassOf, btp::MarkupRateParameter);
    label(*s, texte);
    iri(*s, btp::standardDefaultPercentagePredicate, *pred);
  }
  iri(btp::MonetaryBase_DeboursSec, rdf::type, owl::Class);
  iri(btp::MonetaryBase_DeboursSec, rdfs::subClassOf, btp::MonetaryBaseConcept);
  label(btp::MonetaryBase_DeboursSec, "Déboursé sec (base %)");
  iri(btp::MonetaryBase_CoutRevient, rdf::type, owl::Class);
  iri(btp::MonetaryBase_CoutRevient, rdfs::subClassOf, btp::MonetaryBaseConcept);
  label(btp::MonetaryBase_CoutRevient, "Coût de revient (base % B&a)");
  iri(btp::StandardUnitPricePipeline, rdf::type, btp::MarkupPipeline);
  label(btp::StandardUnitPricePipeline, "Pipeline standard P.U. BTP");
  // The steps form a chain: the pipeline names the first, and each step but the last names the
  // next. The `stepIndex` values 1, 2, 3 repeat that order, so a step put in between means
  // changing both the links and the numbers.
  iri(btp::StandardUnitPricePipeline, btp::pipelineFirstStep, btp::MarkupStep_SiteOverhead);
  const auto& s1 = btp::MarkupStep_SiteOverhead;
  iri(s1, rdf::type, btp::PercentageMarkupStep);
  label(s1, "Frais de chantier (F.C)");
  q.push_back(quadEntier(s1, btp::stepIndex, 1));
  iri(s1, btp::aggregatesMarkupParameter, btp::FraisChantierParameter);
  iri(s1, btp::usesPercentageOfBase, btp::MonetaryBase_DeboursSec);
  iri(s1, btp::rateSourceProperty, btp::defaultSiteOverheadPct);
  iri(s1, btp::pipelineStepNext, btp::MarkupStep_OpsGeneralOverheadOnDS);
  const auto& s2 = btp::MarkupStep_OpsGeneralOverheadOnDS;
  iri(s2, rdf::type, btp::PercentageMarkupStep);
  label(s2, "F.op + F.G sur déboursé sec");
  q.push_back(quadEntier(s2, btp::stepIndex, 2));
  iri(s2, btp::aggregatesMarkupParameter, btp::FraisOperationParameter);
  iri(s2, btp::aggregatesMarkupParameter, btp::FraisGenerauxParameter);
  iri(s2, btp::usesPercentageOfBase, btp::MonetaryBase_DeboursSec);
  iri(s2, btp::rateSourceProperty, btp::defaultOpsOverheadPct);
  iri(s2, btp::additionalRateSourceProperty, btp::defaultGeneralOverheadPct);
  // This step carries two rates on the same base, to be added before use: 4 % and 6 % stand for 10
  // % of the base. That base is the same as the first step's, not the first step's result.
  q.push_back(quadLitteral(s2, btp::combineRateTerms, "sum"));
  iri(s2, btp::pipelineStepNext, btp::MarkupStep_ProfitRiskOnRevient);
  const auto& s3 = btp::MarkupStep_ProfitRiskOnRevient;
  iri(s3, rdf::type, btp::PercentageMarkupStep);
  label(s3, "Bénéfice & aléas (B&a)");
  q.push_back(quadEntier(s3, btp::stepIndex, 3));
  iri(s3, btp::aggregatesMarkupParameter, btp::BeneficeAleasParameter);
  // The last step changes base, from déboursé sec to coût de revient, and has no next step, which
  // ends the chain.
  iri(s3, btp::usesPercentageOfBase, btp::MonetaryBase_CoutRevient);
  iri(s3, btp::rateSourceProperty, btp::defaultProfitRiskPct);
  ops.push_back(AddQuads{std::move(q)});
  // Deletions and new statements go in one commit, since the test at the top looks at a single
  // subject and would take a half-written set for a full one.
  graphCommit(service, ops, OptionsCommit{std::nullopt, false, ModeProjection::incremental});
}

}  // namespace merovak::graph
