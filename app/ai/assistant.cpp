/*
 * Turns structured intentions into proposals with a site quantity, a recipe and its estimated
 * direct cost. `proposer` drives the work: it settles quantity and unit, asks the index for a
 * matching work package, then takes the components either from that package as stored or from the
 * built-in ratios, which are first searched in the catalogue. Both paths meet in `bilanRecette`,
 * which prices each component, adds up the cost and gathers the warnings. Nothing is kept between
 * calls; the catalogue is only read, through the index that `ContexteRecette` refers to, which
 * must outlive that context.
 */
#include "app/ai/assistant.hpp"

#include <algorithm>
#include <cmath>

#include "app/core/identifiants.hpp"
#include "app/core/texte.hpp"
#include "app/pricing/arrondi.hpp"
#include "app/pricing/composants.hpp"
#include "app/pricing/engins.hpp"
#include "app/pricing/outils.hpp"
#include "app/pricing/unites.hpp"
#include "app/search/termes.hpp"

namespace merovak::ai {

using nlohmann::json;
using pricing::arrondirCentimes;

namespace {

// Answers 0 for a measure that is absent, not a number, not finite or larger than `kDimensionMax`
// in absolute value. The caller takes only results above 0, so an unusable measure simply drops
// out, along with the products it enters.
double dimension(const json& d, const char* cle) {
  auto it = d.find(cle);
  if (it == d.end()) return 0;
  const double v = nombreSouple(*it).value_or(0);
  return std::isfinite(v) && std::abs(v) <= kDimensionMax ? v : 0;
}

}  // namespace

std::optional<double> quantiteDepuisDimensions(const std::optional<json>& dimensions, std::string_view unite) {
  if (!dimensions || !dimensions->is_object()) return std::nullopt;
  const json& d = *dimensions;
  const std::string u = pricing::normaliserUnite(unite);
  const double surface = dimension(d, "surface_m2"), longueur = dimension(d, "longueur_m"),
               largeur = dimension(d, "largeur_m"), hauteur = dimension(d, "hauteur_m"),
               perimetre = dimension(d, "perimetre_m");
  const bool lineaire = u == "ml" || u == "m";
  // The order of this list is the priority. For a length of 4, a width of 2.5 and a height of 3 in
  // m2 without a surface, 4 × 2.5 gives 10 and the height is ignored; without the width, that
  // product is 0 and 4 × 3 gives 12. Candidates that do not apply to the unit are put in as 0.
  for (const double v : {surface, longueur * largeur, u == "m2" ? longueur * hauteur : 0.0,
                         lineaire ? perimetre : 0.0, lineaire ? longueur : 0.0}) {
    // Rounded before the test, so a value such as 0.004 becomes 0 and gives way to the next
    // candidate instead of being answered as a zero quantity.
    const double arrondi = arrondirCentimes(v);
    if (arrondi > 0) return arrondi;
  }
  return std::nullopt;
}

QuantiteChantier quantiteChantier(const IntentionChiffrage& intention) {
  QuantiteChantier q;
  const std::string unite = rogner(intention.unite.value_or(""));
  // The unit is settled first because the dimensions are read according to it. When neither branch
  // below applies, the defaults of `QuantiteChantier` stay: 1, with the source "defaut".
  q.unite = unite.empty() ? "u" : unite;
  if (intention.quantite && *intention.quantite > 0) {
    q.quantite = arrondirCentimes(*intention.quantite);
    q.source = "texte";
  } else if (auto d = quantiteDepuisDimensions(intention.dimensions, q.unite)) {
    q.quantite = *d;
    q.source = "dimensions";
  }
  return q;
}

// --- Trade ratios ---------------------------------------------------------------------------------

namespace {

ComposantSuggere composant(const char* type, std::string designation, std::vector<std::string> motsCles,
                           double quantite, std::string unite) {
  return {type, std::move(designation), std::move(motsCles), quantite, std::move(unite)};
}

// The `min` keeps the end iterator inside the list: asking for 4 words out of 2 gives the 2.
std::vector<std::string> premiers(const std::vector<std::string>& mots, std::size_t n) {
  return {mots.begin(), mots.begin() + static_cast<std::ptrdiff_t>(std::min(n, mots.size()))};
}

}  // namespace

// The first matching row wins, so the narrow painting rows must stay above the general one:
// "Ponçage et peinture d'un mur" takes the preparation row because of "ponçage", and would never
// reach it if plain painting were tested first. Every path returns at least one component.
std::vector<ComposantSuggere> ratiosReferentiel(const IntentionChiffrage& i) {
  std::string texte = i.description_libre + " " + i.categorie.value_or("");
  for (const auto& m : i.mots_cles) texte += " " + m;
  texte = search::enMinuscules(texte);
  const std::string categorie = search::enMinuscules(i.categorie.value_or(""));
  const std::string unite = rogner(i.unite.value_or("")).empty() ? "u" : rogner(*i.unite);
  // Searches for substrings in the lower-cased description, category and keywords, so a new word
  // must be written in lower case here, and a short one also matches inside longer words.
  auto a = [&](std::initializer_list<const char*> mots) {
    return std::any_of(mots.begin(), mots.end(), [&](const char* m) { return texte.find(m) != std::string::npos; });
  };

  const bool peinture = categorie == "peinture" || a({"peinture", "peindre", "lasure", "facade", "façade"});
  if (peinture && a({"préparation", "preparation", "rebouchage", "nettoyage", "support", "ponçage", "poncage"}))
    return {composant("materiau", "Enduit de rebouchage / primaire accrochage", {"enduit", "rebouchage", "primaire", "accrochage"}, 0.3, "kg"),
            composant("main_oeuvre", "Préparation support (nettoyage, rebouchage, ponçage)", {"préparation", "support", "peinture"}, 0.35, "h")};
  if (peinture && a({"protection", "bâche", "bache", "abords", "nettoyage final"}))
    return {composant("materiau", "Bâche de protection chantier", {"bâche", "protection", "polyane"}, 1, "u"),
            composant("main_oeuvre", "Protection et nettoyage des abords", {"protection", "nettoyage", "chantier"}, 0.5, "h")};
  if (peinture)
    return {composant("materiau", "Peinture acrylique façade / intérieur", {"peinture", "acrylique", "blanc", "facade"}, 0.16, "L"),
            composant("materiau", "Apprêt / sous-couche", {"apprêt", "primaire", "sous-couche"}, 0.1, "L"),
            composant("main_oeuvre", "Application peinture (2 couches)", {"peinture", "application", "rouleau"}, 0.3, "h")};
  if (categorie == "carrelage" || a({"carrelage", "faïence", "faience", "grès", "gres"}))
    return {composant("materiau", "Carrelage", {"carrelage", "grès cérame", "faïence"}, 1.1, "m2"),
            composant("materiau", "Colle carrelage C2", {"colle", "carrelage", "C2"}, 4.5, "kg"),
            composant("materiau", "Joint carrelage", {"joint", "carrelage"}, 0.5, "kg"),
            composant("main_oeuvre", "Pose carrelage", {"pose", "carrelage"}, 0.8, "h")};
  if (categorie == "placo" || a({"placo", "plâtre", "platre", "ba13", "cloison"}))
    return {composant("materiau", "Plaque BA13", {"placo", "BA13", "plaque"}, 1.05, "m2"),
            composant("materiau", "Vis et rails métalliques", {"vis", "rail", "montant", "placo"}, 1, "u"),
            composant("main_oeuvre", "Pose placo / cloison", {"pose", "placo", "cloison"}, 0.6, "h")};
  // The concrete quantity depends on the unit of the work item: 1.05 m3 for each m3, else 0.05 m3
  // for each unit, so 20 m2 take 1 m3. The hours stay at 1.5 per unit in both cases.
  if (categorie == "gros_oeuvre" || a({"béton", "beton", "dallage", "coulage", "fondation", "muret"}))
    return {composant("materiau", "Béton prêt à l'emploi", {"beton", "bpe", "c25", "c30"}, unite == "m3" ? 1.05 : 0.05, "m3"),
            composant("main_oeuvre", "Coulage et finition béton", {"coulage", "beton", "talochage"}, 1.5, "h")};
  if (categorie == "isolation" || a({"isolation", "isolant", "laine de verre", "polystyrène"}))
    return {composant("materiau", "Panneau isolant", {"isolant", "laine", "polystyrène", "polyuréthane"}, 1.05, "m2"),
            composant("materiau", "Adhésif / chevilles isolation", {"cheville", "adhésif", "isolation"}, 0.2, "u"),
            composant("main_oeuvre", "Pose isolation", {"pose", "isolation"}, 0.5, "h")};
  // The trimmed text only decides whether there is a name; the component receives the description
  // as it was given.
  const std::string nom = rogner(i.description_libre);
  if (unite == "forfait")
    return {composant("main_oeuvre", nom.empty() ? "Prestation forfaitaire" : i.description_libre, premiers(i.mots_cles, 3), 1, "h")};
  // Fallback for work no row recognises. The hours follow the unit: 10 m2 count 5 h, 10 ml count 3
  // h and 10 of another unit 10 h.
  const bool surface = unite == "m2", lineaire = unite == "ml";
  return {composant("materiau", "Fournitures et consommables", premiers(i.mots_cles, 4), 1, surface || lineaire ? unite : "u"),
          composant("main_oeuvre", nom.empty() ? "Main d'œuvre" : i.description_libre, premiers(i.mots_cles, 3),
                    surface ? 0.5 : lineaire ? 0.3 : 1, "h")};
}

// --- Resolution and amounts -----------------------------------------------------------------------

namespace {

std::string texteRecherche(const ComposantSuggere& c) {
  std::string t = c.designation;
  for (const auto& m : c.mots_cles) t += " " + m;
  return t;
}

// Needs at least one result, since it reads `front()`; both callers deal with an empty search
// beforehand. It keeps at most three candidates in search order and sets the first as the match,
// which a caller that chose another article must then replace.
template <class T>
void garderCandidats(ComposantResolu& r, const std::vector<search::Trouve<T>>& trouves) {
  static constexpr double kScores[] = {1, 0.8, 0.65};
  r.score = 0.6;
  r.matchCatalogue = json(*trouves.front().record);
  for (std::size_t k = 0; k < trouves.size() && k < 3; ++k) r.candidats.push_back({json(*trouves[k].record), kScores[k]});
}

// Keeps the recipe's own name, unit and quantity, so the component still appears in the recipe and
// its warning can name it. It carries no article id and no override price.
ComposantResolu nonResolu(const ComposantSuggere& c, TypeComposant type) {
  ComposantResolu r;
  r.composant.type = type;
  r.composant.nom = c.designation;
  r.composant.unite = c.unite;
  r.composant.quantite = c.quantite;
  r.nonResolu = true;
  return r;
}

}  // namespace

std::string avertissementUnite(const std::string& nom, const std::string& uniteArticle, const std::string& unite) {
  return "« " + nom + " » : le catalogue le vend en " + uniteArticle + ", la recette compte en " + unite +
         " — à vérifier.";
}

namespace {

// The first found article whose unit the recipe's converts to; else the component unresolved with
// the candidates and the warning naming the best match.
template <class T, class Lier>
ComposantResolu resoudreParUnite(const ComposantSuggere& c, TypeComposant type,
                                 const std::vector<search::Trouve<T>>& trouves, Lier lier) {
  if (trouves.empty()) return nonResolu(c, type);
  // Search order decides among convertible articles, so a lower-ranked one can win: if the first
  // result is sold in a unit that does not convert and the second does, the second is taken.
  for (const auto& t : trouves) {
    const T& article = *t.record;
    const auto quantite = pricing::quantiteEnUniteArticle(c.quantite, c.unite, article.unite, article.nom);
    if (!quantite) continue;
    ComposantResolu r;
    r.composant.type = type;
    lier(r.composant, article);
    r.composant.nom = article.nom;
    r.composant.unite = article.unite;
    r.composant.quantite = *quantite;
    garderCandidats(r, trouves);
    // Must follow `garderCandidats`, which has just set the best-ranked result as the match, not
    // necessarily the article chosen here.
    r.matchCatalogue = json(article);
    return r;
  }
  ComposantResolu r = nonResolu(c, type);
  garderCandidats(r, trouves);
  // Undoes the score and match set by `garderCandidats`, so that only the candidates remain to
  // choose from; a match left here would present an article whose unit does not fit.
  r.score = 0;
  r.matchCatalogue.reset();
  const T& meilleur = *trouves.front().record;
  r.avertissementUnite = avertissementUnite(meilleur.nom, meilleur.unite, c.unite);
  return r;
}

// Only the hourly rate is filled in; the other settings keep the defaults of `Parametres`, not the
// user's values.
Parametres parametresRecette(const ContexteRecette& contexte) {
  Parametres p;
  p.taux_horaire_moyen = contexte.tauxHoraire;
  return p;
}

}  // namespace

ComposantResolu resoudreComposant(const ComposantSuggere& c, const ContexteRecette& contexte) {
  const std::string texte = texteRecherche(c);
  if (c.type == "main_oeuvre") {
    ComposantResolu r;
    r.composant.type = TypeComposant::main_oeuvre;
    r.composant.nom = c.designation;
    r.composant.unite = "h";
    r.composant.quantite = c.quantite;
    if (contexte.tauxHoraire > 0) r.composant.prix_unitaire_override = contexte.tauxHoraire;
    r.score = 1;
    return r;
  }
  if (c.type == "materiau")
    return resoudreParUnite(c, TypeComposant::materiau, contexte.index.rechercherMateriaux(texte, 5),
                            [](Composant& k, const Materiau& m) { k.ref_id = m.id; });
  if (c.type == "engin")
    return resoudreParUnite(c, TypeComposant::engin, contexte.index.rechercherEngins(texte, 5),
                            [](Composant& k, const Engin& e) { k.engin_id = e.id; });
  // Unlike materials and machines, a tool undergoes no unit check: it keeps the recipe's unit and
  // quantity, and the first result is always taken.
  if (c.type == "materiel") {
    auto trouves = contexte.index.rechercherMaterielsReutilisables(texte, 5);
    if (trouves.empty()) return nonResolu(c, TypeComposant::materiel);
    ComposantResolu r;
    const MaterielReutilisable& m = *trouves.front().record;
    r.composant.type = TypeComposant::materiel;
    r.composant.materiel_reutilisable_id = m.id;
    r.composant.mode_calcul_materiel = pricing::modeCalculParDefaut(m);
    r.composant.nom = m.nom;
    r.composant.unite = c.unite;
    r.composant.quantite = c.quantite;
    garderCandidats(r, trouves);
    return r;
  }
  // A type outside the four known ones is recorded as a material, but without searching the
  // catalogue, so it has no candidates either.
  return nonResolu(c, TypeComposant::materiau);
}

double montantComposant(const Composant& c, const ContexteRecette& contexte) {
  // Holds pointers to the index's own maps, so it must not outlive the index; here it lasts for
  // this one calculation.
  const pricing::ContexteChiffrage chiffrage{std::nullopt, &contexte.index.enginsParId(),
                                             &contexte.index.materielsParId()};
  return pricing::coutComposant(c, contexte.index.materiauxParId(), parametresRecette(contexte), chiffrage, 1.0);
}

// Amounts, count and warnings are worked out afresh from the components given, so a recipe can be
// passed again after a change without adding to its earlier totals.
BilanRecette bilanRecette(std::vector<ComposantResolu> composants, const ContexteRecette& contexte) {
  BilanRecette b;
  double somme = 0;
  for (auto& r : composants) {
    r.montant = montantComposant(r.composant, contexte);
    // An amount of 32 for 0.8 h shows a unit price of 40; a quantity of 0 gives 0 instead of a
    // division by zero.
    r.prixUnitaire = r.composant.quantite > 0 ? r.montant / r.composant.quantite : 0;
    somme += r.montant;
    if (r.nonResolu) ++b.count_non_resolus;
    // The unit warning replaces the "not found" one, because articles were found in that case. It
    // does not depend on `nonResolu`, so a component can carry a warning without being counted as
    // unresolved.
    if (r.avertissementUnite)
      b.warnings.push_back(*r.avertissementUnite);
    else if (r.nonResolu)
      b.warnings.push_back("\"" + r.composant.nom + "\" : aucun article trouvé dans le catalogue.");
  }
  // Only the sum is rounded: three amounts of 0.004 give 0.012, hence 0.01, where rounding each
  // one first would give 0.
  b.ds_estime = arrondirCentimes(somme);
  b.composants = std::move(composants);
  return b;
}

// Gives one resolved component per suggestion, in the same order and including the unresolved
// ones, so a rank points to the same component in both lists.
BilanRecette resoudreRecette(const std::vector<ComposantSuggere>& composants, const ContexteRecette& contexte) {
  std::vector<ComposantResolu> resolus;
  resolus.reserve(composants.size());
  for (const auto& c : composants) resolus.push_back(resoudreComposant(c, contexte));
  return bilanRecette(std::move(resolus), contexte);
}

// --- Proposals ------------------------------------------------------------------------------------

namespace {

// A catalogue package's components as it holds them (ids, overrides): searching them again by name
// would lose the prices its quote line counts.
std::vector<ComposantResolu> composantsDeLOuvrage(const Ouvrage& o, const search::IndexCatalogue& index) {
  std::vector<ComposantResolu> resolus;
  for (const auto& c : o.composants) {
    ComposantResolu r;
    r.composant = c;
    r.score = 1;
    // Only the first id present is looked up, in the order material, machine, tool. An id the
    // index no longer holds leaves `matchCatalogue` empty.
    if (c.ref_id) {
      if (const Materiau* m = index.getMateriauById(*c.ref_id)) r.matchCatalogue = json(*m);
    } else if (c.engin_id) {
      if (auto e = index.enginsParId().find(*c.engin_id); e != index.enginsParId().end()) r.matchCatalogue = json(e->second);
    } else if (c.materiel_reutilisable_id) {
      if (auto t = index.materielsParId().find(*c.materiel_reutilisable_id); t != index.materielsParId().end())
        r.matchCatalogue = json(t->second);
    }
    // Labour needs no article, and an override price is enough by itself. A material whose id is
    // not in the catalogue is thus unresolved only if it has no price of its own.
    r.nonResolu = c.type != TypeComposant::main_oeuvre && !c.prix_unitaire_override && !r.matchCatalogue;
    resolus.push_back(std::move(r));
  }
  return resolus;
}

}  // namespace

std::vector<PropositionIa> proposer(const std::vector<IntentionChiffrage>& intentions,
                                    const search::IndexCatalogue& index, double tauxHoraire) {
  const ContexteRecette contexte{index, tauxHoraire};
  std::vector<PropositionIa> propositions;
  for (const auto& source : intentions) {
    PropositionIa p;
    p.id = nouvelIdentifiant();
    p.intention = source;
    // Works on the proposal's copy, leaving `source` unchanged, and must run before the quantity
    // is derived from those dimensions.
    ecarterDimensionsAberrantes(p.intention);
    const QuantiteChantier q = quantiteChantier(p.intention);
    // Written back so that the later steps see the settled values: `ratiosReferentiel` chooses its
    // quantities by this unit.
    p.intention.quantite = q.quantite;
    p.intention.unite = q.unite;
    auto correspondance = index.associerIntention(p.intention.description_libre, p.intention.mots_cles,
                                                  p.intention.categorie);
    p.ouvrage = std::move(correspondance.ouvrage);
    p.candidats = std::move(correspondance.candidats);
    // A matched package without components stays attached to the proposal, but its recipe comes
    // from the ratios.
    if (p.ouvrage && !p.ouvrage->composants.empty()) {
      // This is the suggestion form of the package's components, in the same order as the resolved
      // recipe below. The recipe itself is built from the stored components, not from this list.
      for (const auto& c : p.ouvrage->composants)
        p.composantsEffectifs.push_back({std::string(code(c.type)), c.nom, {search::enMinuscules(c.nom)}, c.quantite, c.unite});
      p.sourceRecette = "catalogue";
      p.recette = bilanRecette(composantsDeLOuvrage(*p.ouvrage, index), contexte);
    } else {
      p.composantsEffectifs = ratiosReferentiel(p.intention);
      p.sourceRecette = "referentiel";
      if (!p.composantsEffectifs.empty()) p.recette = resoudreRecette(p.composantsEffectifs, contexte);
    }
    // "catalogue" requires that the recipe came from the package, so a package without components
    // leads to "recette".
    p.mode = p.sourceRecette == "catalogue" && p.ouvrage ? "catalogue" : p.recette ? "recette" : "manuel";
    // Fills in the manual entry whatever the mode, with the description and the settled unit; its
    // prices and hours stay at 0.
    p.manuel.designation = p.intention.description_libre;
    p.manuel.unite = q.unite;
    propositions.push_back(std::move(p));
  }
  return propositions;
}

}  // namespace merovak::ai
