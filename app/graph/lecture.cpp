/*
 * Turns indexed graph statements into the application's records, and gathers them into one
 * Extraction. The field readers in `champs` fetch single values with their defaults; the record
 * readers first get an identifier from the subject's IRI and give nothing when it has none, then
 * fill the record property by property. `extraireDepuisQuads` drives them class by class and
 * passes its warning list to the quote reader, which reads the lines in turn. Work packages and
 * clients go through shared builders, so catalogue entries and the frozen copies held by quotes
 * are decoded alike. Nothing here changes the index.
 */
#include "app/graph/lecture.hpp"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "app/graph/iri.hpp"
#include "app/graph/lecture_champs.hpp"
#include "app/graph/vocabulaire.hpp"

namespace merovak::graph {

using nlohmann::json;

namespace champs {

// The default applies only when there is no literal at all: a stored empty string is returned as
// it is and does not bring the default back.
std::string texte(const IndexQuads& idx, std::string_view s, const std::string& p, std::string defaut) {
  auto l = idx.litteral(s, p);
  return l ? std::string(*l) : defaut;
}
std::optional<std::string> texteOpt(const IndexQuads& idx, std::string_view s, const std::string& p) {
  auto l = idx.litteral(s, p);
  return l ? std::optional<std::string>(*l) : std::nullopt;
}
// Numbers are rounded to the nearest integer, halves away from zero: 2.5 gives 3 and -2.5 gives
// -3. The 9.0e18 bound sits just under the int64 limit (about 9.22e18), so a larger magnitude
// reads as absent instead of overflowing in `llround`.
std::optional<std::int64_t> entierOpt(const IndexQuads& idx, std::string_view s, const std::string& p) {
  auto v = idx.nombre(s, p);
  if (!v || std::fabs(*v) > 9.0e18) return std::nullopt;
  return static_cast<std::int64_t>(std::llround(*v));
}
std::int64_t entier(const IndexQuads& idx, std::string_view s, const std::string& p, std::int64_t defaut) {
  return entierOpt(idx, s, p).value_or(defaut);
}
// No tag statement gives an empty optional, not an empty list; `ouvrageDepuis` relies on this to
// decide whether the legacy document may supply the tags.
std::optional<std::vector<std::string>> tags(const IndexQuads& idx, std::string_view s) {
  auto l = idx.litteraux(s, btp::catalogTag);
  if (l.empty()) return std::nullopt;
  return std::vector<std::string>(l.begin(), l.end());
}
// A code: the class link wins, then the literal when it is in the list.
std::optional<ParametresMarge> marges(const IndexQuads& idx, std::string_view s, const std::string& fc,
                                      const std::string& fop, const std::string& fg, const std::string& ba) {
  // The four values are given by position: site, operation, general, then profit and risk. A
  // stored 0 counts as a value, so only a subject with none of the four gives nothing; with one
  // present, the other three stay empty.
  ParametresMarge m{idx.nombre(s, fc), idx.nombre(s, fop), idx.nombre(s, fg), idx.nombre(s, ba)};
  if (m == ParametresMarge{}) return std::nullopt;
  return m;
}

namespace {

// The component type is settled in three passes, each able to overrule the one before: the class
// of the need or the nature of its resource, then the catalogue the resource IRI belongs to, then
// an explicit type code. Keep that order when adding a type.
std::optional<Composant> lireComposant(const IndexQuads& idx, std::string_view s, Avertissements& av) {
  auto ressource = idx.iri(s, btp::concerneRessource);
  if (!ressource) {
    av.push_back("Besoin sans ressource: " + std::string(s));
    return std::nullopt;
  }
  Composant c;
  c.quantite = idx.nombre(s, btp::needQuantity, 0);
  c.unite = texte(idx, s, btp::needUnit, "u");
  c.nom = texte(idx, *ressource, rdfs::label);
  // The class of the need comes first, and the resource is consulted only when the need has none
  // of the three classes. What cannot be told apart ends up as `materiel`.
  if (idx.aType(s, btp::BesoinMatiere))
    c.type = TypeComposant::materiau;
  else if (idx.aType(s, btp::BesoinMainOeuvre))
    c.type = TypeComposant::main_oeuvre;
  else if (idx.aType(s, btp::BesoinMateriel))
    c.type = TypeComposant::materiel;
  else if (idMateriau(*ressource))
    c.type = TypeComposant::materiau;
  else if (idx.aType(*ressource, btp::LaborResource))
    c.type = TypeComposant::main_oeuvre;
  else
    c.type = TypeComposant::materiel;
  // The resource IRI gives the catalogue reference. Machines and reusable equipment also correct
  // the type: a need classed as `BesoinMateriel` whose resource is a machine IRI leaves the first
  // pass as `materiel` and becomes `engin` here. A material IRI sets only the reference and leaves
  // the type alone.
  if (auto id = idMateriau(*ressource)) {
    c.ref_id = *id;
  } else if (auto id = idEngin(*ressource)) {
    c.engin_id = *id;
    c.type = TypeComposant::engin;
  } else if (auto id = idMaterielReutilisable(*ressource)) {
    c.materiel_reutilisable_id = *id;
    c.type = TypeComposant::materiel;
    c.materiel_role = RoleMateriel::outil;
  }
  // A type code on the need replaces whatever was deduced with `inconnu` and keeps the raw code
  // beside it, so the original text is not lost. References already set above stay in place.
  if (auto inconnu = idx.litteral(s, btp::needTypeCode)) {
    c.type = TypeComposant::inconnu;
    c.type_inconnu = std::string(*inconnu);
  }
  // These are read without a default, so a missing override stays distinct from an override of 0.
  c.prix_unitaire_override = idx.nombre(s, btp::needUnitPriceOverrideHT);
  c.effectif_travailleurs = idx.nombre(s, btp::needWorkforceCount);
  c.prix_achat_ht_override = idx.nombre(s, btp::needPurchasePriceHTOverride);
  c.frais_transport_pct_override = idx.nombre(s, btp::needTransportPctOverride);
  c.frais_manutention_pct_override = idx.nombre(s, btp::needHandlingPctOverride);
  c.pertes_pct_override = idx.nombre(s, btp::needWastePctOverride);
  c.mode_calcul_materiel = codeLitteral<ModeCalculMateriel>(idx, s, btp::needMaterielCalcMode);
  c.marge_materiel_pct = idx.nombre(s, btp::needMaterielMarginPct);
  // The role is assigned only when one is read, so that the `outil` role given above to reusable
  // equipment survives when the statements name none.
  if (auto role = codeLu<RoleMateriel>(idx, s, btp::needMaterielRole, btp::hasEquipmentNeedRole))
    c.materiel_role = role;
  auto distance = idx.nombre(s, btp::needDistanceDechargeKm);
  auto acces = idx.litteral(s, btp::needSiteAccessibility);
  auto rotations = idx.nombre(s, btp::needRotationsPerDayEstimate);
  // One of the three values is enough to create the conditions. A non-empty accessibility text
  // that matches no code still creates them, with the accessibility itself left empty.
  if (distance || (acces && !acces->empty()) || rotations)
    c.conditions_engin =
        ConditionsEngin{distance, acces ? depuisCode<Accessibilite>(*acces) : std::nullopt, rotations};
  return c;
}

}  // namespace

std::vector<Composant> lireComposants(const IndexQuads& idx, std::string_view proprietaire,
                                      const std::string& lien, Avertissements& av) {
  // The sort index is kept beside each component, not in it, and dropped once the list is ordered.
  std::vector<std::pair<double, Composant>> lus;
  for (auto s : idx.iris(proprietaire, lien))
    if (auto c = lireComposant(idx, s, av))
      lus.emplace_back(idx.nombre(s, btp::needSortIndex, 0), std::move(*c));
  // A component without an index counts as 0: indexes 2, none and 1 come out as none, 1, 2. The
  // sort is stable, so components with equal indexes keep the order in which the index returned
  // them.
  std::stable_sort(lus.begin(), lus.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Composant> res;
  for (auto& [_, c] : lus) res.push_back(std::move(c));
  return res;
}

// The id comes from the caller because the two uses differ: `lireOuvrage` passes the one decoded
// from the IRI, `lireLigne` a made-up one for a frozen copy. Name and unit keep the record's
// initial values when the graph has none.
Ouvrage ouvrageDepuis(const IndexQuads& idx, std::string_view s, std::string id, Avertissements& av) {
  Ouvrage o;
  o.id = std::move(id);
  o.nom = texte(idx, s, rdfs::label, o.nom);
  o.unite = texte(idx, s, btp::unit, o.unite);
  o.cree_le = entier(idx, s, btp::createdAt);
  o.code = texteOpt(idx, s, btp::code);
  o.description = texteOpt(idx, s, btp::description);
  o.pricing =
      marges(idx, s, btp::workPackagePricingFraisChantierPct, btp::workPackagePricingFraisOperationPct,
             btp::workPackagePricingFraisGenerauxPct, btp::workPackagePricingBeneficeAleasPct);
  o.tva = idx.nombre(s, btp::workPackageVatRate);
  o.tags = tags(idx, s);
  o.composants = lireComposants(idx, s, btp::hasWorkPackageBesoin, av);
  // Earlier versions kept the whole work package as one JSON document.
  if (auto doc = idx.litteral(s, btp::jsonDocument); doc && o.composants.empty()) {
    // The document only fills gaps: statements win field by field, and it is not opened at all
    // once components were read from statements. Each field is assigned as soon as it converts, so
    // an exception on a later one keeps the earlier ones. With good `composants` but a number
    // among the `tags`, the components stay and the tags remain empty.
    try {
      json j = json::parse(*doc);
      if (j.contains("composants") && j["composants"].is_array())
        o.composants = j["composants"].get<std::vector<Composant>>();
      if (!o.description && j.contains("description") && j["description"].is_string())
        o.description = j["description"].get<std::string>();
      if (!o.pricing && j.contains("pricing") && j["pricing"].is_object())
        o.pricing = j["pricing"].get<ParametresMarge>();
      if (!o.tva && j.contains("tva") && j["tva"].is_number()) o.tva = j["tva"].get<double>();
      if (!o.tags && j.contains("tags") && j["tags"].is_array())
        o.tags = j["tags"].get<std::vector<std::string>>();
    } catch (const std::exception&) {
      // A legacy document that does not parse is ignored.
    }
  }
  return o;
}

// Shared by the live client and the snapshot frozen in a quote, which differ only in the id and
// the fallback name passed in.
Client clientDepuis(const IndexQuads& idx, std::string_view s, std::string id, std::string nomDefaut) {
  Client c;
  c.id = std::move(id);
  c.nom = texte(idx, s, rdfs::label, std::move(nomDefaut));
  c.adresse = texteOpt(idx, s, btp::address);
  c.telephone = texteOpt(idx, s, btp::phone);
  c.email = texteOpt(idx, s, btp::email);
  c.notes = texteOpt(idx, s, btp::description);
  c.siret = texteOpt(idx, s, btp::siret);
  c.type_client = codeLu<TypeClient>(idx, s, btp::clientType, btp::hasClientSegment);
  c.region = codeLu<Region>(idx, s, btp::region, btp::hasAdministrativeRegion);
  c.cree_le = entier(idx, s, btp::createdAt);
  return c;
}

}  // namespace champs

using namespace champs;

// Only the form of the IRI is checked here, not the class; `extraireDepuisQuads` picks subjects by
// class before calling.
std::optional<Client> lireClient(const IndexQuads& idx, std::string_view iri) {
  auto id = idOrganisation(iri);
  if (!id) return std::nullopt;
  return clientDepuis(idx, iri, *id, "Sans nom");
}

std::optional<Materiau> lireMateriau(const IndexQuads& idx, std::string_view s) {
  auto id = idMateriau(s);
  if (!id) return std::nullopt;
  Materiau m;
  m.id = *id;
  m.nom = texte(idx, s, rdfs::label, m.nom);
  m.cree_le = entier(idx, s, btp::createdAt);
  m.unite = texte(idx, s, btp::unit, m.unite);
  // A missing purchase price reads as 0, while the percentages below stay empty when absent, so a
  // caller can tell "not given" from 0.
  m.prix_achat_ht = idx.nombre(s, btp::purchasePriceHT, 0);
  m.ref = texteOpt(idx, s, btp::refCode);
  m.description = texteOpt(idx, s, btp::description);
  m.fournisseur = texteOpt(idx, s, btp::supplierLabel);
  m.frais_transport_pct = idx.nombre(s, btp::transportPercentage);
  m.frais_manutention_pct = idx.nombre(s, btp::handlingPercentage);
  m.pertes_pct = idx.nombre(s, btp::wastePercentage);
  m.tva = idx.nombre(s, btp::materialVatRate);
  m.tags = tags(idx, s);
  return m;
}

std::optional<Engin> lireEngin(const IndexQuads& idx, std::string_view s) {
  auto id = idEngin(s);
  if (!id) return std::nullopt;
  Engin e;
  e.id = *id;
  e.nom = texte(idx, s, rdfs::label, e.nom);
  e.cree_le = entier(idx, s, btp::createdAt);
  e.unite = texte(idx, s, btp::unit, e.unite);
  e.cout_unitaire_ht = idx.nombre(s, btp::unitCostHT, 0);
  // For these three codes, a literal outside the known list is treated like a missing one: the
  // record keeps its initial value and no warning is raised.
  e.mode_facturation = codeLitteral<ModeFacturation>(idx, s, btp::billingMode).value_or(e.mode_facturation);
  e.famille = codeLitteral<FamilleEngin>(idx, s, btp::equipmentFamily).value_or(e.famille);
  e.propriete = codeLitteral<Propriete>(idx, s, btp::equipmentOwnership).value_or(e.propriete);
  e.fournisseur_label = texteOpt(idx, s, btp::supplierLabel);
  e.description = texteOpt(idx, s, btp::description);
  e.amortissement_mensuel_ht = idx.nombre(s, btp::monthlyAmortizationHT);
  e.jours_ouvrables_mois = entierOpt(idx, s, btp::workingDaysPerMonth);
  e.rotations_jour_reference = idx.nombre(s, btp::referenceRotationsPerDay);
  e.tags = tags(idx, s);
  return e;
}

std::optional<MaterielReutilisable> lireMaterielReutilisable(const IndexQuads& idx, std::string_view s) {
  auto id = idMaterielReutilisable(s);
  if (!id) return std::nullopt;
  MaterielReutilisable m;
  m.id = *id;
  m.nom = texte(idx, s, rdfs::label, m.nom);
  m.cree_le = entier(idx, s, btp::createdAt);
  m.cout_achat_ht = idx.nombre(s, btp::purchasePriceHT, 0);
  m.description = texteOpt(idx, s, btp::description);
  m.fournisseur = texteOpt(idx, s, btp::supplierLabel);
  // The life in years may be fractional and is kept as read; the number of uses goes through
  // `entierOpt` and is rounded.
  m.duree_vie_annees = idx.nombre(s, btp::usefulLifeYears);
  m.nombre_utilisations = entierOpt(idx, s, btp::usefulLifeUses);
  m.tags = tags(idx, s);
  return m;
}

std::optional<Parametres> lireParametresGraphe(const IndexQuads& idx) {
  const std::string s = iriParametres();
  // The class is the proof that settings exist. Without it nothing is returned, and `lireDevis`
  // then falls back on the default settings.
  if (!idx.aType(s, btp::CompanySettings)) return std::nullopt;
  Parametres p;
  p.nom_entreprise = texte(idx, s, btp::companyName);
  p.siret = texte(idx, s, btp::siret);
  p.adresse = texte(idx, s, btp::address);
  p.telephone = texte(idx, s, btp::phone);
  p.email = texte(idx, s, btp::email);
  // Each missing rate takes its own default, so settings with only the class still give 35, 10,
  // 12, 4, 8 and 12. The optional rates further down have no such fallback and stay empty.
  p.taux_horaire_moyen = idx.nombre(s, btp::defaultLaborRateHT, 35);
  p.taux_tva_defaut = idx.nombre(s, btp::defaultVatRate, 10);
  p.frais_chantier_pct_defaut = idx.nombre(s, btp::defaultSiteOverheadPct, 12);
  p.frais_operation_pct_defaut = idx.nombre(s, btp::defaultOpsOverheadPct, 4);
  p.frais_generaux_pct_defaut = idx.nombre(s, btp::defaultGeneralOverheadPct, 8);
  p.benefice_aleas_pct_defaut = idx.nombre(s, btp::defaultProfitRiskPct, 12);
  p.region = codeLu<Region>(idx, s, btp::region, btp::hasAdministrativeRegion);
  p.iban = texteOpt(idx, s, btp::iban);
  p.conditions_paiement = texteOpt(idx, s, btp::paymentTerms);
  p.forme_juridique = texteOpt(idx, s, btp::legalForm);
  p.capital_social = texteOpt(idx, s, btp::shareCapital);
  p.numero_rcs = texteOpt(idx, s, btp::rcsNumber);
  p.code_ape = texteOpt(idx, s, btp::apeCode);
  p.tva_intracom = texteOpt(idx, s, btp::vatIntraNumber);
  p.assurance_decennale = texteOpt(idx, s, btp::decennialInsurance);
  p.mentions_legales_pdf = texteOpt(idx, s, btp::pdfLegalNotices);
  p.mistral_model = texteOpt(idx, s, btp::mistralModel);
  p.delai_paiement_jours = entierOpt(idx, s, btp::paymentDelayDays);
  p.taux_penalites_retard = idx.nombre(s, btp::latePenaltyRate);
  p.retenue_garantie_pct_defaut = idx.nombre(s, btp::defaultRetentionPct);
  p.texte_escompte = texteOpt(idx, s, btp::earlyPaymentDiscountText);
  return p;
}

std::optional<Ouvrage> lireOuvrage(const IndexQuads& idx, std::string_view iri) {
  auto id = idOuvrage(iri);
  // A sub-resource of a work package also yields its id, so `racine` must be tested, or a
  // component's IRI would be read as the package itself.
  if (!id || !id->racine) return std::nullopt;
  // Warnings raised while reading the components are dropped, as this signature has no list to
  // return them in.
  Avertissements ignores;
  return ouvrageDepuis(idx, iri, id->id, ignores);
}

std::optional<Facture> lireFacture(const IndexQuads& idx, std::string_view s) {
  auto id = idFacture(s);
  auto doc = texteOpt(idx, s, btp::invoiceDocument);
  if (!id || !doc) return std::nullopt;
  // With exceptions turned off, invalid JSON gives a discarded value, which is not an object, so a
  // single test covers both broken text and a document of another shape.
  auto j = json::parse(*doc, nullptr, false);
  if (!j.is_object()) return std::nullopt;
  try {
    auto f = j.get<Facture>();
    // The identifier in the IRI replaces the one in the document, which keeps the record tied to
    // the subject it was read from.
    f.id = *id;
    return f;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<Plan> lirePlan(const IndexQuads& idx, std::string_view s) {
  auto ids = idsPlan(s);
  if (!ids) return std::nullopt;
  Plan p;
  p.id = ids->autre;
  p.projet_id = ids->devis;
  // The file name is tried first, then the label, then the record's initial name.
  p.file_name = texte(idx, s, btp::drawingFileName, texte(idx, s, rdfs::label, p.file_name));
  p.page_count = entier(idx, s, btp::drawingPageCount);
  p.blob_key = texte(idx, s, btp::drawingBlobKey);
  p.cree_le = entier(idx, s, btp::createdAt);
  p.modifie_le = entier(idx, s, btp::modifiedAt);
  for (auto pg : idx.iris(s, btp::hasDrawingPage)) {
    PagePlan page;
    // The index statement wins, then the number in the page's IRI, then 0. Pages are sorted on
    // this value below, so it also decides their place in the plan.
    page.index = entier(idx, pg, btp::drawingPageIndex, idsPagePlan(pg) ? idsPagePlan(pg)->index : 0);
    page.calibrated = idx.booleen(pg, btp::pageCalibrated).value_or(false);
    page.scale_pixels = idx.nombre(pg, btp::pageScalePixels);
    page.scale_real = idx.nombre(pg, btp::pageScaleReal);
    page.scale_unit =
        codeLitteral<UniteCalibration>(idx, pg, btp::pageScaleUnit).value_or(UniteCalibration::m);
    for (auto ms : idx.iris(pg, btp::hasPlanMeasurement)) {
      MesurePlan m;
      auto mi = idsMesure(ms);
      // When the IRI is not a recognised measurement, its last segment serves as the id. Without
      // any slash, `rfind` gives `npos`, and adding 1 wraps to 0, so the whole IRI is taken.
      m.id = mi ? mi->mesure : std::string(ms.substr(ms.rfind('/') + 1));
      m.kind = codeLitteral<TypeMesure>(idx, ms, btp::measurementKind).value_or(TypeMesure::length);
      m.quantity = idx.nombre(ms, btp::measurementQuantity, 0);
      m.unit = codeLitteral<UniteMesure>(idx, ms, btp::measurementUnit).value_or(UniteMesure::m);
      m.label = texteOpt(idx, ms, btp::measurementLabel);
      m.geometry_json = texteOpt(idx, ms, btp::measurementGeometryJson);
      m.height = idx.nombre(ms, btp::measurementHeight);
      // Only the last segment of the target is kept, and decoded as ids are percent-encoded in
      // IRIs: a target ending in `/a%20b` gives `a b`.
      if (auto cible = idx.iri(ms, btp::feedsQuoteLine))
        m.feeds_ligne_id = decoderComposant(cible->substr(cible->rfind('/') + 1));
      page.measurements.push_back(std::move(m));
    }
    p.pages.push_back(std::move(page));
  }
  // Stable, so pages that share an index keep the order of their links.
  std::stable_sort(p.pages.begin(), p.pages.end(),
                   [](const auto& a, const auto& b) { return a.index < b.index; });
  return p;
}

Extraction extraireDepuisQuads(const IndexQuads& idx) {
  Extraction e;
  for (auto s : idx.sujetsDeClasse(btp::Organization))
    if (auto r = lireClient(idx, s)) e.clients.push_back(std::move(*r));
  for (auto s : idx.sujetsDeClasse(btp::Material))
    if (auto r = lireMateriau(idx, s)) e.materiaux.push_back(std::move(*r));
  for (auto s : idx.sujetsDeClasse(btp::EquipmentCatalogItem))
    if (auto r = lireEngin(idx, s)) e.engins.push_back(std::move(*r));
  for (auto s : idx.sujetsDeClasse(btp::ReusableToolCatalogItem))
    if (auto r = lireMaterielReutilisable(idx, s)) e.materielsReutilisables.push_back(std::move(*r));
  // Frozen packages carry the same class as catalogue ones, so their IRI ending keeps them out of
  // the catalogue; they are reached through their line.
  for (auto s : idx.sujetsDeClasse(btp::WorkPackage))
    if (!s.ends_with("/snapshot-ouvrage"))
      if (auto r = lireOuvrage(idx, s)) e.ouvrages.push_back(std::move(*r));
  e.parametres = lireParametresGraphe(idx);
  for (auto s : idx.sujetsDeClasse(btp::QuoteProject))
    if (auto r = lireDevis(idx, s, e.avertissements)) e.devis.push_back(std::move(*r));
  for (auto s : idx.sujetsDeClasse(btp::DrawingDocument))
    if (auto r = lirePlan(idx, s)) e.plans.push_back(std::move(*r));
  for (auto s : idx.sujetsDeClasse(btp::Invoice))
    if (auto r = lireFacture(idx, s)) e.factures.push_back(std::move(*r));
  // A consistency check that only warns and removes nothing. The quote's IRI is rebuilt from the
  // id inside the line's IRI and looked for among the `belongsToQuote` targets: a line without
  // targets passes, and one match among several is enough.
  for (auto s : idx.sujetsDeClasse(btp::QuoteLine)) {
    auto ids = idsLigne(s);
    if (!ids) continue;
    auto cibles = idx.iris(s, btp::belongsToQuote);
    const auto propre = iriDevis(ids->devis);
    if (!cibles.empty() && std::find(cibles.begin(), cibles.end(), propre) == cibles.end())
      e.avertissements.push_back("Ligne " + std::string(s) + " : belongsToQuote inattendu");
  }
  return e;
}

Extraction extraireDepuisQuads(std::vector<Quad> quads) {
  // The temporary index lives until the inner call returns, so records must own their text and
  // keep no view into it.
  return extraireDepuisQuads(IndexQuads(std::move(quads)));
}

}  // namespace merovak::graph
