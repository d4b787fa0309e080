#pragma once
// Record-to-graph mapping: pure functions from a record to its statements, in a fixed order. The
// readers (lecture.hpp) are their inverse.
#include <string_view>
#include <vector>

#include "app/core/records.hpp"
#include "app/graph/iri.hpp"
#include "app/graph/quad.hpp"

namespace merovak::graph {

using Quads = std::vector<Quad>;

Quads quadsParametres(const Parametres& p);
Quads quadsClient(const Client& c);
// The client copy frozen on a quote; the snapshot's own `id` is not written.
Quads quadsClientSnapshot(std::string_view devisId, const Client& c);
Quads quadsMateriau(const Materiau& m);
Quads quadsEngin(const Engin& e);
Quads quadsMaterielReutilisable(const MaterielReutilisable& m);

// A work package's own statements on `sujet` (catalogue or frozen), without its components.
Quads quadsOuvrage(std::string_view sujet, const Ouvrage& o);
// The components of a list, each with its labour or free equipment resource, in list order.
Quads quadsComposants(const ContexteComposants& ctx, const std::vector<Composant>& composants);
// A catalogue work package: its own statements followed by its components'.
Quads quadsOuvrageCatalogue(const Ouvrage& o);

// The quote's own statements (lines, zones and bundles are separate resources).
Quads quadsDevis(const Devis& d);
// The line's own statements.
Quads quadsLigne(std::string_view devisId, const LigneDevis& l);
// The cost nodes of a line's price decomposition.
Quads quadsNoeudsCout(std::string_view devisId, std::string_view ligneId, const PrixDecompose& p);
// The link to the frozen work package, its statements and its components.
Quads quadsSnapshotLigne(std::string_view devisId, std::string_view ligneId, const Ouvrage& o);
// A line with its cost nodes, recipe components and frozen work package.
Quads quadsLigneComplete(std::string_view devisId, const LigneDevis& l);
Quads quadsZone(std::string_view devisId, const ZoneChantier& z);
Quads quadsLotTravaux(std::string_view devisId, const LotTravaux& l);
// The `bundlePrecedes` statements of every bundle of the quote (written on the preceding bundle).
Quads quadsPrecedences(std::string_view devisId, const std::vector<LotTravaux>& lots);
// The whole quote: own statements, client snapshot, lines, zones, bundles, precedences.
Quads quadsDevisComplet(const Devis& d);

Quads quadsFacture(const Facture& f);

Quads quadsPlan(const Plan& p);
Quads quadsPagePlan(const Plan& p, const PagePlan& page);
Quads quadsMesure(const Plan& p, const PagePlan& page, const MesurePlan& m);

}  // namespace merovak::graph
