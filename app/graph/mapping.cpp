/*
 * Turns the application's records (settings, clients, catalogue items, quotes, invoices, plans)
 * into lists of RDF statements. Each builder starts an empty list, binds a subject IRI to it
 * through the small appending helper, and returns the list by value. Children are linked by IRI
 * from the parent's builder, while their own statements come from a separate builder that computes
 * the same IRI from the same ids, so both sides have to change together. The composite builders
 * for a catalogue work package, a full line and a full quote concatenate those lists. There is no
 * state shared between calls.
 */
#include "app/graph/mapping.hpp"

#include <nlohmann/json.hpp>

#include "app/graph/vocabulaire.hpp"

namespace merovak::graph {

namespace {

// Appends the statements of one subject, one helper per condition of the mapping.
struct Sujet {
  // A reference to the caller's list: copies of a Sujet append to the same list, several subjects
  // can write to it in turn, and the list must outlive them all.
  Quads& q;
  std::string s;

  void type(const std::string& classe) { q.push_back(quadIri(s, rdf::type, classe)); }
  void iri(const std::string& p, std::string o) { q.push_back(quadIri(s, p, std::move(o))); }
  // Writes the value even when it is the empty string; texteSiDefini is the variant that drops it.
  void texte(const std::string& p, std::string v) { q.push_back(quadLitteral(s, p, std::move(v))); }
  // "if set": present and not empty.
  void texteSiDefini(const std::string& p, const std::optional<std::string>& v) {
    // Absent and empty both leave no statement, so the two cannot be told apart in the result.
    if (v && !v->empty()) texte(p, *v);
  }
  void decimal(const std::string& p, double v) { q.push_back(quadDecimal(s, p, v)); }
  // "if not null": present, 0 included.
  void decimal(const std::string& p, const std::optional<double>& v) {
    // `*v` is a plain double, so this picks the overload above and does not call itself.
    if (v) decimal(p, *v);
  }
  void entier(const std::string& p, std::int64_t v) { q.push_back(quadEntier(s, p, v)); }
  void entier(const std::string& p, const std::optional<std::int64_t>& v) {
    // Same rule as for decimals: an absent value leaves no statement, while a present 0 is
    // written.
    if (v) entier(p, *v);
  }
  void booleen(const std::string& p, bool v) { q.push_back(quadBooleen(s, p, v)); }
  // A code: the literal, then the link to its class.
  template <class E>
  void codeAvecClasse(const std::string& pLitteral, const std::string& pClasse, const std::optional<E>& v) {
    // An absent code writes neither statement, so the literal and the class link always come as a
    // pair. E is deduced from the optional, which is why a caller holding a bare enum has to wrap
    // it first.
    if (!v) return;
    texte(pLitteral, std::string(code(*v)));
    iri(pClasse, iriClasse(*v));
  }
  // One statement per tag. An absent list and an empty one give the same result, and the position
  // of a tag is not recorded.
  void tags(const std::optional<std::vector<std::string>>& t) {
    if (t)
      for (const auto& tag : *t) texte(btp::catalogTag, tag);
  }
};

// Shared by the live client and the copy frozen in a quote: the caller picks the subject and the
// class, and both get the same properties. The Sujet is taken by value, yet its statements still
// land in the caller's list. The client's id is not written as a property here.
void client(Sujet s, const std::string& classe, const Client& c) {
  s.type(classe);
  s.texte(rdfs::label, c.nom);
  s.entier(btp::createdAt, c.cree_le);
  s.texteSiDefini(btp::address, c.adresse);
  s.texteSiDefini(btp::phone, c.telephone);
  s.texteSiDefini(btp::email, c.email);
  s.codeAvecClasse(btp::clientType, btp::hasClientSegment, c.type_client);
  s.codeAvecClasse(btp::region, btp::hasAdministrativeRegion, c.region);
  s.texteSiDefini(btp::description, c.notes);
  s.texteSiDefini(btp::siret, c.siret);
}

// Need class of a component type. Equipment and machines share one class. The unknown type would
// also end there, but quadsComposants handles it before calling.
const std::string& classeBesoin(TypeComposant t) {
  switch (t) {
    case TypeComposant::materiau:
      return btp::BesoinMatiere;
    case TypeComposant::main_oeuvre:
      return btp::BesoinMainOeuvre;
    case TypeComposant::materiel:
    case TypeComposant::engin:
    case TypeComposant::inconnu:
      // With no default label, compilers that check switches over enums can point out an
      // enumerator added later and not handled here.
      break;
  }
  return btp::BesoinMateriel;
}

}  // namespace

// The settings have a single fixed subject, with no id in the IRI.
Quads quadsParametres(const Parametres& p) {
  Quads q;
  Sujet s{q, iriParametres()};
  s.type(btp::CompanySettings);
  // The label needs a visible name: with an empty nom_entreprise it reads "Paramètres —
  // entreprise", while companyName below keeps the empty string.
  s.texte(rdfs::label,
          "Paramètres — " + (p.nom_entreprise.empty() ? std::string("entreprise") : p.nom_entreprise));
  // These five identity fields are written even when empty; the optional texts further down leave
  // no statement in that case.
  s.texte(btp::companyName, p.nom_entreprise);
  s.texte(btp::siret, p.siret);
  s.texte(btp::address, p.adresse);
  s.texte(btp::phone, p.telephone);
  s.texte(btp::email, p.email);
  s.decimal(btp::defaultLaborRateHT, p.taux_horaire_moyen);
  s.decimal(btp::defaultVatRate, p.taux_tva_defaut);
  s.decimal(btp::defaultSiteOverheadPct, p.frais_chantier_pct_defaut);
  s.decimal(btp::defaultOpsOverheadPct, p.frais_operation_pct_defaut);
  s.decimal(btp::defaultGeneralOverheadPct, p.frais_generaux_pct_defaut);
  s.decimal(btp::defaultProfitRiskPct, p.benefice_aleas_pct_defaut);
  s.codeAvecClasse(btp::region, btp::hasAdministrativeRegion, p.region);
  s.texteSiDefini(btp::iban, p.iban);
  s.texteSiDefini(btp::paymentTerms, p.conditions_paiement);
  s.texteSiDefini(btp::legalForm, p.forme_juridique);
  s.texteSiDefini(btp::shareCapital, p.capital_social);
  s.texteSiDefini(btp::rcsNumber, p.numero_rcs);
  s.texteSiDefini(btp::apeCode, p.code_ape);
  s.texteSiDefini(btp::vatIntraNumber, p.tva_intracom);
  s.texteSiDefini(btp::decennialInsurance, p.assurance_decennale);
  s.texteSiDefini(btp::pdfLegalNotices, p.mentions_legales_pdf);
  s.texteSiDefini(btp::mistralModel, p.mistral_model);
  s.entier(btp::paymentDelayDays, p.delai_paiement_jours);
  s.decimal(btp::latePenaltyRate, p.taux_penalites_retard);
  s.decimal(btp::defaultRetentionPct, p.retenue_garantie_pct_defaut);
  s.texteSiDefini(btp::earlyPaymentDiscountText, p.texte_escompte);
  return q;
}

Quads quadsClient(const Client& c) {
  Quads q;
  client({q, iriOrganisation(c.id)}, btp::Organization, c);
  return q;
}

// The subject is derived from the quote's id and not the client's, so a quote has one snapshot
// subject whichever client it was taken from. quadsDevis links to it with the same IRI function.
Quads quadsClientSnapshot(std::string_view devisId, const Client& c) {
  Quads q;
  client({q, iriClientSnapshot(devisId)}, btp::OrganizationSnapshot, c);
  return q;
}

// The id survives only inside the subject IRI; components that refer to this material reach it by
// the same iriMateriau.
Quads quadsMateriau(const Materiau& m) {
  Quads q;
  Sujet s{q, iriMateriau(m.id)};
  s.type(btp::Material);
  s.texte(rdfs::label, m.nom);
  s.entier(btp::createdAt, m.cree_le);
  s.texte(btp::unit, m.unite);
  s.decimal(btp::purchasePriceHT, m.prix_achat_ht);
  s.texteSiDefini(btp::refCode, m.ref);
  s.texteSiDefini(btp::description, m.description);
  s.texteSiDefini(btp::supplierLabel, m.fournisseur);
  s.decimal(btp::transportPercentage, m.frais_transport_pct);
  s.decimal(btp::handlingPercentage, m.frais_manutention_pct);
  s.decimal(btp::wastePercentage, m.pertes_pct);
  s.decimal(btp::materialVatRate, m.tva);
  s.tags(m.tags);
  return q;
}

Quads quadsEngin(const Engin& e) {
  Quads q;
  Sujet s{q, iriEngin(e.id)};
  s.type(btp::EquipmentCatalogItem);
  s.texte(rdfs::label, e.nom);
  s.entier(btp::createdAt, e.cree_le);
  s.texte(btp::unit, e.unite);
  s.decimal(btp::unitCostHT, e.cout_unitaire_ht);
  // These three codes are stored as literals only, without the class link that codeAvecClasse
  // would add.
  s.texte(btp::billingMode, std::string(code(e.mode_facturation)));
  s.texte(btp::equipmentFamily, std::string(code(e.famille)));
  s.texte(btp::equipmentOwnership, std::string(code(e.propriete)));
  s.texteSiDefini(btp::supplierLabel, e.fournisseur_label);
  s.texteSiDefini(btp::description, e.description);
  s.decimal(btp::monthlyAmortizationHT, e.amortissement_mensuel_ht);
  s.entier(btp::workingDaysPerMonth, e.jours_ouvrables_mois);
  s.decimal(btp::referenceRotationsPerDay, e.rotations_jour_reference);
  // Both sensitivity flags are derived from the family and written only when true. A camion gets
  // the distance flag, levage and engin_chantier get the accessibility flag, and other families
  // get neither, so a change of family changes the flags too.
  if (e.famille == FamilleEngin::camion) s.booleen(btp::transportDistanceSensitive, true);
  if (e.famille == FamilleEngin::levage || e.famille == FamilleEngin::engin_chantier)
    s.booleen(btp::siteAccessibilitySensitive, true);
  s.tags(e.tags);
  return q;
}

Quads quadsMaterielReutilisable(const MaterielReutilisable& m) {
  Quads q;
  Sujet s{q, iriMaterielReutilisable(m.id)};
  s.type(btp::ReusableToolCatalogItem);
  s.texte(rdfs::label, m.nom);
  s.entier(btp::createdAt, m.cree_le);
  s.decimal(btp::purchasePriceHT, m.cout_achat_ht);
  s.texteSiDefini(btp::description, m.description);
  s.texteSiDefini(btp::supplierLabel, m.fournisseur);
  // Stricter than the optional overload: a lifetime of 0 or less is dropped like an absent one,
  // whereas 5 is written. The number of uses below follows the same rule.
  if (m.duree_vie_annees && *m.duree_vie_annees > 0) s.decimal(btp::usefulLifeYears, *m.duree_vie_annees);
  if (m.nombre_utilisations && *m.nombre_utilisations > 0)
    s.entier(btp::usefulLifeUses, *m.nombre_utilisations);
  s.tags(m.tags);
  return q;
}

// The subject is passed in because the same record is written both as a catalogue entry and as a
// line's snapshot. The components are not included; callers add them with quadsComposants.
Quads quadsOuvrage(std::string_view sujet, const Ouvrage& o) {
  Quads q;
  Sujet s{q, std::string(sujet)};
  s.type(btp::WorkPackage);
  s.texte(rdfs::label, o.nom);
  s.texte(btp::unit, o.unite);
  s.entier(btp::createdAt, o.cree_le);
  s.texteSiDefini(btp::code, o.code);
  s.texteSiDefini(btp::description, o.description);
  if (o.pricing) {
    s.decimal(btp::workPackagePricingFraisChantierPct, o.pricing->frais_chantier_pct);
    s.decimal(btp::workPackagePricingFraisOperationPct, o.pricing->frais_operation_pct);
    s.decimal(btp::workPackagePricingFraisGenerauxPct, o.pricing->frais_generaux_pct);
    s.decimal(btp::workPackagePricingBeneficeAleasPct, o.pricing->benefice_aleas_pct);
  }
  s.decimal(btp::workPackageVatRate, o.tva);
  s.tags(o.tags);
  return q;
}

// Each component becomes a need node linked from the owner, and each need points to one resource.
// Nodes are named by position: the third component gets the need prefix followed by "2" and a sort
// index of 2. Reordering or removing components therefore shifts the IRIs of those after them, so
// a list has to be rewritten as a whole.
Quads quadsComposants(const ContexteComposants& ctx, const std::vector<Composant>& composants) {
  Quads q;
  for (std::size_t i = 0; i < composants.size(); ++i) {
    const Composant& c = composants[i];
    const std::string n = std::to_string(i);
    std::string ressource;
    // The order of the tests matters. A catalogue reference comes first; for a materiel, engin_id
    // wins over materiel_reutilisable_id when both are set. Components that match no reference get
    // a resource of their own, created here.
    if (c.type == TypeComposant::materiau && c.ref_id) {
      ressource = iriMateriau(*c.ref_id);
    } else if ((c.type == TypeComposant::materiel || c.type == TypeComposant::engin) && c.engin_id) {
      ressource = iriEngin(*c.engin_id);
    } else if (c.type == TypeComposant::materiel && c.materiel_reutilisable_id) {
      ressource = iriMaterielReutilisable(*c.materiel_reutilisable_id);
    } else if (c.type == TypeComposant::main_oeuvre) {
      // A resource created here carries the component's name as its label. For a catalogue
      // reference the name is not written at all, so it can only be read from the catalogue item.
      ressource = ctx.prefixeMainOeuvre + n;
      Sujet r{q, ressource};
      r.type(btp::LaborResource);
      r.texte(rdfs::label, c.nom);
    } else {
      ressource = ctx.prefixeEquipement + n;
      Sujet r{q, ressource};
      r.type(btp::EquipmentResource);
      r.texte(rdfs::label, c.nom);
    }
    // The resource's statements, if it has any here, are already in the list; from now on the
    // subject is the need itself.
    Sujet s{q, ctx.prefixeBesoin + n};
    s.type(btp::Besoin);
    // An unknown type keeps its code and no need class, so that it reads back unknown (costing 0).
    if (c.type == TypeComposant::inconnu)
      s.texte(btp::needTypeCode, c.type_inconnu.value_or(""));
    else
      s.type(classeBesoin(c.type));
    // The owner and the link property come from the context, which lets the same code serve a
    // catalogue work package, a line's snapshot and a line's own recipe.
    q.push_back(quadIri(ctx.proprietaire, ctx.lien, s.s));
    s.iri(btp::concerneRessource, ressource);
    s.decimal(btp::needQuantity, c.quantite);
    s.texte(btp::needUnit, c.unite);
    // Statements carry no order of their own, so the position is stored explicitly to let the list
    // be rebuilt in sequence.
    s.entier(btp::needSortIndex, static_cast<std::int64_t>(i));
    // An override of 0 is written and an absent one is not, which keeps "forced to zero" distinct
    // from "use the normal value".
    s.decimal(btp::needUnitPriceOverrideHT, c.prix_unitaire_override);
    s.decimal(btp::needWorkforceCount, c.effectif_travailleurs);
    s.decimal(btp::needPurchasePriceHTOverride, c.prix_achat_ht_override);
    s.decimal(btp::needTransportPctOverride, c.frais_transport_pct_override);
    s.decimal(btp::needHandlingPctOverride, c.frais_manutention_pct_override);
    s.decimal(btp::needWastePctOverride, c.pertes_pct_override);
    s.codeAvecClasse(btp::needMaterielRole, btp::hasEquipmentNeedRole, c.materiel_role);
    if (c.mode_calcul_materiel)
      s.texte(btp::needMaterielCalcMode, std::string(code(*c.mode_calcul_materiel)));
    s.decimal(btp::needMaterielMarginPct, c.marge_materiel_pct);
    // The machine conditions are flattened onto the need and get no node of their own.
    if (c.conditions_engin) {
      s.decimal(btp::needDistanceDechargeKm, c.conditions_engin->distance_decharge_km);
      if (c.conditions_engin->accessibilite)
        s.texte(btp::needSiteAccessibility, std::string(code(*c.conditions_engin->accessibilite)));
      s.decimal(btp::needRotationsPerDayEstimate, c.conditions_engin->rotations_jour_estimees);
    }
  }
  return q;
}

Quads quadsOuvrageCatalogue(const Ouvrage& o) {
  Quads q = quadsOuvrage(iriOuvrage(o.id), o);
  Quads c = quadsComposants(contexteOuvrage(o.id), o.composants);
  // Moves the statements out of `c` rather than copying their strings; `c` is not read afterwards.
  q.insert(q.end(), std::make_move_iterator(c.begin()), std::make_move_iterator(c.end()));
  return q;
}

// Writes the quote's own properties and the links to its parts, but not the parts themselves;
// quadsDevisComplet adds those.
Quads quadsDevis(const Devis& d) {
  Quads q;
  Sujet s{q, iriDevis(d.id)};
  s.type(btp::QuoteProject);
  s.texte(rdfs::label, d.nom_chantier);
  s.texte(btp::quoteNumber, d.numero);
  // The status is mandatory and not optional, so it is wrapped to let the template deduce its enum
  // type.
  s.codeAvecClasse(btp::quoteStatus, btp::hasQuoteLifecycleStatus, std::optional(d.statut));
  s.entier(btp::createdAt, d.cree_le);
  s.entier(btp::modifiedAt, d.modifie_le);
  s.entier(btp::validiteJours, d.validite_jours);
  s.decimal(btp::remiseGlobalePct, d.remise_globale_pct);
  s.decimal(btp::quoteVatRatePct, d.tva_pct);
  s.texteSiDefini(btp::initialDescription, d.description_initiale);
  s.texteSiDefini(btp::notes, d.notes);
  s.codeAvecClasse(btp::region, btp::hasAdministrativeRegion, d.region);
  s.codeAvecClasse(btp::clientType, btp::hasClientSegment, d.type_client);
  s.codeAvecClasse(btp::season, btp::hasSeasonKind, d.saison);
  // The client is recorded twice, as a plain id and as a link to the organisation. An empty id
  // counts as no client, which avoids a link built from an empty id.
  if (d.client_id && !d.client_id->empty()) {
    s.texte(btp::clientRef, *d.client_id);
    s.iri(btp::hasClient, iriOrganisation(*d.client_id));
  }
  if (d.client_snapshot) s.iri(btp::hasClientSnapshot, iriClientSnapshot(d.id));
  if (d.conditions_chantier) {
    s.decimal(btp::distanceDechargeKm, d.conditions_chantier->distance_decharge_km);
    if (d.conditions_chantier->accessibilite)
      s.texte(btp::siteAccessibility, std::string(code(*d.conditions_chantier->accessibilite)));
  }
  s.entier(btp::dateSent, d.date_envoi);
  s.entier(btp::dateAccepted, d.date_acceptation);
  s.entier(btp::dateInvoiced, d.date_facturation);
  s.decimal(btp::invoicedAmountHT, d.prix_facture_ht);
  s.decimal(btp::actualLaborHours, d.heures_reelles);
  s.decimal(btp::actualMaterialCostHT, d.cout_materiaux_reel_ht);
  s.decimal(btp::priceVariancePct, d.ecart_prix_pct);
  // An absent list and an empty one both leave no statement. dump() throws on text that is not
  // valid UTF-8, so a bad string stops the whole build.
  if (d.categories_devis && !d.categories_devis->empty())
    s.texte(btp::projectCategoriesJson, nlohmann::json(*d.categories_devis).dump());
  // Attached accessibility points travel as one JSON literal, like the categories: they are a list
  // the panel rewrites whole, never a graph of their own.
  if (d.conformite_points && !d.conformite_points->empty())
    s.texte(btp::projectConformityPointsJson, nlohmann::json(*d.conformite_points).dump());
  // The test is made on the JSON form: a pricing that serialises to null or to an empty object
  // leaves no statement.
  if (d.pricing) {
    nlohmann::json p = *d.pricing;
    if (!p.empty()) s.texte(btp::projectPricingJson, p.dump());
  }
  s.decimal(btp::hoursVariancePct, d.ecart_heures_pct);
  // The links do not keep the order of the lines; that is carried by lineOrder on each line.
  for (const auto& l : d.lignes) s.iri(btp::hasQuoteLine, iriLigne(d.id, l.id));
  if (d.zones_chantier)
    for (const auto& z : *d.zones_chantier) s.iri(btp::hasChantierZone, iriZone(d.id, z.id));
  if (d.lots_travaux)
    for (const auto& l : *d.lots_travaux) s.iri(btp::hasWorkBundle, iriLotTravaux(d.id, l.id));
  return q;
}

// Writes one line with links to its cost root, work package and parent. The cost nodes, recipe and
// snapshot are added by quadsLigneComplete.
Quads quadsLigne(std::string_view devisId, const LigneDevis& l) {
  Quads q;
  Sujet s{q, iriLigne(devisId, l.id)};
  s.type(btp::QuoteLine);
  s.iri(btp::belongsToQuote, iriDevis(devisId));
  s.entier(btp::lineOrder, l.ordre);
  s.texte(rdfs::label, l.designation);
  s.texte(btp::lineUnit, l.unite);
  s.decimal(btp::lineQuantity, l.quantite);
  s.decimal(btp::lineUnitSellingPriceHT, l.prix_unitaire_ht);
  s.booleen(btp::lineDirectDsSaisie, l.ds_saisie_directe);
  s.decimal(btp::lineVatRate, l.tva);
  // The kind string must match the one quadsNoeudsCout uses for its root. That function writes the
  // root even when the amounts are 0, so the link has a target in a complete line.
  if (l.prix_decompose) s.iri(btp::hasSellingPrice, iriNoeudCout(devisId, l.id, "debourse-sec"));
  if (l.ouvrage_id && !l.ouvrage_id->empty()) s.iri(btp::referencesWorkPackage, iriOuvrage(*l.ouvrage_id));
  if (l.pricing_override) {
    s.decimal(btp::linePricingFraisChantierPct, l.pricing_override->frais_chantier_pct);
    s.decimal(btp::linePricingFraisOperationPct, l.pricing_override->frais_operation_pct);
    s.decimal(btp::linePricingFraisGenerauxPct, l.pricing_override->frais_generaux_pct);
    s.decimal(btp::linePricingBeneficeAleasPct, l.pricing_override->benefice_aleas_pct);
  }
  s.decimal(btp::lineInternalUnitCostHT, l.cout_unitaire_ht);
  // Three states are kept: absent leaves no statement, while true and false are both written.
  if (l.quantite_pilotee_par_plan) s.booleen(btp::quantityDrivenByPlan, *l.quantite_pilotee_par_plan);
  s.texteSiDefini(btp::lineNotes, l.notes);
  if (l.ligne_parent_id && !l.ligne_parent_id->empty())
    s.iri(btp::lineParentQuoteLine, iriLigne(devisId, *l.ligne_parent_id));
  // Only true is written here, so false and absent give the same result.
  if (l.est_ligne_regroupement.value_or(false)) s.booleen(btp::isQuoteLineGroup, true);
  if (l.mode_ordonnancement) s.texte(btp::lineSchedulingMode, std::string(code(*l.mode_ordonnancement)));
  if (l.manuel_ds) {
    s.decimal(btp::lineManuelDsMaterialsHT, l.manuel_ds->cout_matieres_ht);
    s.decimal(btp::lineManuelDsLaborHT, l.manuel_ds->cout_main_oeuvre_ht);
    s.decimal(btp::lineManuelDsEquipmentHT, l.manuel_ds->cout_materiel_ht);
    // A subcontracting cost of 0 is dropped like an absent one, unlike the three costs above it.
    if (l.manuel_ds->cout_sous_traitance_ht.value_or(0) != 0)
      s.decimal(btp::lineManuelDsSousTraitanceHT, *l.manuel_ds->cout_sous_traitance_ht);
  }
  s.decimal(btp::lineHeuresUnitaires, l.heures_unitaires);
  if (l.type_ligne) s.texte(btp::lineStructureType, std::string(code(*l.type_ligne)));
  s.texteSiDefini(btp::lineDisplayNumber, l.numero);
  s.texteSiDefini(btp::lineCategoryId, l.categorie_id);
  return q;
}

// Splits a line's cost into a root node and one node per non-zero part. With materials at 120,
// labour at 80 and equipment at 0, it writes the two part nodes, then the root, then two links
// from the root to the parts. The root's amount is taken from debourse_sec as it stands and not
// added up here.
Quads quadsNoeudsCout(std::string_view devisId, std::string_view ligneId, const PrixDecompose& p) {
  Quads q;
  const std::string ds = iriNoeudCout(devisId, ligneId, "debourse-sec");
  std::vector<std::string> parties;
  // Writes one node with its class and amount, and returns its IRI so that the caller can link to
  // it.
  auto noeud = [&](std::string_view kind, const std::string& classe, double montant) {
    Sujet s{q, iriNoeudCout(devisId, ligneId, kind)};
    s.type(classe);
    s.decimal(od::montantHT, montant);
    return s.s;
  };
  if (p.cout_matieres_ht != 0) parties.push_back(noeud("materiaux", od::Materiaux, p.cout_matieres_ht));
  if (p.cout_main_oeuvre_ht != 0)
    parties.push_back(noeud("main-oeuvre", od::MaindOeuvre, p.cout_main_oeuvre_ht));
  if (p.cout_materiel_ht != 0) parties.push_back(noeud("materiel", od::Materiels, p.cout_materiel_ht));
  // The returned IRI is not needed, since `ds` was built from the same arguments.
  noeud("debourse-sec", od::DeboursesSec, p.debourse_sec);
  for (auto& partie : parties) q.push_back(quadIri(ds, od::EstLaSommeDe, std::move(partie)));
  return q;
}

Quads quadsSnapshotLigne(std::string_view devisId, std::string_view ligneId, const Ouvrage& o) {
  const auto ctx = contexteSnapshotOuvrage(devisId, ligneId);
  // The context's owner is also the snapshot's subject: the line links to it, the work package is
  // written under it and the needs hang from it.
  Quads q{quadIri(iriLigne(devisId, ligneId), btp::referencesLineOuvrageSnapshot, ctx.proprietaire)};
  // Elements of an initializer list are const, so each part is taken by value to give the move
  // iterators something they can move from.
  for (Quads part : {quadsOuvrage(ctx.proprietaire, o), quadsComposants(ctx, o.composants)})
    q.insert(q.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
  return q;
}

// The line's own statements come first, then the cost nodes, the recipe and the snapshot, each
// only when the line has it.
Quads quadsLigneComplete(std::string_view devisId, const LigneDevis& l) {
  Quads q = quadsLigne(devisId, l);
  auto ajouter = [&q](Quads&& autres) {
    q.insert(q.end(), std::make_move_iterator(autres.begin()), std::make_move_iterator(autres.end()));
  };
  if (l.prix_decompose) ajouter(quadsNoeudsCout(devisId, l.id, *l.prix_decompose));
  if (l.manuel_recette) ajouter(quadsComposants(contexteRecetteLigne(devisId, l.id), *l.manuel_recette));
  if (l.ouvrage_snapshot) ajouter(quadsSnapshotLigne(devisId, l.id, *l.ouvrage_snapshot));
  return q;
}

Quads quadsZone(std::string_view devisId, const ZoneChantier& z) {
  Quads q;
  Sujet s{q, iriZone(devisId, z.id)};
  s.type(btp::ChantierZone);
  s.texte(rdfs::label, z.nom);
  s.entier(btp::zoneOrder, z.ordre);
  s.texteSiDefini(btp::description, z.description);
  // Stored as a text literal, not as a link, even though the field holds an IRI by its name.
  s.texteSiDefini(btp::alignedBotZone, z.bot_zone_iri);
  return q;
}

Quads quadsLotTravaux(std::string_view devisId, const LotTravaux& l) {
  Quads q;
  Sujet s{q, iriLotTravaux(devisId, l.id)};
  s.type(btp::WorkBundle);
  s.texte(rdfs::label, l.nom);
  s.entier(btp::bundleOrder, l.ordre);
  s.texte(btp::bundleSchedulingMode, std::string(code(l.mode)));
  s.texteSiDefini(btp::description, l.description);
  if (l.zone_id && !l.zone_id->empty()) s.iri(btp::bundleInZone, iriZone(devisId, *l.zone_id));
  // A non-empty ordered list replaces ligne_ids entirely; the two are not merged. An empty ordered
  // list falls back to ligne_ids.
  const bool ordonnee = l.ligne_ids_ordre && !l.ligne_ids_ordre->empty();
  for (const auto& id : ordonnee ? *l.ligne_ids_ordre : l.ligne_ids)
    s.iri(btp::includesQuoteLine, iriLigne(devisId, id));
  // The links above lose the order, so a sequential bundle also stores it as text: ids "l7" then
  // "l3" give "0:l7" and "1:l3". In other modes the order is not recorded.
  if (ordonnee && l.mode == ModeOrdonnancement::sequential)
    for (std::size_t i = 0; i < l.ligne_ids_ordre->size(); ++i)
      s.texte(btp::bundleLineSequence, std::to_string(i) + ":" + (*l.ligne_ids_ordre)[i]);
  // The link is written from this bundle only; the reverse one appears only if the other bundle
  // lists this one.
  if (l.parallele_avec_lot_ids)
    for (const auto& id : *l.parallele_avec_lot_ids)
      s.iri(btp::bundleParallelWith, iriLotTravaux(devisId, id));
  return q;
}

// Turns "comes after" into "precedes": if bundle B lists A in apres_lot_ids, the statement is A
// bundlePrecedes B. The subject is the other bundle, so these statements are built apart from
// quadsLotTravaux.
Quads quadsPrecedences(std::string_view devisId, const std::vector<LotTravaux>& lots) {
  Quads q;
  for (const auto& l : lots)
    if (l.apres_lot_ids)
      for (const auto& x : *l.apres_lot_ids)
        q.push_back(quadIri(iriLotTravaux(devisId, x), btp::bundlePrecedes, iriLotTravaux(devisId, l.id)));
  return q;
}

// Gathers the client snapshot, lines, zones, bundles and precedences, then the quote's own
// statements, whose links name the IRIs used by those parts.
Quads quadsDevisComplet(const Devis& d) {
  Quads q;
  auto ajouter = [&q](Quads&& autres) {
    q.insert(q.end(), std::make_move_iterator(autres.begin()), std::make_move_iterator(autres.end()));
  };
  if (d.client_snapshot) ajouter(quadsClientSnapshot(d.id, *d.client_snapshot));
  for (const auto& l : d.lignes) ajouter(quadsLigneComplete(d.id, l));
  if (d.zones_chantier)
    for (const auto& z : *d.zones_chantier) ajouter(quadsZone(d.id, z));
  if (d.lots_travaux) {
    for (const auto& l : *d.lots_travaux) ajouter(quadsLotTravaux(d.id, l));
    ajouter(quadsPrecedences(d.id, *d.lots_travaux));
  }
  ajouter(quadsDevis(d));
  return q;
}

Quads quadsFacture(const Facture& f) {
  Quads q;
  Sujet s{q, iriFacture(f.id)};
  s.type(btp::Invoice);
  // Only an absent number gives the draft label. A number that is present but empty gives an empty
  // label and no invoiceNumber.
  s.texte(rdfs::label, f.numero.value_or("Facture brouillon"));
  s.texteSiDefini(btp::invoiceNumber, f.numero);
  s.texte(btp::invoiceKind, std::string(code(f.type)));
  s.texte(btp::invoiceStatus, std::string(code(f.statut)));
  s.texte(btp::invoiceQuoteId, f.projet_id);
  // The invoice is stored as one JSON document; the statements above repeat a few of its fields
  // beside it.
  s.texte(btp::invoiceDocument, jsonStocke(f).dump());
  return q;
}

// The plan's projet_id serves as the quote's id. Pages are linked here, but their own statements
// come from quadsPagePlan.
Quads quadsPlan(const Plan& p) {
  Quads q;
  Sujet s{q, iriPlan(p.projet_id, p.id)};
  s.type(btp::DrawingDocument);
  s.iri(btp::belongsToQuote, iriDevis(p.projet_id));
  s.texte(rdfs::label, p.file_name);
  s.texte(btp::drawingFileName, p.file_name);
  s.entier(btp::drawingPageCount, p.page_count);
  s.texte(btp::drawingBlobKey, p.blob_key);
  s.entier(btp::createdAt, p.cree_le);
  s.entier(btp::modifiedAt, p.modifie_le);
  for (const auto& page : p.pages) s.iri(btp::hasDrawingPage, iriPagePlan(p.projet_id, p.id, page.index));
  return q;
}

// The plan is needed only to build the IRIs of the page and its measurements. The page is
// identified by its index, so renumbering pages changes their subjects and those of their
// measurements.
Quads quadsPagePlan(const Plan& p, const PagePlan& page) {
  Quads q;
  Sujet s{q, iriPagePlan(p.projet_id, p.id, page.index)};
  s.type(btp::DrawingPage);
  s.entier(btp::drawingPageIndex, page.index);
  s.booleen(btp::pageCalibrated, page.calibrated);
  s.decimal(btp::pageScalePixels, page.scale_pixels);
  s.decimal(btp::pageScaleReal, page.scale_real);
  s.texte(btp::pageScaleUnit, std::string(code(page.scale_unit)));
  for (const auto& m : page.measurements)
    s.iri(btp::hasPlanMeasurement, iriMesure(p.projet_id, p.id, page.index, m.id));
  return q;
}

// The IRI combines project, plan, page index and measurement id.
Quads quadsMesure(const Plan& p, const PagePlan& page, const MesurePlan& m) {
  Quads q;
  Sujet s{q, iriMesure(p.projet_id, p.id, page.index, m.id)};
  s.type(btp::PlanMeasurement);
  s.texte(btp::measurementKind, std::string(code(m.kind)));
  s.decimal(btp::measurementQuantity, m.quantity);
  s.texte(btp::measurementUnit, std::string(code(m.unit)));
  s.texteSiDefini(btp::measurementLabel, m.label);
  s.texteSiDefini(btp::measurementGeometryJson, m.geometry_json);
  s.decimal(btp::measurementHeight, m.height);
  // The fed line is looked up in the quote the plan belongs to, so the IRI has to be built from
  // the plan's projet_id as quadsLigne builds it from the quote's id.
  if (m.feeds_ligne_id && !m.feeds_ligne_id->empty())
    s.iri(btp::feedsQuoteLine, iriLigne(p.projet_id, *m.feeds_ligne_id));
  return q;
}

}  // namespace merovak::graph
