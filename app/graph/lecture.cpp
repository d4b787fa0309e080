#include "app/graph/lecture.hpp"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "app/graph/iri.hpp"
#include "app/graph/vocabulaire.hpp"

namespace merovak::graph {

namespace {

using nlohmann::json;

// ---- Field helpers ----------------------------------------------------------------------------

std::string texte(const IndexQuads& idx, std::string_view s, const std::string& p, std::string defaut = {}) {
  auto l = idx.litteral(s, p);
  return l ? std::string(*l) : defaut;
}
std::optional<std::string> texteOpt(const IndexQuads& idx, std::string_view s, const std::string& p) {
  auto l = idx.litteral(s, p);
  return l ? std::optional<std::string>(*l) : std::nullopt;
}
std::optional<std::int64_t> entierOpt(const IndexQuads& idx, std::string_view s, const std::string& p) {
  auto v = idx.nombre(s, p);
  if (!v || std::fabs(*v) > 9.0e18) return std::nullopt;
  return static_cast<std::int64_t>(std::llround(*v));
}
std::int64_t entier(const IndexQuads& idx, std::string_view s, const std::string& p, std::int64_t defaut = 0) {
  return entierOpt(idx, s, p).value_or(defaut);
}
std::optional<std::vector<std::string>> tags(const IndexQuads& idx, std::string_view s) {
  auto l = idx.litteraux(s, btp::catalogTag);
  if (l.empty()) return std::nullopt;
  return std::vector<std::string>(l.begin(), l.end());
}
// A code: the class link wins, then the literal when it is in the list.
template <class E>
std::optional<E> codeLu(const IndexQuads& idx, std::string_view s, const std::string& pLitteral,
                        const std::string& pClasse) {
  for (auto iri : idx.iris(s, pClasse))
    if (auto v = codeDepuisClasse<E>(iri)) return v;
  if (auto l = idx.litteral(s, pLitteral)) return depuisCode<E>(*l);
  return std::nullopt;
}
template <class E>
std::optional<E> codeLitteral(const IndexQuads& idx, std::string_view s, const std::string& p) {
  auto l = idx.litteral(s, p);
  return l ? depuisCode<E>(*l) : std::nullopt;
}
template <class T>
std::optional<T> jsonLu(std::optional<std::string_view> texteJson) {
  if (!texteJson) return std::nullopt;
  try {
    return json::parse(*texteJson).get<T>();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}
std::optional<ParametresMarge> marges(const IndexQuads& idx, std::string_view s, const std::string& fc,
                                      const std::string& fop, const std::string& fg, const std::string& ba) {
  ParametresMarge m{idx.nombre(s, fc), idx.nombre(s, fop), idx.nombre(s, fg), idx.nombre(s, ba)};
  if (m == ParametresMarge{}) return std::nullopt;
  return m;
}

// ---- Price decomposition from the cost buckets ----------------------------------------------------
// The markup chain on the company defaults 12, 4, 8, 12 with the line's override (the reader has no
// settings at hand).
double arrondi(double v) { return std::floor(v * 100 + 0.5) / 100; }

PrixDecompose prixDepuisPostes(double mat, double mo, double matl, const ParametresMarge& o) {
  const double fc = o.frais_chantier_pct.value_or(12), fop = o.frais_operation_pct.value_or(4),
               fg = o.frais_generaux_pct.value_or(8), ba = o.benefice_aleas_pct.value_or(12);
  const double d = mat + mo + matl;
  const double fcHt = fc / 100 * d, oh = d * ((fop + fg) / 100), cp = d + fcHt, cr = cp + oh;
  const double baHt = ba / 100 * cr, pv = d + fcHt + oh + baHt;
  PrixDecompose p;
  p.cout_matieres_ht = arrondi(mat);
  p.cout_main_oeuvre_ht = arrondi(mo);
  p.cout_materiel_ht = arrondi(matl);
  p.cout_sous_traitance_ht = 0;
  p.debourse_sec = arrondi(d);
  p.frais_chantier_pct = fc;
  p.frais_chantier_ht = arrondi(fcHt);
  p.cout_production = arrondi(cp);
  p.frais_operation_pct = fop;
  p.frais_generaux_pct = fg;
  p.overhead_ht = arrondi(oh);
  p.cout_revient = arrondi(cr);
  p.benefice_aleas_pct = ba;
  p.benefice_aleas_ht = arrondi(baHt);
  p.prix_vente_ht = arrondi(pv);
  p.coefficient_k = d > 0 ? arrondi(pv / d) : 0;
  return p;
}

// ---- Components -----------------------------------------------------------------------------------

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
  c.prix_unitaire_override = idx.nombre(s, btp::needUnitPriceOverrideHT);
  c.effectif_travailleurs = idx.nombre(s, btp::needWorkforceCount);
  c.prix_achat_ht_override = idx.nombre(s, btp::needPurchasePriceHTOverride);
  c.frais_transport_pct_override = idx.nombre(s, btp::needTransportPctOverride);
  c.frais_manutention_pct_override = idx.nombre(s, btp::needHandlingPctOverride);
  c.pertes_pct_override = idx.nombre(s, btp::needWastePctOverride);
  c.mode_calcul_materiel = codeLitteral<ModeCalculMateriel>(idx, s, btp::needMaterielCalcMode);
  c.marge_materiel_pct = idx.nombre(s, btp::needMaterielMarginPct);
  if (auto role = codeLu<RoleMateriel>(idx, s, btp::needMaterielRole, btp::hasEquipmentNeedRole)) c.materiel_role = role;
  auto distance = idx.nombre(s, btp::needDistanceDechargeKm);
  auto acces = idx.litteral(s, btp::needSiteAccessibility);
  auto rotations = idx.nombre(s, btp::needRotationsPerDayEstimate);
  if (distance || (acces && !acces->empty()) || rotations)
    c.conditions_engin = ConditionsEngin{distance, acces ? depuisCode<Accessibilite>(*acces) : std::nullopt, rotations};
  return c;
}

std::vector<Composant> lireComposants(const IndexQuads& idx, std::string_view proprietaire, const std::string& lien,
                                      Avertissements& av) {
  std::vector<std::pair<double, Composant>> lus;
  for (auto s : idx.iris(proprietaire, lien))
    if (auto c = lireComposant(idx, s, av)) lus.emplace_back(idx.nombre(s, btp::needSortIndex, 0), std::move(*c));
  std::stable_sort(lus.begin(), lus.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Composant> res;
  for (auto& [_, c] : lus) res.push_back(std::move(c));
  return res;
}

// The statements of a work package (catalogue or frozen) on `s`, with the given id.
Ouvrage ouvrageDepuis(const IndexQuads& idx, std::string_view s, std::string id, Avertissements& av) {
  Ouvrage o;
  o.id = std::move(id);
  o.nom = texte(idx, s, rdfs::label, o.nom);
  o.unite = texte(idx, s, btp::unit, o.unite);
  o.cree_le = entier(idx, s, btp::createdAt);
  o.code = texteOpt(idx, s, btp::code);
  o.description = texteOpt(idx, s, btp::description);
  o.pricing = marges(idx, s, btp::workPackagePricingFraisChantierPct, btp::workPackagePricingFraisOperationPct,
                     btp::workPackagePricingFraisGenerauxPct, btp::workPackagePricingBeneficeAleasPct);
  o.tva = idx.nombre(s, btp::workPackageVatRate);
  o.tags = tags(idx, s);
  o.composants = lireComposants(idx, s, btp::hasWorkPackageBesoin, av);
  // Earlier versions kept the whole work package as one JSON document.
  if (auto doc = idx.litteral(s, btp::jsonDocument); doc && o.composants.empty()) {
    try {
      json j = json::parse(*doc);
      if (j.contains("composants") && j["composants"].is_array())
        o.composants = j["composants"].get<std::vector<Composant>>();
      if (!o.description && j.contains("description") && j["description"].is_string())
        o.description = j["description"].get<std::string>();
      if (!o.pricing && j.contains("pricing") && j["pricing"].is_object()) o.pricing = j["pricing"].get<ParametresMarge>();
      if (!o.tva && j.contains("tva") && j["tva"].is_number()) o.tva = j["tva"].get<double>();
      if (!o.tags && j.contains("tags") && j["tags"].is_array()) o.tags = j["tags"].get<std::vector<std::string>>();
    } catch (const std::exception&) {
      // A legacy document that does not parse is ignored.
    }
  }
  return o;
}

Client clientDepuis(const IndexQuads& idx, std::string_view s, std::string id, std::string nomDefaut) {
  Client c;
  c.id = std::move(id);
  c.nom = texte(idx, s, rdfs::label, std::move(nomDefaut));
  c.adresse = texteOpt(idx, s, btp::address);
  c.telephone = texteOpt(idx, s, btp::phone);
  c.email = texteOpt(idx, s, btp::email);
  c.notes = texteOpt(idx, s, btp::description);
  c.type_client = codeLu<TypeClient>(idx, s, btp::clientType, btp::hasClientSegment);
  c.region = codeLu<Region>(idx, s, btp::region, btp::hasAdministrativeRegion);
  c.cree_le = entier(idx, s, btp::createdAt);
  return c;
}

}  // namespace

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
  m.duree_vie_annees = idx.nombre(s, btp::usefulLifeYears);
  m.nombre_utilisations = entierOpt(idx, s, btp::usefulLifeUses);
  m.tags = tags(idx, s);
  return m;
}

std::optional<Parametres> lireParametresGraphe(const IndexQuads& idx) {
  const std::string s = iriParametres();
  if (!idx.aType(s, btp::CompanySettings)) return std::nullopt;
  Parametres p;
  p.nom_entreprise = texte(idx, s, btp::companyName);
  p.siret = texte(idx, s, btp::siret);
  p.adresse = texte(idx, s, btp::address);
  p.telephone = texte(idx, s, btp::phone);
  p.email = texte(idx, s, btp::email);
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
  return p;
}

std::optional<Ouvrage> lireOuvrage(const IndexQuads& idx, std::string_view iri) {
  auto id = idOuvrage(iri);
  if (!id || !id->racine) return std::nullopt;
  Avertissements ignores;
  return ouvrageDepuis(idx, iri, id->id, ignores);
}

std::optional<LigneDevis> lireLigne(const IndexQuads& idx, std::string_view s, Avertissements& av) {
  auto ids = idsLigne(s);
  if (!ids) return std::nullopt;
  auto recette = lireComposants(idx, s, btp::hasBesoin, av);
  if (recette.empty()) {
    if (auto doc = idx.litteral(s, btp::jsonDocument)) {
      if (auto ancienne = jsonLu<LigneDevis>(doc)) return ancienne;
      av.push_back("Ligne JSON illisible: " + std::string(s));
    }
  }
  if (recette.empty() && !idx.litteral(s, btp::lineOrder) && !idx.litteral(s, rdfs::label)) return std::nullopt;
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
    ParametresMarge base = override.value_or(ParametresMarge{});
    if (m->frais_chantier_pct) base.frais_chantier_pct = m->frais_chantier_pct;
    if (m->frais_operation_pct) base.frais_operation_pct = m->frais_operation_pct;
    if (m->frais_generaux_pct) base.frais_generaux_pct = m->frais_generaux_pct;
    if (m->benefice_aleas_pct) base.benefice_aleas_pct = m->benefice_aleas_pct;
    override = base;
  }
  l.pricing_override = override;
  if (auto snap = idx.iri(s, btp::referencesLineOuvrageSnapshot); snap && idsSnapshotOuvrage(*snap)) {
    if (idx.aType(*snap, btp::WorkPackage))
      l.ouvrage_snapshot = ouvrageDepuis(idx, *snap, "snap-ouv:" + ids->devis + ":" + ids->autre, av);
  } else {
    l.ouvrage_snapshot = jsonLu<Ouvrage>(idx.litteral(s, btp::lineOuvrageSnapshotJson));
  }
  if (!recette.empty()) l.manuel_recette = std::move(recette);
  if (auto ref = idx.iri(s, btp::referencesWorkPackage); ref && idOuvrage(*ref))
    l.ouvrage_id = idOuvrage(*ref)->id;
  else if (l.ouvrage_snapshot && !l.ouvrage_snapshot->id.starts_with("snap-ouv:"))
    l.ouvrage_id = l.ouvrage_snapshot->id;
  auto dsMat = idx.nombre(s, btp::lineManuelDsMaterialsHT), dsMo = idx.nombre(s, btp::lineManuelDsLaborHT),
       dsMatl = idx.nombre(s, btp::lineManuelDsEquipmentHT), dsSt = idx.nombre(s, btp::lineManuelDsSousTraitanceHT);
  if (dsMat || dsMo || dsMatl || dsSt)
    l.manuel_ds = DebourseSecManuel{dsMat.value_or(0), dsMo.value_or(0), dsMatl.value_or(0), dsSt};
  if (auto parent = idx.iri(s, btp::lineParentQuoteLine))
    if (auto p = idsLigne(*parent)) l.ligne_parent_id = p->autre;
  if (idx.booleen(s, btp::isQuoteLineGroup).value_or(false)) l.est_ligne_regroupement = true;
  l.quantite_pilotee_par_plan = idx.booleen(s, btp::quantityDrivenByPlan);
  l.ds_saisie_directe = idx.booleen(s, btp::lineDirectDsSaisie).value_or(false);
  l.mode_ordonnancement = codeLitteral<ModeOrdonnancement>(idx, s, btp::lineSchedulingMode);
  l.type_ligne = codeLitteral<TypeLigne>(idx, s, btp::lineStructureType);
  l.heures_unitaires = idx.nombre(s, btp::lineHeuresUnitaires);
  l.cout_unitaire_ht = idx.nombre(s, btp::lineInternalUnitCostHT);
  l.notes = texteOpt(idx, s, btp::lineNotes);
  l.numero = texteOpt(idx, s, btp::lineDisplayNumber);
  l.categorie_id = texteOpt(idx, s, btp::lineCategoryId);
  // Price decomposition: recomputed from the cost nodes, else the legacy fifteen properties.
  auto noeud = [&](std::string_view kind) { return iriNoeudCout(ids->devis, ids->autre, kind); };
  auto montantDs = idx.nombre(noeud("debourse-sec"), od::montantHT);
  if ((idx.iri(s, btp::hasSellingPrice) || idx.litteral(noeud("debourse-sec"), od::montantHT)) && montantDs) {
    l.prix_decompose = prixDepuisPostes(idx.nombre(noeud("materiaux"), od::montantHT, 0),
                                        idx.nombre(noeud("main-oeuvre"), od::montantHT, 0),
                                        idx.nombre(noeud("materiel"), od::montantHT, 0),
                                        l.pricing_override.value_or(ParametresMarge{}));
  } else if (idx.litteral(s, btp::lineDecomposedDebourseSec)) {
    auto n = [&](const std::string& p) { return idx.nombre(s, p, 0); };
    l.prix_decompose = PrixDecompose{n(btp::lineDecomposedMaterialsCostHT), n(btp::lineDecomposedLaborCostHT),
                                     n(btp::lineDecomposedEquipmentCostHT), 0,
                                     n(btp::lineDecomposedDebourseSec), n(btp::lineDecomposedSiteOverheadPct),
                                     n(btp::lineDecomposedSiteOverheadHT), n(btp::lineDecomposedProductionCost),
                                     n(btp::lineDecomposedOpsOverheadPct), n(btp::lineDecomposedGeneralOverheadPct),
                                     n(btp::lineDecomposedOverheadHT), n(btp::lineDecomposedRevientCost),
                                     n(btp::lineDecomposedProfitRiskPct), n(btp::lineDecomposedProfitRiskHT),
                                     n(btp::lineDecomposedSellingPriceHT), n(btp::lineDecomposedCoefficientK)};
  }
  return l;
}

std::optional<Devis> lireDevis(const IndexQuads& idx, std::string_view s, Avertissements& av) {
  auto id = idDevis(s);
  if (!id) return std::nullopt;
  Devis d;
  d.id = *id;
  // Lines: hasQuoteLine first, then lines that only point to the quote.
  std::vector<std::string_view> iris = idx.iris(s, btp::hasQuoteLine);
  for (auto l : idx.appartenantA(s))
    if (idx.aType(l, btp::QuoteLine) && std::find(iris.begin(), iris.end(), l) == iris.end()) iris.push_back(l);
  for (std::size_t i = 0; i < iris.size(); ++i)
    if (std::find(iris.begin(), iris.begin() + static_cast<long>(i), iris[i]) == iris.begin() + static_cast<long>(i))
      if (auto l = lireLigne(idx, iris[i], av)) d.lignes.push_back(std::move(*l));
  std::stable_sort(d.lignes.begin(), d.lignes.end(), [](const auto& a, const auto& b) { return a.ordre < b.ordre; });

  if (auto ref = idx.litteral(s, btp::clientRef))
    d.client_id = std::string(*ref);
  else if (auto org = idx.iri(s, btp::hasClient))
    d.client_id = idOrganisation(*org);
  auto snap = idx.iri(s, btp::hasClientSnapshot);
  if (snap && idDevisDuClientSnapshot(*snap) && idx.aType(*snap, btp::OrganizationSnapshot))
    d.client_snapshot = clientDepuis(idx, *snap, "snap:" + d.id, "Client");
  else
    d.client_snapshot = jsonLu<Client>(idx.litteral(s, btp::clientSnapshotDocument));
  auto acces = codeLitteral<Accessibilite>(idx, s, btp::siteAccessibility);
  auto distance = idx.nombre(s, btp::distanceDechargeKm);
  if (acces || distance) d.conditions_chantier = ConditionsChantier{acces, distance};
  if (auto cats = idx.litteral(s, btp::projectCategoriesJson)) {
    auto j = json::parse(*cats, nullptr, false);
    if (j.is_array()) d.categories_devis = jsonLu<std::vector<CategorieDevis>>(cats);
  }
  if (auto pricing = idx.litteral(s, btp::projectPricingJson)) {
    auto j = json::parse(*pricing, nullptr, false);
    if (j.is_object()) d.pricing = jsonLu<ParametresMarge>(pricing);
  }
  // Zones and work bundles of this quote.
  std::vector<ZoneChantier> zones;
  for (auto z : idx.iris(s, btp::hasChantierZone)) {
    auto ids = idsZone(z);
    if (!ids || ids->devis != d.id || !idx.aType(z, btp::ChantierZone)) continue;
    ZoneChantier zone;
    zone.id = ids->autre;
    zone.nom = texte(idx, z, rdfs::label, zone.nom);
    zone.ordre = entier(idx, z, btp::zoneOrder);
    zone.description = texteOpt(idx, z, btp::description);
    zone.bot_zone_iri = texteOpt(idx, z, btp::alignedBotZone);
    zones.push_back(std::move(zone));
  }
  std::stable_sort(zones.begin(), zones.end(), [](const auto& a, const auto& b) { return a.ordre < b.ordre; });
  if (!zones.empty()) d.zones_chantier = std::move(zones);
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
    for (auto l : idx.iris(b, btp::includesQuoteLine))
      if (auto li = idsLigne(l); li && li->devis == d.id) lot.ligne_ids.push_back(li->autre);
    std::vector<std::pair<double, std::string>> sequence;
    for (auto entree : idx.litteraux(b, btp::bundleLineSequence)) {
      auto p = entree.find(':');
      if (p == std::string_view::npos) continue;
      if (auto pos = lireNombre(entree.substr(0, p))) sequence.emplace_back(*pos, std::string(entree.substr(p + 1)));
    }
    std::stable_sort(sequence.begin(), sequence.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    if (!sequence.empty()) {
      lot.ligne_ids_ordre.emplace();
      for (auto& [_, id] : sequence) lot.ligne_ids_ordre->push_back(std::move(id));
    }
    if (auto zone = idx.iri(b, btp::bundleInZone))
      if (auto z = idsZone(*zone)) lot.zone_id = z->autre;
    std::vector<std::string> apres;
    for (auto x : idx.precedant(b))
      if (auto xi = idsLotTravaux(x); xi && xi->devis == d.id) apres.push_back(xi->autre);
    if (!apres.empty()) lot.apres_lot_ids = std::move(apres);
    std::vector<std::string> paralleles;
    for (auto x : idx.iris(b, btp::bundleParallelWith))
      if (auto xi = idsLotTravaux(x)) paralleles.push_back(xi->autre);
    if (!paralleles.empty()) lot.parallele_avec_lot_ids = std::move(paralleles);
    lot.mode = codeLitteral<ModeOrdonnancement>(idx, b, btp::bundleSchedulingMode).value_or(ModeOrdonnancement::independent);
    lots.push_back(std::move(lot));
  }
  std::stable_sort(lots.begin(), lots.end(), [](const auto& a, const auto& b) { return a.ordre < b.ordre; });
  if (!lots.empty()) d.lots_travaux = std::move(lots);

  d.numero = texte(idx, s, btp::quoteNumber, d.numero);
  d.nom_chantier = texte(idx, s, rdfs::label, d.nom_chantier);
  d.statut = codeLu<StatutDevis>(idx, s, btp::quoteStatus, btp::hasQuoteLifecycleStatus).value_or(StatutDevis::brouillon);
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

std::optional<Plan> lirePlan(const IndexQuads& idx, std::string_view s) {
  auto ids = idsPlan(s);
  if (!ids) return std::nullopt;
  Plan p;
  p.id = ids->autre;
  p.projet_id = ids->devis;
  p.file_name = texte(idx, s, btp::drawingFileName, texte(idx, s, rdfs::label, p.file_name));
  p.page_count = entier(idx, s, btp::drawingPageCount);
  p.blob_key = texte(idx, s, btp::drawingBlobKey);
  p.cree_le = entier(idx, s, btp::createdAt);
  p.modifie_le = entier(idx, s, btp::modifiedAt);
  for (auto pg : idx.iris(s, btp::hasDrawingPage)) {
    PagePlan page;
    page.index = entier(idx, pg, btp::drawingPageIndex, idsPagePlan(pg) ? idsPagePlan(pg)->index : 0);
    page.calibrated = idx.booleen(pg, btp::pageCalibrated).value_or(false);
    page.scale_pixels = idx.nombre(pg, btp::pageScalePixels);
    page.scale_real = idx.nombre(pg, btp::pageScaleReal);
    page.scale_unit = codeLitteral<UniteCalibration>(idx, pg, btp::pageScaleUnit).value_or(UniteCalibration::m);
    for (auto ms : idx.iris(pg, btp::hasPlanMeasurement)) {
      MesurePlan m;
      auto mi = idsMesure(ms);
      m.id = mi ? mi->mesure : std::string(ms.substr(ms.rfind('/') + 1));
      m.kind = codeLitteral<TypeMesure>(idx, ms, btp::measurementKind).value_or(TypeMesure::length);
      m.quantity = idx.nombre(ms, btp::measurementQuantity, 0);
      m.unit = codeLitteral<UniteMesure>(idx, ms, btp::measurementUnit).value_or(UniteMesure::m);
      m.label = texteOpt(idx, ms, btp::measurementLabel);
      m.geometry_json = texteOpt(idx, ms, btp::measurementGeometryJson);
      m.height = idx.nombre(ms, btp::measurementHeight);
      if (auto cible = idx.iri(ms, btp::feedsQuoteLine)) m.feeds_ligne_id = decoderComposant(cible->substr(cible->rfind('/') + 1));
      page.measurements.push_back(std::move(m));
    }
    p.pages.push_back(std::move(page));
  }
  std::stable_sort(p.pages.begin(), p.pages.end(), [](const auto& a, const auto& b) { return a.index < b.index; });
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
  for (auto s : idx.sujetsDeClasse(btp::WorkPackage))
    if (!s.ends_with("/snapshot-ouvrage"))
      if (auto r = lireOuvrage(idx, s)) e.ouvrages.push_back(std::move(*r));
  e.parametres = lireParametresGraphe(idx);
  for (auto s : idx.sujetsDeClasse(btp::QuoteProject))
    if (auto r = lireDevis(idx, s, e.avertissements)) e.devis.push_back(std::move(*r));
  for (auto s : idx.sujetsDeClasse(btp::DrawingDocument))
    if (auto r = lirePlan(idx, s)) e.plans.push_back(std::move(*r));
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

Extraction extraireDepuisQuads(std::vector<Quad> quads) { return extraireDepuisQuads(IndexQuads(std::move(quads))); }

}  // namespace merovak::graph
