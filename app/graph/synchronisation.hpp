#pragma once
// Writing records into the graph: each builds the operations that replace a record's resources with
// its current statements and commits them (one commit per call). The repositories and the start-up
// steps use them.
#include "app/graph/commit.hpp"

namespace merovak::graph {

void synchroniserParametresVersRdf(ServiceGraphe& service, const Parametres& p);
void synchroniserClientVersRdf(ServiceGraphe& service, const Client& c);
void synchroniserMateriauVersRdf(ServiceGraphe& service, const Materiau& m);

// Removal of the current components of a catalogue work package, its own statements, then its
// components; built without committing.
Operations graphOpsEcritureOuvrageCatalogue(db::Connexion& cx, const Ouvrage& o);
void synchroniserOuvrageVersRdf(ServiceGraphe& service, const Ouvrage& o);

// Rewrites the quote, its client copy, lines (with their recipes, frozen work packages and cost
// nodes), zones and work bundles; lines, zones and bundles no longer in the quote are removed. Does
// nothing for a quote marked deleted.
void synchroniserProjetVersRdf(ServiceGraphe& service, const Devis& d);

// Seeds the pricing rules unless `btp:MonetaryBase_DeboursSec` already has `rdf:type owl:Class` as its
// first type statement.
void assurerReglesChiffrageRdf(ServiceGraphe& service);

}  // namespace merovak::graph
