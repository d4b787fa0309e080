// JSON forms of the assistant's records. Reading is lenient on absent members (their defaults) and
// strict on types, so that a malformed proposal from a page fails with a clear message.
#include "app/ai/assistant.hpp"
#include "app/core/erreurs.hpp"

namespace merovak::ai {

using nlohmann::json;

namespace {

// An absent or null member leaves the target untouched, which is how the defaults of the records
// survive. A member of the wrong type makes the library's conversion throw.
template <class T>
void lire(const json& j, const char* cle, T& valeur) {
  auto it = j.find(cle);
  if (it == j.end() || it->is_null()) return;
  it->get_to(valeur);
}

// Chosen over the general form for optional fields because it is the more specialised template.
// Null does not clear a value already present, so the records should be read into fresh objects.
template <class T>
void lire(const json& j, const char* cle, std::optional<T>& valeur) {
  auto it = j.find(cle);
  if (it == j.end() || it->is_null()) return;
  valeur = it->get<T>();
}

// Needed before any lire: find on an array or a string simply reports nothing found, so such a
// value would otherwise pass as a record made only of defaults.
void exigerObjet(const json& j, const char* quoi) {
  if (!j.is_object()) throw Erreur(std::string(quoi) + " invalide : un objet est attendu.");
}

}  // namespace

void to_json(json& j, const QuantiteChantier& q) {
  j = {{"quantite", q.quantite}, {"unite", q.unite}, {"source", q.source}};
}

void to_json(json& j, const CandidatArticle& c) { j = {{"article", c.article}, {"score", c.score}}; }

void to_json(json& j, const ComposantResolu& c) {
  j = {{"composant", c.composant}, {"score", c.score}, {"candidats", c.candidats}, {"nonResolu", c.nonResolu},
       {"montant", c.montant}, {"prixUnitaire", c.prixUnitaire}};
  // The two optional members are left out when empty instead of being written as null; the reader
  // treats both forms alike.
  if (c.matchCatalogue) j["matchCatalogue"] = *c.matchCatalogue;
  if (c.avertissementUnite) j["avertissementUnite"] = *c.avertissementUnite;
}

void to_json(json& j, const BilanRecette& b) {
  j = {{"composants", b.composants},
       {"ds_estime", b.ds_estime},
       {"count_non_resolus", b.count_non_resolus},
       {"warnings", b.warnings}};
}

void to_json(json& j, const SaisieManuelle& s) {
  j = {{"designation", s.designation},   {"unite", s.unite},
       {"prix_vente_unitaire_ht", s.prix_vente_unitaire_ht}, {"heures_mo", s.heures_mo},
       {"cout_materiaux", s.cout_materiaux}, {"ajouter_au_catalogue", s.ajouter_au_catalogue}};
}

// The keys must stay the same as those in the matching from_json, because a page sends the
// proposal back. A key renamed on one side only would be read as absent and silently fall back to
// its default.
void to_json(json& j, const PropositionIa& p) {
  j = {{"id", p.id},
       {"intention", p.intention},
       {"candidats", p.candidats},
       {"composantsEffectifs", p.composantsEffectifs},
       {"sourceRecette", p.sourceRecette},
       {"selectionne", p.selectionne},
       {"mode", p.mode},
       {"manuel", p.manuel},
       {"recetteOuverte", p.recetteOuverte},
       {"garder_catalogue", p.garder_catalogue}};
  if (p.ouvrage) j["ouvrage"] = *p.ouvrage;
  if (p.recette) j["recette"] = *p.recette;
}

void from_json(const json& j, ComposantSuggere& c) {
  exigerObjet(j, "Composant suggéré");
  lire(j, "type", c.type);
  lire(j, "designation", c.designation);
  lire(j, "mots_cles", c.mots_cles);
  lire(j, "quantite", c.quantite);
  lire(j, "unite", c.unite);
}

void from_json(const json& j, IntentionChiffrage& i) {
  exigerObjet(j, "Intention");
  lire(j, "type_action", i.type_action);
  lire(j, "description_libre", i.description_libre);
  lire(j, "mots_cles", i.mots_cles);
  lire(j, "quantite", i.quantite);
  lire(j, "unite", i.unite);
  // More tolerant than the other members: dimensions of another type are ignored instead of
  // failing the whole intention.
  if (auto it = j.find("dimensions"); it != j.end() && it->is_object()) i.dimensions = *it;
  lire(j, "piece", i.piece);
  lire(j, "categorie", i.categorie);
  lire(j, "confiance", i.confiance);
  // Each element goes through the reader of ComposantSuggere, so one element that is not an object
  // fails the entire intention.
  lire(j, "composants_suggeres", i.composants_suggeres);
  lire(j, "avertissements", i.avertissements);
}

void from_json(const json& j, CandidatArticle& c) {
  exigerObjet(j, "Candidat");
  lire(j, "article", c.article);
  lire(j, "score", c.score);
}

void from_json(const json& j, ComposantResolu& c) {
  exigerObjet(j, "Composant résolu");
  lire(j, "composant", c.composant);
  // Kept as raw JSON because choisirArticle may store a material, a machine or a piece of reusable
  // equipment here. The null test keeps the optional empty instead of holding a JSON null.
  if (auto it = j.find("matchCatalogue"); it != j.end() && !it->is_null()) c.matchCatalogue = *it;
  lire(j, "score", c.score);
  lire(j, "candidats", c.candidats);
  lire(j, "nonResolu", c.nonResolu);
  lire(j, "montant", c.montant);
  lire(j, "prixUnitaire", c.prixUnitaire);
  lire(j, "avertissementUnite", c.avertissementUnite);
}

// The total and the count of unresolved components are taken as sent, not derived from the
// components; a later edit through recalculer replaces them.
void from_json(const json& j, BilanRecette& b) {
  exigerObjet(j, "Recette");
  lire(j, "composants", b.composants);
  lire(j, "ds_estime", b.ds_estime);
  lire(j, "count_non_resolus", b.count_non_resolus);
  lire(j, "warnings", b.warnings);
}

void from_json(const json& j, SaisieManuelle& s) {
  exigerObjet(j, "Saisie manuelle");
  lire(j, "designation", s.designation);
  lire(j, "unite", s.unite);
  lire(j, "prix_vente_unitaire_ht", s.prix_vente_unitaire_ht);
  lire(j, "heures_mo", s.heures_mo);
  lire(j, "cout_materiaux", s.cout_materiaux);
  lire(j, "ajouter_au_catalogue", s.ajouter_au_catalogue);
}

// Nested records are read by their own functions, and a type error in one of them fails the whole
// proposal. The work package read here serves ajouterAuDevis as an id to look up, not as a source
// of prices.
void from_json(const json& j, PropositionIa& p) {
  exigerObjet(j, "Proposition");
  lire(j, "id", p.id);
  lire(j, "intention", p.intention);
  lire(j, "ouvrage", p.ouvrage);
  lire(j, "candidats", p.candidats);
  lire(j, "recette", p.recette);
  lire(j, "composantsEffectifs", p.composantsEffectifs);
  lire(j, "sourceRecette", p.sourceRecette);
  lire(j, "selectionne", p.selectionne);
  lire(j, "mode", p.mode);
  lire(j, "manuel", p.manuel);
  lire(j, "recetteOuverte", p.recetteOuverte);
  lire(j, "garder_catalogue", p.garder_catalogue);
}

}  // namespace merovak::ai
