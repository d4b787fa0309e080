#pragma once
// The quote assistant's pipeline: from the model's intentions to proposals with a site quantity, a
// matched work package and a costed recipe, then to priced quote lines. The model only structures
// the description; every figure here comes from the catalogue and the settings.
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/ai/analyse.hpp"
#include "app/core/records.hpp"
#include "app/search/catalogue.hpp"

namespace merovak::ai {

// --- Site quantity --------------------------------------------------------------------------------

struct QuantiteChantier {
  double quantite = 1;
  std::string unite = "u";
  std::string source = "defaut";  // "texte", "dimensions" or "defaut"
};

// From the dimensions object (`surface_m2`, `longueur_m`, `largeur_m`, `hauteur_m`, `perimetre_m`) and
// the normalised unit, the first positive of: surface; length × width (any unit); length × height (m2
// only); perimeter, then length (ml or m only). Rounded to cents; nothing otherwise.
std::optional<double> quantiteDepuisDimensions(const std::optional<nlohmann::json>& dimensions,
                                               std::string_view unite);

// Unit: the intention's trimmed, else "u". Quantity: the intention's when above 0 (to cents), else
// from the dimensions, else 1.
QuantiteChantier quantiteChantier(const IntentionChiffrage& intention);

// --- Recipes --------------------------------------------------------------------------------------

// The built-in trade ratios: the first matching row of the table (painting preparation, painting
// protection, painting, tiling, plasterboard, concrete, insulation, lump sum, anything else), as
// quantities per unit of the work item.
std::vector<ComposantSuggere> ratiosReferentiel(const IntentionChiffrage& intention);

struct CandidatArticle {
  nlohmann::json article;  // a material, machine or reusable tool record
  double score = 0;
};

struct ComposantResolu {
  Composant composant;
  std::optional<nlohmann::json> matchCatalogue;
  double score = 0;
  std::vector<CandidatArticle> candidats;
  bool nonResolu = false;
  // The catalogue sells the article in a unit the recipe's quantity cannot be turned into.
  std::optional<std::string> avertissementUnite;
  // Set by `bilanRecette` for display: the amount and the amount ÷ quantity (0 without a quantity).
  double montant = 0;
  double prixUnitaire = 0;
};

struct BilanRecette {
  std::vector<ComposantResolu> composants;
  double ds_estime = 0;  // direct cost per unit of the work item, to cents
  int count_non_resolus = 0;
  std::vector<std::string> warnings;
};

// Borrowed: the index holds the catalogue maps for the whole call.
struct ContexteRecette {
  const search::IndexCatalogue& index;
  double tauxHoraire = 0;
};

// Search text: the designation then the keywords. Materials and machines take the first result whose
// unit the recipe's converts to (`pricing::quantiteEnUniteArticle`; the quantity is then counted in
// the article's unit), tools the first result (score 0.6, candidates scored 1, 0.8, 0.65); labour is
// never searched (unit h, the hourly rate as price when above 0, score 1); an unknown type, nothing
// found or no article in a convertible unit leaves it unresolved (the last with its candidates and
// `avertissementUnite` naming the best one).
ComposantResolu resoudreComposant(const ComposantSuggere& c, const ContexteRecette& contexte);

// "« {nom} » : le catalogue le vend en {unité article}, la recette compte en {unité} — à vérifier."
std::string avertissementUnite(const std::string& nom, const std::string& uniteArticle, const std::string& unite);

// The component's cost per unit of the work item as a quote line prices it (`pricing::coutComposant`
// at the recipe's hourly rate, without bulking): its override price first, then the catalogue
// article; unrounded.
double montantComposant(const Composant& c, const ContexteRecette& contexte);

// The sum, the count of unresolved components and one warning each (the unit warning when there is one).
BilanRecette bilanRecette(std::vector<ComposantResolu> composants, const ContexteRecette& contexte);
BilanRecette resoudreRecette(const std::vector<ComposantSuggere>& composants, const ContexteRecette& contexte);

// --- Proposals ------------------------------------------------------------------------------------

struct SaisieManuelle {
  std::string designation;
  std::string unite = "u";
  double prix_vente_unitaire_ht = 0;
  double heures_mo = 0;
  double cout_materiaux = 0;
  bool ajouter_au_catalogue = true;
};

struct PropositionIa {
  std::string id;
  IntentionChiffrage intention;
  std::optional<Ouvrage> ouvrage;
  std::vector<Ouvrage> candidats;
  std::optional<BilanRecette> recette;
  std::vector<ComposantSuggere> composantsEffectifs;
  std::string sourceRecette = "referentiel";
  bool selectionne = true;
  std::string mode = "manuel";  // "recette", "catalogue" or "manuel"
  SaisieManuelle manuel;
  bool recetteOuverte = true;
  bool garder_catalogue = true;
};

// One proposal per intention, in order (steps: site quantity, match, recipe from the matched work
// package's components or from the trade ratios, its resolution, the mode).
std::vector<PropositionIa> proposer(const std::vector<IntentionChiffrage>& intentions,
                                    const search::IndexCatalogue& index, double tauxHoraire);

// --- Corrections (each recomputes the recipe's totals) ---------------------------------------------

// The article `id` (a material, else a machine, else a tool) for recipe component `rang`, its
// quantity turned into the article's unit where they convert (else kept, with the unit warning). Throws
// `Erreur` when the proposal has no such component or no article has that id.
PropositionIa choisirArticle(PropositionIa p, std::size_t rang, const std::string& id, const ContexteRecette& contexte);
// New quantity and/or unit of recipe component `rang`, in the resolved recipe and the suggestion.
PropositionIa modifierComposant(PropositionIa p, std::size_t rang, std::optional<double> quantite,
                                std::optional<std::string> unite, const ContexteRecette& contexte);
// The work item's unit (intention and quick entry) or its site quantity.
PropositionIa modifierUniteProposition(PropositionIa p, const std::string& unite);
PropositionIa modifierQuantiteProposition(PropositionIa p, double quantite);
// A work package of the catalogue (mode "catalogue", selected), or none with an empty id.
PropositionIa choisirOuvrage(PropositionIa p, const std::string& id, const std::vector<Ouvrage>& ouvrages);

// --- Lines ----------------------------------------------------------------------------------------

inline constexpr const char* kAucuneLigneValide =
    "Aucune ligne valide à ajouter. Complétez les propositions (recette, catalogue ou prix manuel).";

struct ContexteLignes {
  const Parametres& parametres;
  const search::IndexCatalogue& catalogue;  // materials, machines and tools as pricing context
  // Stores a work package made on the way and answers it as stored.
  std::function<Ouvrage(Ouvrage)> enregistrerOuvrage;
};

// The selected proposals as priced lines, in order, `ordre` counting from 0. Throws `Erreur`
// (kAucuneLigneValide) when none gives a line; a failing save stops everything (earlier saves stay).
std::vector<LigneDevis> ajouterAuDevis(const std::vector<PropositionIa>& propositions, const ContexteLignes& contexte);

// JSON forms, both ways (the page holds the proposals between commands).
void to_json(nlohmann::json& j, const QuantiteChantier& q);
void to_json(nlohmann::json& j, const CandidatArticle& c);
void to_json(nlohmann::json& j, const ComposantResolu& c);
void to_json(nlohmann::json& j, const BilanRecette& b);
void to_json(nlohmann::json& j, const SaisieManuelle& s);
void to_json(nlohmann::json& j, const PropositionIa& p);
void from_json(const nlohmann::json& j, ComposantSuggere& c);
void from_json(const nlohmann::json& j, IntentionChiffrage& i);
void from_json(const nlohmann::json& j, CandidatArticle& c);
void from_json(const nlohmann::json& j, ComposantResolu& c);
void from_json(const nlohmann::json& j, BilanRecette& b);
void from_json(const nlohmann::json& j, SaisieManuelle& s);
void from_json(const nlohmann::json& j, PropositionIa& p);

}  // namespace merovak::ai
