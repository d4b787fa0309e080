/*
 * Checks quads alone, as one resource or as a whole graph, and collects the problems in a list of
 * IssueValidation, where an empty list means none was found. The levels build on each other:
 * `validerGrapheComplet` groups quads by subject and passes each group to `validerRessource`,
 * which runs `validerQuad` on each quad, and then it follows links between subjects. The `exiger`
 * functions run these checks and throw GraphValidationError with the list. Groups hold pointers
 * into the caller's vector, which must stay unchanged meanwhile.
 */
#include "app/graph/validation.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "app/graph/iri.hpp"
#include "app/graph/vocabulaire.hpp"

namespace merovak::graph {

namespace {

bool estIriAbsolue(const std::string& s) { return s.starts_with("http://") || s.starts_with("https://"); }
// Text made only of spaces, tabs or line ends counts as empty.
bool estVide(const std::string& s) { return s.find_first_not_of(" \t\r\n") == std::string::npos; }

IssueValidation issue(const char* code, const char* message, const Quad& q) {
  return {code, message, q.subject, q.predicate, q.object};
}

// Hashes three fields only; quads that differ elsewhere share a hash and are left to the equality
// test. The factors make a field's place count: without them, swapping subject and object would
// give the same hash.
struct HachageQuad {
  std::size_t operator()(const Quad& q) const {
    std::hash<std::string> h;
    return h(q.subject) ^ (h(q.predicate) * 31) ^ (h(q.object) * 131);
  }
};

// Statements are looked at through pointers: a whole graph is not copied to be checked.
using Pointeurs = std::vector<const Quad*>;

Pointeurs pointeurs(const std::vector<Quad>& quads) {
  Pointeurs res;
  res.reserve(quads.size());
  for (const auto& q : quads) res.push_back(&q);
  return res;
}

void doublons(const Pointeurs& quads, std::vector<IssueValidation>& res) {
  auto hachage = [](const Quad* q) { return HachageQuad{}(*q); };
  auto egaux = [](const Quad* a, const Quad* b) { return *a == *b; };
  std::unordered_set<const Quad*, decltype(hachage), decltype(egaux)> vus(quads.size(), hachage, egaux);
  // The first copy is not reported, so three equal quads give two issues.
  for (const auto* q : quads)
    if (!vus.insert(q).second) res.push_back(issue("DUPLICATE_QUAD", "Triplet dupliqué dans le lot.", *q));
}

bool contient(const std::string& s, std::string_view x) { return s.find(x) != std::string::npos; }

}  // namespace

std::vector<IssueValidation> validerQuad(const Quad& q) {
  std::vector<IssueValidation> res;
  // The emptiness test comes first, so a field gives either the "empty" or the "not an IRI" issue,
  // not both. Different fields are checked independently, and one quad can return several issues.
  if (estVide(q.subject))
    res.push_back(issue("EMPTY_SUBJECT", "Sujet vide.", q));
  else if (!estIriAbsolue(q.subject))
    res.push_back(issue("SUBJECT_NOT_IRI", "Le sujet doit être une IRI absolue.", q));
  if (estVide(q.predicate))
    res.push_back(issue("EMPTY_PREDICATE", "Prédicat vide.", q));
  else if (!estIriAbsolue(q.predicate))
    res.push_back(issue("PREDICATE_NOT_IRI", "Le prédicat doit être une IRI absolue.", q));
  if (q.objectTerm == TermeObjet::iri) {
    if (estVide(q.object))
      res.push_back(issue("EMPTY_OBJECT_IRI", "Objet IRI vide.", q));
    else if (!estIriAbsolue(q.object))
      res.push_back(issue("OBJECT_NOT_IRI", "La valeur objet (iri) doit être une IRI absolue.", q));
    if (q.datatype || q.lang)
      res.push_back(
          issue("IRI_OBJECT_WITH_LITERAL_META", "Un objet IRI ne doit pas avoir datatype ni lang.", q));
  } else if (q.lang && q.datatype && !q.datatype->empty()) {
    // A literal's text is never "missing" here: the empty text is allowed.
    res.push_back(issue("LANG_AND_DATATYPE", "Ne pas combiner lang et datatype sur le même littéral.", q));
  }
  return res;
}

std::vector<IssueValidation> validerLot(const std::vector<Quad>& quads) {
  std::vector<IssueValidation> res;
  for (const auto& q : quads) {
    auto r = validerQuad(q);
    res.insert(res.end(), r.begin(), r.end());
  }
  // Duplicates are searched across the whole batch, so their issues follow those of the single
  // quads.
  doublons(pointeurs(quads), res);
  return res;
}

// Guesses the class from the shape of the IRI, first match winning. An empty answer means that no
// class is expected, and `validerRessource` then skips the comparison.
std::optional<std::string> classeAttendue(const std::string& iri) {
  const std::string base(kBase);
  if (estIriParametres(iri)) return btp::CompanySettings;
  if (iri.starts_with(base + "/quote-line/")) {
    if (contient(iri, "/snapshot-need/")) return btp::Besoin;
    if (contient(iri, "/snapshot-labor/")) return btp::LaborResource;
    if (contient(iri, "/snapshot-equipment/")) return btp::EquipmentResource;
    if (iri.ends_with("/snapshot-ouvrage")) return btp::WorkPackage;
    if (contient(iri, "/need/")) return btp::Besoin;
    if (contient(iri, "/labor/")) return btp::LaborResource;
    if (contient(iri, "/equipment/")) return btp::EquipmentResource;
    if (contient(iri, "/cost/")) return std::nullopt;
    return btp::QuoteLine;
  }
  const std::string devis = base + "/quote/";
  if (iri.starts_with(devis)) {
    if (iri.ends_with("/client-snapshot")) return btp::OrganizationSnapshot;
    // Tells whether the segment before the last one is `mot`. For "…/quote/q1/zone/z3", `p` is the
    // slash before "z3" and the five characters before it are "/zone", so it matches.
    // "…/quote/q1/zone/" does not, because nothing follows the last slash.
    auto dernier = [&](std::string_view mot) {
      auto p = iri.rfind('/');
      return p != std::string::npos && p + 1 < iri.size() && p >= mot.size() &&
             std::string_view(iri).substr(p - mot.size(), mot.size()) == mot && p > devis.size();
    };
    if (dernier("/zone")) return btp::ChantierZone;
    if (dernier("/work-bundle")) return btp::WorkBundle;
    // Deeper paths under a quote have no expected class; only a bare id after "/quote/" is the
    // quote itself.
    if (contient(iri.substr(devis.size()), "/")) return std::nullopt;
    return btp::QuoteProject;
  }
  if (iri.starts_with(base + "/material/")) return btp::Material;
  if (iri.starts_with(base + "/equipment-catalog/")) return btp::EquipmentCatalogItem;
  if (iri.starts_with(base + "/organization/")) return btp::Organization;
  if (iri.starts_with(base + "/invoice/")) return btp::Invoice;
  if (iri.starts_with(base + "/work-package/")) {
    if (contient(iri, "/need/")) return btp::Besoin;
    if (contient(iri, "/labor/")) return btp::LaborResource;
    if (contient(iri, "/equipment/")) return btp::EquipmentResource;
    return btp::WorkPackage;
  }
  return std::nullopt;
}

namespace {

std::vector<IssueValidation> validerRessource(const std::string& sujet, const Pointeurs& quads) {
  std::vector<IssueValidation> res;
  // A resource without statements is valid, so the "missing" checks below do not apply to it.
  if (quads.empty()) return res;
  doublons(quads, res);
  std::unordered_set<std::string> types;
  bool labelLitteral = false, appartient = false, ressource = false;
  for (const auto* p : quads) {
    const Quad& q = *p;
    if (q.subject != sujet)
      res.push_back(
          issue("SUBJECT_MISMATCH", "Chaque quad du lot doit avoir le même sujet que le commit.", q));
    auto r = validerQuad(q);
    res.insert(res.end(), r.begin(), r.end());
    const bool iri = q.objectTerm == TermeObjet::iri;
    // A literal `rdf:type` is not counted, so a resource that has no other type is reported as
    // having none.
    if (q.predicate == rdf::type && iri) types.insert(q.object);
    if (q.predicate == rdfs::label && !iri) labelLitteral = true;
    if (q.predicate == btp::belongsToQuote && iri && estIriAbsolue(q.object)) appartient = true;
    if (q.predicate == btp::concerneRessource && iri && estIriAbsolue(q.object)) ressource = true;
  }
  // Template for issues about the resource as a whole, which carry the subject but no particular
  // quad.
  IssueValidation base{"", "", sujet};
  auto ajouter = [&](const char* code, std::string message) {
    IssueValidation i = base;
    i.code = code;
    i.message = std::move(message);
    res.push_back(std::move(i));
  };
  if (types.empty())
    ajouter("MISSING_RDF_TYPE", "Au moins un triplet rdf:type est requis pour une ressource non vide.");
  // Other types may stand beside the expected one. With no type at all, a subject that has an
  // expected class gets this issue as well as the previous one.
  if (auto attendue = classeAttendue(sujet); attendue && !types.contains(*attendue))
    ajouter("RDF_TYPE_UNEXPECTED",
            "rdf:type incompatible avec le motif d’IRI du sujet (attendu : " + *attendue + ").");
  // From here on the rules follow the types the resource declares, not the shape of its IRI.
  if (types.contains(btp::QuoteLine) && !appartient)
    ajouter("QUOTE_LINE_MISSING_BELONGS",
            "Une QuoteLine doit avoir un triplet belongsToQuote vers le projet (IRI objet).");
  if (types.contains(btp::QuoteProject) && !labelLitteral)
    ajouter("QUOTE_PROJECT_MISSING_LABEL",
            "Un QuoteProject doit avoir au moins un rdfs:label (nom chantier).");
  if (types.contains(btp::Besoin) && !ressource)
    ajouter("BESOIN_MISSING_RESOURCE", "Un Besoin doit avoir concerneRessource vers une IRI ressource.");
  if ((types.contains(btp::ChantierZone) || types.contains(btp::WorkBundle)) && !labelLitteral)
    ajouter("WORK_STRUCTURE_MISSING_LABEL", "Une zone ou un lot de travaux doit avoir un rdfs:label.");
  return res;
}

}  // namespace

std::vector<IssueValidation> validerRessource(const std::string& sujet, const std::vector<Quad>& quads) {
  return validerRessource(sujet, pointeurs(quads));
}

std::vector<IssueValidation> validerGrapheComplet(const std::vector<Quad>& quads) {
  std::vector<IssueValidation> res;
  // Keeps subjects in order of first appearance, since the hash map has no stable order and the
  // issues should come out the same way each time. Its pointers and the map's keys refer to text
  // inside `quads`.
  std::vector<const std::string*> ordre;
  std::unordered_map<std::string_view, Pointeurs> parSujet;
  for (const auto& q : quads) {
    auto [it, nouveau] = parSujet.try_emplace(q.subject);
    if (nouveau) ordre.push_back(&q.subject);
    it->second.push_back(&q);
  }
  for (const auto* s : ordre) {
    auto r = validerRessource(*s, parSujet[*s]);
    res.insert(res.end(), r.begin(), r.end());
  }
  for (const auto& q : quads) {
    // An IRI object that is also a subject somewhere in the graph is resolved. Missing targets are
    // reported for the three predicates below only; other links may point outside the graph.
    if (q.objectTerm != TermeObjet::iri || parSujet.contains(q.object)) continue;
    if (q.predicate == btp::belongsToQuote)
      res.push_back(issue("ORPHAN_QUOTE_LINE",
                          "belongsToQuote pointe vers un sujet absent du graphe (projet manquant ?).", q));
    else if (q.predicate == btp::hasQuoteLine)
      res.push_back(
          issue("MISSING_QUOTE_LINE_REF", "hasQuoteLine pointe vers une ligne absente du graphe.", q));
    else if (q.predicate == btp::hasClient)
      res.push_back(
          issue("MISSING_ORGANIZATION_REF", "hasClient pointe vers une organisation absente du graphe.", q));
  }
  return res;
}

void exigerLot(const std::vector<Quad>& quads) {
  if (auto i = validerLot(quads); !i.empty()) throw GraphValidationError(kMessageValidationLot, std::move(i));
}
void exigerRessource(const std::string& sujet, const std::vector<Quad>& quads) {
  if (auto i = validerRessource(sujet, quads); !i.empty())
    throw GraphValidationError(kMessageValidationRessource, std::move(i));
}
void exigerGrapheComplet(const std::vector<Quad>& quads) {
  auto issues = validerGrapheComplet(quads);
  // Deleting a client keeps the quotes' link to it on purpose: a dangling `hasClient` alone must not
  // make a backup impossible to restore.
  const bool bloquant = std::any_of(issues.begin(), issues.end(), [](const IssueValidation& i) {
    return i.code != "MISSING_ORGANIZATION_REF";
  });
  // The exception carries the full list, including the tolerated issues. A lone missing
  // organisation passes, but together with one duplicate quad both are reported.
  if (bloquant) throw GraphValidationError(kMessageValidationComplete, std::move(issues));
}

}  // namespace merovak::graph
