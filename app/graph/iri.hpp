#pragma once
// Resource IRIs: one builder per form, and the recognisers that give the identifiers back.
//
// Identifier parts are percent-encoded as URI components (letters, digits and - _ . ! ~ * ' ( ) kept,
// every other byte of the UTF-8 form written %XX); recognisers decode them. Cost node IRIs alone take
// the identifiers raw.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace merovak::graph {

std::string encoderComposant(std::string_view texte);
// Invalid escapes are kept as written.
std::string decoderComposant(std::string_view texte);

std::string iriParametres();
std::string iriMateriau(std::string_view id);
std::string iriEngin(std::string_view id);
std::string iriMaterielReutilisable(std::string_view id);
std::string iriOrganisation(std::string_view id);
std::string iriOuvrage(std::string_view id);
std::string iriDevis(std::string_view id);
std::string iriFacture(std::string_view id);
std::string iriClientSnapshot(std::string_view devisId);
std::string iriZone(std::string_view devisId, std::string_view zoneId);
std::string iriLotTravaux(std::string_view devisId, std::string_view lotId);
std::string iriPlan(std::string_view devisId, std::string_view planId);
std::string iriPagePlan(std::string_view devisId, std::string_view planId, std::int64_t index);
std::string iriMesure(std::string_view devisId, std::string_view planId, std::int64_t index,
                      std::string_view mesureId);
std::string iriLigne(std::string_view devisId, std::string_view ligneId);
// What every line IRI of the quote (and all under them) starts with.
std::string prefixeLignesDevis(std::string_view devisId);
std::string iriSnapshotOuvrage(std::string_view devisId, std::string_view ligneId);
// kind: pvht, debourse-sec, marge-brute, marge-nette, materiaux, main-oeuvre, materiel.
std::string iriNoeudCout(std::string_view devisId, std::string_view ligneId, std::string_view kind);
// The same with the ids unencoded, as earlier versions wrote it (read and removed, never written).
std::string iriNoeudCoutNonEncode(std::string_view devisId, std::string_view ligneId, std::string_view kind);
inline constexpr std::string_view kTypesNoeudCout[] = {
    "pvht", "debourse-sec", "marge-brute", "marge-nette", "materiaux", "main-oeuvre", "materiel"};

// Where a list of components hangs: the owner, its link predicate, and the IRI prefixes of component
// i, its labour resource and its free equipment (each followed by i).
struct ContexteComposants {
  std::string proprietaire;
  std::string lien;
  std::string prefixeBesoin;
  std::string prefixeMainOeuvre;
  std::string prefixeEquipement;
};
ContexteComposants contexteOuvrage(std::string_view ouvrageId);
ContexteComposants contexteSnapshotOuvrage(std::string_view devisId, std::string_view ligneId);
ContexteComposants contexteRecetteLigne(std::string_view devisId, std::string_view ligneId);

// ---- Recognisers: the identifiers, or nothing. ----
bool estIriParametres(std::string_view iri);
std::optional<std::string> idMateriau(std::string_view iri);
std::optional<std::string> idEngin(std::string_view iri);
std::optional<std::string> idMaterielReutilisable(std::string_view iri);
std::optional<std::string> idOrganisation(std::string_view iri);
std::optional<std::string> idDevis(std::string_view iri);
std::optional<std::string> idFacture(std::string_view iri);
// The quote of a client snapshot IRI.
std::optional<std::string> idDevisDuClientSnapshot(std::string_view iri);

struct IdsDevis2 {
  std::string devis;
  std::string autre;
};
std::optional<IdsDevis2> idsZone(std::string_view iri);
std::optional<IdsDevis2> idsLotTravaux(std::string_view iri);
std::optional<IdsDevis2> idsPlan(std::string_view iri);
struct IdsPage {
  std::string devis;
  std::string plan;
  std::int64_t index;
};
std::optional<IdsPage> idsPagePlan(std::string_view iri);
struct IdsMesure {
  std::string devis;
  std::string plan;
  std::int64_t index;
  std::string mesure;
};
std::optional<IdsMesure> idsMesure(std::string_view iri);
// True for the plan's IRI and every IRI under it.
bool estRessourceDuPlan(std::string_view iri, std::string_view iriDuPlan);

// A quote line or any of its sub-resources: quote and line identifiers.
std::optional<IdsDevis2> idsLigne(std::string_view iri);
// A frozen work package of a line.
std::optional<IdsDevis2> idsSnapshotOuvrage(std::string_view iri);

struct IdOuvrage {
  std::string id;
  bool racine;  // the work package itself, not a sub-resource
};
std::optional<IdOuvrage> idOuvrage(std::string_view iri);

}  // namespace merovak::graph
