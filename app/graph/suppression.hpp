#pragma once
// Writes of records that reach beyond one resource: machines and tools (one resource each), plans
// (with their pages and measurements), and the removal of work packages, clients and quotes.
#include "app/graph/commit.hpp"

namespace merovak::graph {

void synchroniserEnginVersRdf(ServiceGraphe& service, const Engin& e);
void synchroniserMaterielVersRdf(ServiceGraphe& service, const MaterielReutilisable& m);
// Rewrites the plan, its pages and measurements; pages and measurements no longer in the plan go.
// Does nothing when the plan's quote is marked deleted.
void synchroniserDrawingVersRdf(ServiceGraphe& service, const Plan& p);

// One `deleteSubject` on a catalogue resource (material, machine, tool).
void supprimerSujet(ServiceGraphe& service, const std::string& iri);
// The work package's components, then the work package.
void supprimerOuvrageDuGraphe(ServiceGraphe& service, const std::string& id);
// The organisation only: quotes keep their link and their copy of the client.
void supprimerOrganisationDuGraphe(ServiceGraphe& service, const std::string& id);
// Marks the quote deleted, then removes it with its lines (and what they own), client copy, zones,
// work bundles and their links, and its plans with their pages and measurements. Answers the ids of
// the removed plans, whose files the caller drops.
std::vector<std::string> supprimerProjetDuGraphe(ServiceGraphe& service, const std::string& id);

}  // namespace merovak::graph
