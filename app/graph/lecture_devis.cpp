// Readers of quotes and their lines.
#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "app/graph/iri.hpp"
#include "app/graph/lecture.hpp"
#include "app/graph/lecture_champs.hpp"
#include "app/graph/vocabulaire.hpp"
#include "app/pricing/chaine.hpp"
#include "app/core/defauts.hpp"

namespace merovak::graph {

using namespace champs;
using nlohmann::json;

// Sources are tried from newest to oldest: components, then a whole-line JSON document, then
// single properties. The margin override has to be complete before the price decomposition at the
// end, which is computed with it.
std::optional<LigneDevis> lireLigne(const IndexQuads& idx, std::string_view s, Avertissements& av,
                                    const Parametres& effectifs) {
  auto ids = idsLigne(s);
  if (!ids) return std::nullopt;
  auto recette = lireComposants(idx, s, btp::hasBesoin, av);
  // A line without components that has a readable document is returned exactly as the document
  // gives it, its own id included, and its other statements are not looked at. An unreadable
  // document leaves a warning, and reading goes on with the properties.
  if (recette.empty()) {
    if (auto doc = idx.litteral(s, btp::jsonDocument)) {
      if (auto ancienne = jsonLu<LigneDevis>(doc)) return ancienne;
      av.push_back("Ligne JSON illisible: " + std::string(s));
    }
  }
  // An IRI can have the form of a line without being described as one. With no component, order or
  // label there is nothing to show, so no line is made.
  if (recette.empty() && !idx.litteral(s, btp::lineOrder) && !idx.litteral(s, rdfs::label))
    return std::nullopt;
  LigneDevis l;
  l.id = ids->autre;
  l.designation = texte(idx, s, rdfs::label);
  l.unite = texte(idx, s, btp::lineUnit, l.unite);
  l.quantite = idx.nombre(s, btp::lineQuantity, l.quantite);
  l.prix_unitaire_ht = idx.nombre(s, btp::lineUnitSellingPriceHT, 0);
  l.tva = idx.nombre(s, btp::lineVatRate, l.tva);
  l.ordre = entier(idx, s, btp::lineOrder);
  // Override: the legacy JSON, then the four percentages laid over it.
  auto override = jsonLu<ParametresMarge>(idx.litteral(s, btp::linePricingOverrideJson));
  if (auto m = marges(idx, s, btp::linePricingFraisChantierPct, btp::linePricingFraisOperationPct,
                      btp::linePricingFraisGenerauxPct, btp::linePricingBeneficeAleasPct)) {
    // Only percentages present as statements replace those of the JSON. If the JSON holds 10 for
    // site and 8 for general costs and a statement gives 12 for site, the result is 12 and 8.
    ParametresMarge base = override.value_or(ParametresMarge{});
    if (m->frais_chantier_pct) base.frais_chantier_pct = m->frais_chantier_pct;
    if (m->frais_operation_pct) base.frais_operation_pct = m->frais_operation_pct;
    if (m->frais_generaux_pct) base.frais_generaux_pct = m->frais_generaux_pct;
    if (m->benefice_aleas_pct) base.benefice_aleas_pct = m->benefice_aleas_pct;
    override = base;
  }
  l.pricing_override = override;
  // A recognised snapshot link settles the matter: if its target is not typed as a work package,
  // the line has no snapshot and the JSON copy is not consulted. That copy is read only when the
  // link is missing or not recognised.
  if (auto snap = idx.iri(s, btp::referencesLineOuvrageSnapshot); snap && idsSnapshotOuvrage(*snap)) {
    if (idx.aType(*snap, btp::WorkPackage))
      l.ouvrage_snapshot = ouvrageDepuis(idx, *snap, "snap-ouv:" + ids->devis + ":" + ids->autre, av);
  } else {
    l.ouvrage_snapshot = jsonLu<Ouvrage>(idx.litteral(s, btp::lineOuvrageSnapshotJson));
  }
  if (!recette.empty()) l.manuel_recette = std::move(recette);
  // The link to the catalogue wins. Failing that, the snapshot's own id is used, which only helps
  // for a JSON copy: the `snap-ouv:` ids made above name no catalogue entry and must not be taken
  // for one.
  if (auto ref = idx.iri(s, btp::referencesWorkPackage); ref && idOuvrage(*ref))
    l.ouvrage_id = idOuvrage(*ref)->id;
  else if (l.ouvrage_snapshot && !l.ouvrage_snapshot->id.starts_with("snap-ouv:"))
    l.ouvrage_id = l.ouvrage_snapshot->id;
  auto dsMat = idx.nombre(s, btp::lineManuelDsMaterialsHT), dsMo = idx.nombre(s, btp::lineManuelDsLaborHT),
       dsMatl = idx.nombre(s, btp::lineManuelDsEquipmentHT),
       dsSt = idx.nombre(s, btp::lineManuelDsSousTraitanceHT);
  // One amount is enough to create the manual direct cost. With labour alone at 120, materials and
  // equipment become 0, while sub-contracting stays empty because it is passed on as an optional.
  if (dsMat || dsMo || dsMatl || dsSt)
    l.manuel_ds = DebourseSecManuel{dsMat.value_or(0), dsMo.value_or(0), dsMatl.value_or(0), dsSt};
  // The parent may be given by any IRI under its line; only the line id is kept.
  if (auto parent = idx.iri(s, btp::lineParentQuoteLine))
    if (auto p = idsLigne(*parent)) l.ligne_parent_id = p->autre;
  // The flag is set only when true, so a stored false reads the same as no statement.
  if (idx.booleen(s, btp::isQuoteLineGroup).value_or(false)) l.est_ligne_regroupement = true;
  // Kept as read, so unset differs from false; the direct-entry flag below reduces both to false.
  l.quantite_pilotee_par_plan = idx.booleen(s, btp::quantityDrivenByPlan);
  l.ds_saisie_directe = idx.booleen(s, btp::lineDirectDsSaisie).value_or(false);
  l.mode_ordonnancement = codeLitteral<ModeOrdonnancement>(idx, s, btp::lineSchedulingMode);
  l.type_ligne = codeLitteral<TypeLigne>(idx, s, btp::lineStructureType);
  l.heures_unitaires = idx.nombre(s, btp::lineHeuresUnitaires);
  l.cout_unitaire_ht = idx.nombre(s, btp::lineInternalUnitCostHT);
  l.notes = texteOpt(idx, s, btp::lineNotes);
  l.numero = texteOpt(idx, s, btp::lineDisplayNumber);
  l.categorie_id = texteOpt(idx, s, btp::lineCategoryId);
  // Price decomposition: recomputed from the cost nodes, else the legacy fifteen properties. Earlier
  // versions wrote the node IRIs with the ids unencoded: read those when the encoded ones are absent.
  const bool encode = idx.litteral(iriNoeudCout(ids->devis, ids->autre, "debourse-sec"), od::montantHT).has_value();
  // The spelling is chosen once, from the direct cost node, and applied to every kind, so a
  // decomposition does not mix amounts from encoded and unencoded nodes.
  auto noeud = [&](std::string_view kind) {
    return encode ? iriNoeudCout(ids->devis, ids->autre, kind) : iriNoeudCoutNonEncode(ids->devis, ids->autre, kind);
  };
  auto montantDs = idx.nombre(noeud("debourse-sec"), od::montantHT);
  // Cost nodes are used only if the direct cost reads as a number; otherwise the legacy properties
  // get their turn.
  if ((idx.iri(s, btp::hasSellingPrice) || idx.litteral(noeud("debourse-sec"), od::montantHT)) && montantDs) {
    // Under the quote's effective settings and the line's override, as the line was priced; the
    // sub-contracting bucket is what the direct cost holds beyond the three others.
    const double mat = idx.nombre(noeud("materiaux"), od::montantHT, 0),
                 mo = idx.nombre(noeud("main-oeuvre"), od::montantHT, 0),
                 matl = idx.nombre(noeud("materiel"), od::montantHT, 0);
    // With a direct cost of 100 and buckets of 40, 30 and 20, the remaining 10 is sub-contracting.
    double st = *montantDs - (mat + mo + matl);
    // Summing decimals leaves tiny residues: 0.3 - (0.1 + 0.2) is about -5.6e-17, which would show
    // up as a sub-contracting amount. The tolerance grows with the direct cost (1e-6 for 1000) and
    // does not go below 1e-9. A larger difference is kept, whatever its sign.
    if (std::abs(st) <= 1e-9 * std::max(1.0, std::abs(*montantDs))) st = 0;
    l.prix_decompose = pricing::prixDecomposeDepuisPostes(mat, mo, matl, l.pricing_override.value_or(ParametresMarge{}),
                                                          effectifs, st);
  } else if (idx.litteral(s, btp::lineDecomposedDebourseSec)) {
    auto n = [&](const std::string& p) { return idx.nombre(s, p, 0); };
    // The values are given by position and must follow the field order of `PrixDecompose`. The
    // constant 0 fills the fourth field, for which the older properties hold no value; a missing
    // property also counts as 0.
    l.prix_decompose =
        PrixDecompose{n(btp::lineDecomposedMaterialsCostHT), n(btp::lineDecomposedLaborCostHT),
                      n(btp::lineDecomposedEquipmentCostHT), 0,
                      n(btp::lineDecomposedDebourseSec),     n(btp::lineDecomposedSiteOverheadPct),
                      n(btp::lineDecomposedSiteOverheadHT),  n(btp::lineDecomposedProductionCost),
                      n(btp::lineDecomposedOpsOverheadPct),  n(btp::lineDecomposedGeneralOverheadPct),
                      n(btp::lineDecomposedOverheadHT),      n(btp::lineDecomposedRevientCost),
                      n(btp::lineDecomposedProfitRiskPct),   n(btp::lineDecomposedProfitRiskHT),
                      n(btp::lineDecomposedSellingPriceHT),  n(btp::lineDecomposedCoefficientK)};
  }
  return l;
}

namespace {

// The quote's site zones, in their order.
std::vector<ZoneChantier> lireZones(const IndexQuads& idx, std::string_view s, const std::string& devisId) {
  std::vector<ZoneChantier> zones;
  for (auto z : idx.iris(s, btp::hasChantierZone)) {
    auto ids = idsZone(z);
    // A zone is kept only if its IRI names this same quote and it has the zone class, so a link to
    // another quote's zone is ignored.
    if (!ids || ids->devis != devisId || !idx.aType(z, btp::ChantierZone)) continue;
    ZoneChantier zone;
    zone.id = ids->autre;
    zone.nom = texte(idx, z, rdfs::label, zone.nom);
    zone.ordre = entier(idx, z, btp::zoneOrder);
    zone.description = texteOpt(idx, z, btp::description);
    zone.bot_zone_iri = texteOpt(idx, z, btp::alignedBotZone);
    zones.push_back(std::move(zone));
  }
  // Zones with the same order, including those without one, which read as 0, stay in link order.
  std::stable_sort(zones.begin(), zones.end(),
                   [](const auto& a, const auto& b) { return a.ordre < b.ordre; });
  return zones;
}

// The quote's work bundles, in their order.
std::vector<LotTravaux> lireLots(const IndexQuads& idx, std::string_view s, const std::string& devisId) {
  std::vector<LotTravaux> lots;
  const auto irisLots = idx.iris(s, btp::hasWorkBundle);
  for (auto b : irisLots) {
    auto ids = idsLotTravaux(b);
    if (!ids || !idx.aType(b, btp::WorkBundle)) continue;
    LotTravaux lot;
    lot.id = ids->autre;
    lot.nom = texte(idx, b, rdfs::label, lot.nom);
    lot.ordre = entier(idx, b, btp::bundleOrder);
    lot.description = texteOpt(idx, b, btp::description);
    // Only lines of this quote are kept, by line id. These links carry no rank; the explicit order
    // comes from the sequence below.
    for (auto l : idx.iris(b, btp::includesQuoteLine))
      if (auto li = idsLigne(l); li && li->devis == devisId) lot.ligne_ids.push_back(li->autre);
    // Each entry is a position, a colon and a line id. The split is at the first colon, so `2:a:b`
    // gives position 2 and id `a:b`; an entry without a colon or with an unreadable position is
    // skipped.
    std::vector<std::pair<double, std::string>> sequence;
    for (auto entree : idx.litteraux(b, btp::bundleLineSequence)) {
      auto p = entree.find(':');
      if (p == std::string_view::npos) continue;
      if (auto pos = lireNombre(entree.substr(0, p)))
        sequence.emplace_back(*pos, std::string(entree.substr(p + 1)));
    }
    std::stable_sort(sequence.begin(), sequence.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // The ordered list is created only if a usable entry was found, so a bundle without explicit
    // order differs from one whose order is known. Its ids are not compared with `ligne_ids`.
    if (!sequence.empty()) {
      lot.ligne_ids_ordre.emplace();
      for (auto& [_, id] : sequence) lot.ligne_ids_ordre->push_back(std::move(id));
    }
    if (auto zone = idx.iri(b, btp::bundleInZone))
      if (auto z = idsZone(*zone)) lot.zone_id = z->autre;
    std::vector<std::string> apres;
    // Bundles of another quote are left out, since only the bundle id is stored and it would be
    // ambiguous outside its quote.
    for (auto x : idx.precedant(b))
      if (auto xi = idsLotTravaux(x); xi && xi->devis == devisId) apres.push_back(xi->autre);
    if (!apres.empty()) lot.apres_lot_ids = std::move(apres);
    std::vector<std::string> paralleles;
    for (auto x : idx.iris(b, btp::bundleParallelWith))
      if (auto xi = idsLotTravaux(x)) paralleles.push_back(xi->autre);
    if (!paralleles.empty()) lot.parallele_avec_lot_ids = std::move(paralleles);
    // A missing or unknown mode reads as `independent`.
    lot.mode = codeLitteral<ModeOrdonnancement>(idx, b, btp::bundleSchedulingMode)
                   .value_or(ModeOrdonnancement::independent);
    lots.push_back(std::move(lot));
  }
  std::stable_sort(lots.begin(), lots.end(), [](const auto& a, const auto& b) { return a.ordre < b.ordre; });
  return lots;
}

}  // namespace

// Margins are read before the lines because the lines' price decompositions depend on them; the
// remaining fields can be read in any order. Warnings from the lines and their components are
// added to the caller's list.
std::optional<Devis> lireDevis(const IndexQuads& idx, std::string_view s, Avertissements& av) {
  auto id = idDevis(s);
  if (!id) return std::nullopt;
  Devis d;
  d.id = *id;
  // Lines: hasQuoteLine first, then lines that only point to the quote.
  // Each line once, in that order (a set: a quote of thousands of lines is read at every restore).
  std::vector<std::string_view> iris;
  // The set holds views on text owned by the index, which therefore has to outlive this call's use
  // of them.
  std::unordered_set<std::string_view> vues;
  for (auto l : idx.iris(s, btp::hasQuoteLine))
    if (vues.insert(l).second) iris.push_back(l);
  // Other kinds of subject may point to the quote, hence the class test. It comes before the
  // insertion, so only real lines enter the set; a line already found through `hasQuoteLine` keeps
  // its earlier place.
  for (auto l : idx.appartenantA(s))
    if (idx.aType(l, btp::QuoteLine) && vues.insert(l).second) iris.push_back(l);
  if (auto pricing = idx.litteral(s, btp::projectPricingJson)) {
    // Parsed once without exceptions to check the shape: text that is broken or not an object
    // leaves the quote without margins of its own. `jsonLu` then does the conversion and gives
    // nothing if a field has the wrong type.
    auto j = json::parse(*pricing, nullptr, false);
    if (j.is_object()) d.pricing = jsonLu<ParametresMarge>(pricing);
  }
  // Company settings from the graph, or the defaults when it has none, are combined with the
  // quote's margins. This is done once, and each line is then read under the same result.
  const Parametres effectifs =
      pricing::parametresEffectifs(lireParametresGraphe(idx).value_or(parametresParDefaut()), d.pricing);
  for (auto iri : iris)
    if (auto l = lireLigne(idx, iri, av, effectifs)) d.lignes.push_back(std::move(*l));
  // Lines with equal order keep the sequence built above, so linked lines come before those that
  // only point to the quote.
  std::stable_sort(d.lignes.begin(), d.lignes.end(),
                   [](const auto& a, const auto& b) { return a.ordre < b.ordre; });

  // The literal reference wins outright; the organisation link is followed only without it, and
  // gives no client id if its IRI is not recognised.
  if (auto ref = idx.litteral(s, btp::clientRef))
    d.client_id = std::string(*ref);
  else if (auto org = idx.iri(s, btp::hasClient))
    d.client_id = idOrganisation(*org);
  // Here a link whose target lacks the class does fall back on the JSON document, unlike the work
  // package snapshot of a line. The `snap:` id sets the frozen client apart from the live one.
  auto snap = idx.iri(s, btp::hasClientSnapshot);
  if (snap && idDevisDuClientSnapshot(*snap) && idx.aType(*snap, btp::OrganizationSnapshot))
    d.client_snapshot = clientDepuis(idx, *snap, "snap:" + d.id, "Client");
  else
    d.client_snapshot = jsonLu<Client>(idx.litteral(s, btp::clientSnapshotDocument));
  auto acces = codeLitteral<Accessibilite>(idx, s, btp::siteAccessibility);
  auto distance = idx.nombre(s, btp::distanceDechargeKm);
  // The accessibility counts only once decoded, so an unknown code with no distance creates no
  // site conditions.
  if (acces || distance) d.conditions_chantier = ConditionsChantier{acces, distance};
  if (auto cats = idx.litteral(s, btp::projectCategoriesJson)) {
    auto j = json::parse(*cats, nullptr, false);
    // An empty array is accepted and gives an empty list of categories, whereas the conformity
    // points below treat an empty array as no value.
    if (j.is_array()) d.categories_devis = jsonLu<std::vector<CategorieDevis>>(cats);
  }
  if (auto points = idx.litteral(s, btp::projectConformityPointsJson)) {
    auto j = json::parse(*points, nullptr, false);
    if (j.is_array() && !j.empty()) d.conformite_points = jsonLu<std::vector<PointConformite>>(points);
  }
  // Zones and bundles are assigned only when some were read, so a quote without them keeps these
  // fields unset.
  if (auto zones = lireZones(idx, s, d.id); !zones.empty()) d.zones_chantier = std::move(zones);
  if (auto lots = lireLots(idx, s, d.id); !lots.empty()) d.lots_travaux = std::move(lots);

  d.numero = texte(idx, s, btp::quoteNumber, d.numero);
  d.nom_chantier = texte(idx, s, rdfs::label, d.nom_chantier);
  // The class link is tried first, then the literal; a quote with neither readable is taken as a
  // draft.
  d.statut = codeLu<StatutDevis>(idx, s, btp::quoteStatus, btp::hasQuoteLifecycleStatus)
                 .value_or(StatutDevis::brouillon);
  d.cree_le = entier(idx, s, btp::createdAt);
  d.modifie_le = entier(idx, s, btp::modifiedAt);
  d.validite_jours = entier(idx, s, btp::validiteJours, 30);
  d.remise_globale_pct = idx.nombre(s, btp::remiseGlobalePct, 0);
  d.tva_pct = idx.nombre(s, btp::quoteVatRatePct);
  d.description_initiale = texteOpt(idx, s, btp::initialDescription);
  d.notes = texteOpt(idx, s, btp::notes);
  d.region = codeLu<Region>(idx, s, btp::region, btp::hasAdministrativeRegion);
  d.type_client = codeLu<TypeClient>(idx, s, btp::clientType, btp::hasClientSegment);
  d.saison = codeLu<Saison>(idx, s, btp::season, btp::hasSeasonKind);
  // Dates, like the actual costs and variances after them, stay empty when absent, so an event
  // that has not been recorded is not mistaken for a value of 0.
  d.date_envoi = entierOpt(idx, s, btp::dateSent);
  d.date_acceptation = entierOpt(idx, s, btp::dateAccepted);
  d.date_facturation = entierOpt(idx, s, btp::dateInvoiced);
  d.prix_facture_ht = idx.nombre(s, btp::invoicedAmountHT);
  d.heures_reelles = idx.nombre(s, btp::actualLaborHours);
  d.cout_materiaux_reel_ht = idx.nombre(s, btp::actualMaterialCostHT);
  d.ecart_prix_pct = idx.nombre(s, btp::priceVariancePct);
  d.ecart_heures_pct = idx.nombre(s, btp::hoursVariancePct);
  return d;
}

}  // namespace merovak::graph
