/*
 * Gives the rest of the graph code one spelling for each IRI it uses. Namespace prefixes are
 * compile-time views; a local macro joins each to a term's own C++ name, giving string constants
 * grouped in one nested namespace per vocabulary. Code lists go both ways: the `iriClasse`
 * overloads turn an enumeration value into a class IRI, and `codeDepuisClasse` finds the value
 * again by running those overloads over the list. Since identifiers double as stored data,
 * renaming a constant here changes what is written and what is recognised on reading.
 */
#pragma once
// The graph's vocabulary: namespaces, resource base, the classes and properties the program writes or
// reads, and the classes of the code lists. These IRIs are stored in every graph and backup: they
// never change.
#include <optional>
#include <string>
#include <string_view>

#include "app/core/codes.hpp"

namespace merovak::graph {

// Terms are made by plain concatenation, so each prefix must carry its own closing `#`; without it
// the namespace and the term would run together. Being constexpr, the prefixes are ready before
// the string constants below are built at start-up.
inline constexpr std::string_view kRdf = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
// The standard RDF Schema namespace; the prefix differs from `kRdf`, so `type` belongs to one and
// `label` to the other, and swapping them gives IRIs that no standard tool recognises.
inline constexpr std::string_view kRdfs = "http://www.w3.org/2000/01/rdf-schema#";
// Namespace of the standard datatypes, which RDF attaches to typed literals.
inline constexpr std::string_view kXsd = "http://www.w3.org/2001/XMLSchema#";
// The standard OWL namespace, from which only `Class` is taken here.
inline constexpr std::string_view kOwl = "http://www.w3.org/2002/07/owl#";
// The application's main namespace. The `iriClasse` overloads start from it too, so changing it
// would move both the `btp` terms and the code-list classes away from the data already stored.
inline constexpr std::string_view kBtp = "https://merovak.fr/onto#";
// A second application namespace, kept apart from `kBtp`: the same term name under each prefix
// would be two unrelated IRIs.
inline constexpr std::string_view kOd = "https://merovak.fr/ontology/viro-zirur#";
// Resource base, without trailing slash.
inline constexpr std::string_view kBase = "https://merovak.fr/resource";

// Uses one token twice: as the constant's name and, through `#nom`, as the end of the IRI. For
// example, `MEROVAK_TERME(kBtp, unit)` defines `btp::unit` as `kBtp` followed by `unit`. A term
// must therefore be a valid C++ identifier, not a keyword and without a hyphen. `inline` gives the
// whole program one object per term even though many sources include the header. The macro is
// undefined after the last term, so new terms have to be added above that point.
#define MEROVAK_TERME(ns, nom) inline const std::string nom = std::string(ns) + #nom;

namespace rdf {
// The predicate that links a resource to its class; `classeAttendue` in the validation header
// speaks of the same `rdf:type`.
MEROVAK_TERME(kRdf, type)
}
namespace rdfs {
// `label` holds a readable name. `subClassOf` links two classes, and by the RDF Schema rules an
// instance of the narrower class is also one of the broader.
MEROVAK_TERME(kRdfs, label)
MEROVAK_TERME(kRdfs, subClassOf)
}  // namespace rdfs
namespace xsd {
// This constant is itself called `string`, which works because the macro spells the type as
// `std::string`; an unqualified `string` in this namespace would name the constant. In RDF the
// datatype is part of a literal, so "5" as `integer` and "5" as `decimal` are different terms even
// though their values are equal.
MEROVAK_TERME(kXsd, string)
MEROVAK_TERME(kXsd, decimal)
MEROVAK_TERME(kXsd, integer)
MEROVAK_TERME(kXsd, boolean)
}  // namespace xsd
namespace owl {
// The capital is part of the standard IRI, and it also keeps the constant clear of the C++ keyword
// `class`.
MEROVAK_TERME(kOwl, Class)
}
namespace od {
// IRIs are compared character by character, so the mixed casing (`montantHT`, `EstLaSommeDe`) and
// the missing accents and apostrophes must stay exactly as they are.
MEROVAK_TERME(kOd, DeboursesSec)
MEROVAK_TERME(kOd, Materiaux)
MEROVAK_TERME(kOd, MaindOeuvre)
MEROVAK_TERME(kOd, Materiels)
MEROVAK_TERME(kOd, montantHT)
MEROVAK_TERME(kOd, EstLaSommeDe)
}  // namespace od

namespace btp {
// Classes of records and sub-records.
MEROVAK_TERME(kBtp, CompanySettings)
MEROVAK_TERME(kBtp, Organization)
MEROVAK_TERME(kBtp, OrganizationSnapshot)
MEROVAK_TERME(kBtp, Material)
MEROVAK_TERME(kBtp, EquipmentCatalogItem)
MEROVAK_TERME(kBtp, ReusableToolCatalogItem)
MEROVAK_TERME(kBtp, WorkPackage)
MEROVAK_TERME(kBtp, QuoteProject)
MEROVAK_TERME(kBtp, QuoteLine)
MEROVAK_TERME(kBtp, ChantierZone)
MEROVAK_TERME(kBtp, WorkBundle)
MEROVAK_TERME(kBtp, DrawingDocument)
MEROVAK_TERME(kBtp, DrawingPage)
MEROVAK_TERME(kBtp, PlanMeasurement)
MEROVAK_TERME(kBtp, Besoin)
MEROVAK_TERME(kBtp, BesoinMatiere)
MEROVAK_TERME(kBtp, BesoinMainOeuvre)
MEROVAK_TERME(kBtp, BesoinMateriel)
MEROVAK_TERME(kBtp, LaborResource)
MEROVAK_TERME(kBtp, EquipmentResource)
// Common properties.
MEROVAK_TERME(kBtp, createdAt)
MEROVAK_TERME(kBtp, modifiedAt)
MEROVAK_TERME(kBtp, description)
MEROVAK_TERME(kBtp, address)
MEROVAK_TERME(kBtp, phone)
MEROVAK_TERME(kBtp, email)
MEROVAK_TERME(kBtp, region)
MEROVAK_TERME(kBtp, hasAdministrativeRegion)
MEROVAK_TERME(kBtp, clientType)
MEROVAK_TERME(kBtp, hasClientSegment)
MEROVAK_TERME(kBtp, unit)
MEROVAK_TERME(kBtp, catalogTag)
MEROVAK_TERME(kBtp, supplierLabel)
MEROVAK_TERME(kBtp, purchasePriceHT)
// Settings.
MEROVAK_TERME(kBtp, companyName)
MEROVAK_TERME(kBtp, siret)
MEROVAK_TERME(kBtp, defaultLaborRateHT)
MEROVAK_TERME(kBtp, defaultVatRate)
MEROVAK_TERME(kBtp, defaultSiteOverheadPct)
MEROVAK_TERME(kBtp, defaultOpsOverheadPct)
MEROVAK_TERME(kBtp, defaultGeneralOverheadPct)
MEROVAK_TERME(kBtp, defaultProfitRiskPct)
MEROVAK_TERME(kBtp, iban)
MEROVAK_TERME(kBtp, paymentTerms)
MEROVAK_TERME(kBtp, legalForm)
MEROVAK_TERME(kBtp, shareCapital)
MEROVAK_TERME(kBtp, rcsNumber)
MEROVAK_TERME(kBtp, apeCode)
MEROVAK_TERME(kBtp, vatIntraNumber)
MEROVAK_TERME(kBtp, decennialInsurance)
MEROVAK_TERME(kBtp, pdfLegalNotices)
MEROVAK_TERME(kBtp, mistralModel)
// Catalogue items.
MEROVAK_TERME(kBtp, refCode)
MEROVAK_TERME(kBtp, transportPercentage)
MEROVAK_TERME(kBtp, handlingPercentage)
MEROVAK_TERME(kBtp, wastePercentage)
MEROVAK_TERME(kBtp, materialVatRate)
MEROVAK_TERME(kBtp, unitCostHT)
MEROVAK_TERME(kBtp, billingMode)
MEROVAK_TERME(kBtp, equipmentFamily)
MEROVAK_TERME(kBtp, equipmentOwnership)
MEROVAK_TERME(kBtp, monthlyAmortizationHT)
MEROVAK_TERME(kBtp, workingDaysPerMonth)
MEROVAK_TERME(kBtp, referenceRotationsPerDay)
MEROVAK_TERME(kBtp, transportDistanceSensitive)
MEROVAK_TERME(kBtp, siteAccessibilitySensitive)
MEROVAK_TERME(kBtp, usefulLifeYears)
MEROVAK_TERME(kBtp, usefulLifeUses)
// Work packages and components.
MEROVAK_TERME(kBtp, code)
MEROVAK_TERME(kBtp, workPackagePricingFraisChantierPct)
MEROVAK_TERME(kBtp, workPackagePricingFraisOperationPct)
MEROVAK_TERME(kBtp, workPackagePricingFraisGenerauxPct)
MEROVAK_TERME(kBtp, workPackagePricingBeneficeAleasPct)
MEROVAK_TERME(kBtp, workPackageVatRate)
MEROVAK_TERME(kBtp, hasWorkPackageBesoin)
MEROVAK_TERME(kBtp, hasBesoin)
MEROVAK_TERME(kBtp, concerneRessource)
MEROVAK_TERME(kBtp, needQuantity)
MEROVAK_TERME(kBtp, needUnit)
MEROVAK_TERME(kBtp, needTypeCode)
MEROVAK_TERME(kBtp, needSortIndex)
MEROVAK_TERME(kBtp, needUnitPriceOverrideHT)
MEROVAK_TERME(kBtp, needWorkforceCount)
MEROVAK_TERME(kBtp, needPurchasePriceHTOverride)
MEROVAK_TERME(kBtp, needTransportPctOverride)
MEROVAK_TERME(kBtp, needHandlingPctOverride)
MEROVAK_TERME(kBtp, needWastePctOverride)
MEROVAK_TERME(kBtp, needMaterielRole)
MEROVAK_TERME(kBtp, hasEquipmentNeedRole)
MEROVAK_TERME(kBtp, needMaterielCalcMode)
MEROVAK_TERME(kBtp, needMaterielMarginPct)
MEROVAK_TERME(kBtp, needDistanceDechargeKm)
MEROVAK_TERME(kBtp, needSiteAccessibility)
MEROVAK_TERME(kBtp, needRotationsPerDayEstimate)
// Quotes.
MEROVAK_TERME(kBtp, quoteNumber)
MEROVAK_TERME(kBtp, quoteStatus)
MEROVAK_TERME(kBtp, hasQuoteLifecycleStatus)
MEROVAK_TERME(kBtp, validiteJours)
MEROVAK_TERME(kBtp, remiseGlobalePct)
MEROVAK_TERME(kBtp, quoteVatRatePct)
MEROVAK_TERME(kBtp, initialDescription)
MEROVAK_TERME(kBtp, notes)
MEROVAK_TERME(kBtp, season)
MEROVAK_TERME(kBtp, hasSeasonKind)
MEROVAK_TERME(kBtp, clientRef)
MEROVAK_TERME(kBtp, hasClient)
MEROVAK_TERME(kBtp, hasClientSnapshot)
MEROVAK_TERME(kBtp, distanceDechargeKm)
MEROVAK_TERME(kBtp, siteAccessibility)
MEROVAK_TERME(kBtp, dateSent)
MEROVAK_TERME(kBtp, dateAccepted)
MEROVAK_TERME(kBtp, dateInvoiced)
MEROVAK_TERME(kBtp, invoicedAmountHT)
MEROVAK_TERME(kBtp, actualLaborHours)
MEROVAK_TERME(kBtp, actualMaterialCostHT)
MEROVAK_TERME(kBtp, priceVariancePct)
MEROVAK_TERME(kBtp, projectCategoriesJson)
MEROVAK_TERME(kBtp, projectPricingJson)
MEROVAK_TERME(kBtp, projectConformityPointsJson)
MEROVAK_TERME(kBtp, hoursVariancePct)
MEROVAK_TERME(kBtp, hasQuoteLine)
MEROVAK_TERME(kBtp, hasChantierZone)
MEROVAK_TERME(kBtp, hasWorkBundle)
// Quote lines.
MEROVAK_TERME(kBtp, belongsToQuote)
MEROVAK_TERME(kBtp, lineOrder)
MEROVAK_TERME(kBtp, lineUnit)
MEROVAK_TERME(kBtp, lineQuantity)
MEROVAK_TERME(kBtp, lineUnitSellingPriceHT)
MEROVAK_TERME(kBtp, lineDirectDsSaisie)
MEROVAK_TERME(kBtp, lineVatRate)
MEROVAK_TERME(kBtp, hasSellingPrice)
MEROVAK_TERME(kBtp, referencesWorkPackage)
MEROVAK_TERME(kBtp, linePricingFraisChantierPct)
MEROVAK_TERME(kBtp, linePricingFraisOperationPct)
MEROVAK_TERME(kBtp, linePricingFraisGenerauxPct)
MEROVAK_TERME(kBtp, linePricingBeneficeAleasPct)
MEROVAK_TERME(kBtp, lineInternalUnitCostHT)
MEROVAK_TERME(kBtp, quantityDrivenByPlan)
MEROVAK_TERME(kBtp, lineNotes)
MEROVAK_TERME(kBtp, lineParentQuoteLine)
MEROVAK_TERME(kBtp, isQuoteLineGroup)
MEROVAK_TERME(kBtp, lineSchedulingMode)
MEROVAK_TERME(kBtp, lineManuelDsMaterialsHT)
MEROVAK_TERME(kBtp, lineManuelDsLaborHT)
MEROVAK_TERME(kBtp, lineManuelDsEquipmentHT)
MEROVAK_TERME(kBtp, lineManuelDsSousTraitanceHT)
MEROVAK_TERME(kBtp, lineHeuresUnitaires)
MEROVAK_TERME(kBtp, lineStructureType)
MEROVAK_TERME(kBtp, lineDisplayNumber)
MEROVAK_TERME(kBtp, lineCategoryId)
MEROVAK_TERME(kBtp, referencesLineOuvrageSnapshot)
// Zones and work bundles.
MEROVAK_TERME(kBtp, zoneOrder)
MEROVAK_TERME(kBtp, alignedBotZone)
MEROVAK_TERME(kBtp, bundleOrder)
MEROVAK_TERME(kBtp, bundleSchedulingMode)
MEROVAK_TERME(kBtp, bundleInZone)
MEROVAK_TERME(kBtp, includesQuoteLine)
MEROVAK_TERME(kBtp, bundleLineSequence)
MEROVAK_TERME(kBtp, bundleParallelWith)
MEROVAK_TERME(kBtp, bundlePrecedes)
// Site plans.
MEROVAK_TERME(kBtp, drawingFileName)
MEROVAK_TERME(kBtp, drawingPageCount)
MEROVAK_TERME(kBtp, drawingBlobKey)
MEROVAK_TERME(kBtp, hasDrawingPage)
MEROVAK_TERME(kBtp, drawingPageIndex)
MEROVAK_TERME(kBtp, pageCalibrated)
MEROVAK_TERME(kBtp, pageScalePixels)
MEROVAK_TERME(kBtp, pageScaleReal)
MEROVAK_TERME(kBtp, pageScaleUnit)
MEROVAK_TERME(kBtp, hasPlanMeasurement)
MEROVAK_TERME(kBtp, measurementKind)
MEROVAK_TERME(kBtp, measurementQuantity)
MEROVAK_TERME(kBtp, measurementUnit)
MEROVAK_TERME(kBtp, measurementLabel)
MEROVAK_TERME(kBtp, measurementGeometryJson)
MEROVAK_TERME(kBtp, measurementHeight)
MEROVAK_TERME(kBtp, feedsQuoteLine)
// Invoices: the issued document is kept whole as JSON (it never changes once issued); the other
// statements let a graph query find invoices by number, kind, status and quote.
MEROVAK_TERME(kBtp, Invoice)
MEROVAK_TERME(kBtp, paymentDelayDays)
MEROVAK_TERME(kBtp, latePenaltyRate)
MEROVAK_TERME(kBtp, defaultRetentionPct)
MEROVAK_TERME(kBtp, earlyPaymentDiscountText)
MEROVAK_TERME(kBtp, invoiceNumber)
MEROVAK_TERME(kBtp, invoiceKind)
MEROVAK_TERME(kBtp, invoiceStatus)
MEROVAK_TERME(kBtp, invoiceQuoteId)
MEROVAK_TERME(kBtp, invoiceDocument)
// Read only, from graphs of earlier versions.
MEROVAK_TERME(kBtp, jsonDocument)
MEROVAK_TERME(kBtp, linePricingOverrideJson)
MEROVAK_TERME(kBtp, lineOuvrageSnapshotJson)
MEROVAK_TERME(kBtp, clientSnapshotDocument)
MEROVAK_TERME(kBtp, lineDecomposedMaterialsCostHT)
MEROVAK_TERME(kBtp, lineDecomposedLaborCostHT)
MEROVAK_TERME(kBtp, lineDecomposedEquipmentCostHT)
MEROVAK_TERME(kBtp, lineDecomposedDebourseSec)
MEROVAK_TERME(kBtp, lineDecomposedSiteOverheadPct)
MEROVAK_TERME(kBtp, lineDecomposedSiteOverheadHT)
MEROVAK_TERME(kBtp, lineDecomposedProductionCost)
MEROVAK_TERME(kBtp, lineDecomposedOpsOverheadPct)
MEROVAK_TERME(kBtp, lineDecomposedGeneralOverheadPct)
MEROVAK_TERME(kBtp, lineDecomposedOverheadHT)
MEROVAK_TERME(kBtp, lineDecomposedRevientCost)
MEROVAK_TERME(kBtp, lineDecomposedProfitRiskPct)
MEROVAK_TERME(kBtp, lineDecomposedProfitRiskHT)
MEROVAK_TERME(kBtp, lineDecomposedSellingPriceHT)
MEROVAK_TERME(kBtp, lineDecomposedCoefficientK)
// Pricing rules.
MEROVAK_TERME(kBtp, MarkupPipeline)
MEROVAK_TERME(kBtp, PercentageMarkupStep)
MEROVAK_TERME(kBtp, MarkupRateParameter)
MEROVAK_TERME(kBtp, FraisChantierParameter)
MEROVAK_TERME(kBtp, FraisOperationParameter)
MEROVAK_TERME(kBtp, FraisGenerauxParameter)
MEROVAK_TERME(kBtp, BeneficeAleasParameter)
MEROVAK_TERME(kBtp, MonetaryBaseConcept)
MEROVAK_TERME(kBtp, MonetaryBase_DeboursSec)
MEROVAK_TERME(kBtp, MonetaryBase_CoutRevient)
MEROVAK_TERME(kBtp, StandardUnitPricePipeline)
MEROVAK_TERME(kBtp, MarkupStep_SiteOverhead)
MEROVAK_TERME(kBtp, MarkupStep_OpsGeneralOverheadOnDS)
MEROVAK_TERME(kBtp, MarkupStep_ProfitRiskOnRevient)
MEROVAK_TERME(kBtp, pipelineFirstStep)
MEROVAK_TERME(kBtp, pipelineStepNext)
MEROVAK_TERME(kBtp, stepIndex)
MEROVAK_TERME(kBtp, usesPercentageOfBase)
MEROVAK_TERME(kBtp, rateSourceProperty)
MEROVAK_TERME(kBtp, additionalRateSourceProperty)
MEROVAK_TERME(kBtp, combineRateTerms)
MEROVAK_TERME(kBtp, aggregatesMarkupParameter)
MEROVAK_TERME(kBtp, standardDefaultPercentagePredicate)
}  // namespace btp

#undef MEROVAK_TERME

// Code lists as classes: the class IRI of a code, and the code of a class IRI (nothing when the IRI
// is not a class of that list).
std::string iriClasse(StatutDevis v);
// The prefix is `Segment`. Each list has its own prefix, so a code that occurs in two lists still
// gives two different classes, and a lookup in one list cannot match a class of another.
std::string iriClasse(TypeClient v);
// The prefix is `Season`, followed by the code with a capital initial; changing the spelling of a
// code therefore changes its IRI as well.
std::string iriClasse(Saison v);
// The prefix is `MaterielRole`, built from the code in the same way.
std::string iriClasse(RoleMateriel v);
// Unlike the others, this overload does not use the code: the value's position selects a name from
// a table, and the prefix ends with an underscore. Value 0 gives `Region_IleDeFrance` and value 14
// gives `Region_Autre`. Reordering the enumeration would thus change the meaning of stored
// classes.
std::string iriClasse(Region v);

// Has no table of its own: it rebuilds the IRI of each listed value with `iriClasse` and compares,
// so the two directions cannot drift apart. The caller must name the type, as in
// `codeDepuisClasse<Saison>(iri)`, because `E` cannot be deduced from the argument. A new list
// needs both a `listeCodes` and an `iriClasse` overload. Each comparison builds a string, which
// matters if this is called in a long loop.
template <class E>
std::optional<E> codeDepuisClasse(std::string_view iri) {
  // `E{}` is only a tag that selects the list for this type; its value plays no part in the
  // comparison. A value left out of `listeCodes` can be written by `iriClasse` but is never found
  // again here.
  for (const auto& c : listeCodes(E{}))
    if (iriClasse(c.valeur) == iri) return c.valeur;
  // Reached for an empty IRI, a class of another list, or a different casing, since the match is
  // exact. Callers must handle the empty result rather than assume a default.
  return std::nullopt;
}

}  // namespace merovak::graph
