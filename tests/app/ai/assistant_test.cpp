/*
 * Follows a costing intention until it is a line of a quote. quantiteChantier fixes the quantity,
 * ratiosReferentiel supplies a typical recipe, and resoudreRecette matches its components to
 * catalogue articles and prices them. proposer chains these steps into proposals, which the
 * correction functions adjust by returning a new proposal, and ajouterAuDevis turns the selected
 * ones into quote lines. The tests share two small catalogues whose prices give sums easy to check
 * by hand. Storing goes through a callback, so the tests can count and inspect what would be
 * saved.
 */
#include "app/ai/assistant.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>

#include "app/core/erreurs.hpp"

namespace merovak::ai {
namespace {

using nlohmann::json;

// Takes the fields most rules read, in order of use, so that a case can stop at the last one it
// needs.
IntentionChiffrage intention(std::string description, std::optional<std::string> unite = std::nullopt,
                             std::optional<double> quantite = std::nullopt, json dimensions = nullptr,
                             std::optional<std::string> categorie = std::nullopt,
                             std::vector<std::string> motsCles = {}) {
  IntentionChiffrage i;
  i.description_libre = std::move(description);
  i.unite = std::move(unite);
  i.quantite = quantite;
  // Leaves the optional empty when no dimensions are given, instead of storing a JSON null in it,
  // which would count as dimensions being present.
  if (!dimensions.is_null()) i.dimensions = std::move(dimensions);
  i.categorie = std::move(categorie);
  i.mots_cles = std::move(motsCles);
  return i;
}

// The sources are tried in order: a positive quantity from the text, then the dimensions that suit
// the unit, then 1 marked "defaut". A quantity of 0 or -3 counts as missing and moves on to the
// next source.
TEST(QuantiteChantier, RegleDesSources) {
  struct Cas {
    const char* pourquoi;
    IntentionChiffrage intention;
    double quantite;
    const char* unite;
    const char* source;
  };
  const Cas cas[] = {
      {"the text's quantity, to cents", intention("", "m2", 12.345678), 12.35, "m2", "texte"},
      {"quantity 0 and length × width, whatever the unit", intention("", "ml", 0, {{"longueur_m", 4}, {"largeur_m", 2.5}}), 10, "ml", "dimensions"},
      {"the surface first", intention("", "u", std::nullopt, {{"surface_m2", "7,5"}, {"longueur_m", 4}, {"largeur_m", 3}}), 7.5, "u", "dimensions"},
      {"perimeter for ml", intention("", "ml", std::nullopt, {{"perimetre_m", 18}}), 18, "ml", "dimensions"},
      {"length × height only for m2, unit normalised", intention("", " M² ", std::nullopt, {{"longueur_m", 5}, {"hauteur_m", 2.5}}), 12.5, "M²", "dimensions"},
      {"length × height is no quantity in u", intention("", "u", std::nullopt, {{"longueur_m", 5}, {"hauteur_m", 2.5}}), 1, "u", "defaut"},
      {"length alone for m", intention("", "m", std::nullopt, {{"longueur_m", 6}}), 6, "m", "dimensions"},
      {"a perimeter is no surface", intention("", "m2", std::nullopt, {{"perimetre_m", 18}}), 1, "m2", "defaut"},
      {"nothing usable, no unit", intention("", std::nullopt, -3.0), 1, "u", "defaut"},
      {"blank unit", intention("", "  ", 2.0), 2, "u", "texte"},
  };
  for (const auto& c : cas) {
    const auto q = quantiteChantier(c.intention);
    // The source is checked along with the number, because a quantity of 1 could come from the
    // text as well as from the default.
    EXPECT_DOUBLE_EQ(q.quantite, c.quantite) << c.pourquoi;
    EXPECT_EQ(q.unite, c.unite) << c.pourquoi;
    EXPECT_EQ(q.source, c.source) << c.pourquoi;
  }
}

// Flattens a recipe into one line, so that a whole list of components can be compared with a
// literal.
std::string resume(const std::vector<ComposantSuggere>& composants) {
  std::string r;
  for (const auto& c : composants) {
    // A stream prints 0.3 as "0.3", where std::to_string would give "0.300000" and spoil the
    // expected texts.
    std::ostringstream q;
    q << c.quantite;
    r += (r.empty() ? "" : " | ") + c.type + " " + c.designation + " " + q.str() + " " + c.unite;
  }
  return r;
}

// The rules are tried from the most specific to the general one and the first match wins. A
// painting text that mentions "rebouchage" gets the preparation recipe and not the paint one, so
// reordering the rules changes results.
TEST(RatiosReferentiel, PremiereLigneQuiConvient) {
  struct Cas {
    const char* pourquoi;
    IntentionChiffrage intention;
    std::string attendu;
  };
  const Cas cas[] = {
      {"painting with rebouchage and bâche: preparation wins",
       intention("Peinture façade avec rebouchage et bâche", "m2"),
       "materiau Enduit de rebouchage / primaire accrochage 0.3 kg | main_oeuvre Préparation support (nettoyage, rebouchage, ponçage) 0.35 h"},
      {"painting category with protection of the surroundings",
       intention("Mur séjour", "m2", std::nullopt, nullptr, "Peinture", {"Bâche", "abords"}),
       "materiau Bâche de protection chantier 1 u | main_oeuvre Protection et nettoyage des abords 0.5 h"},
      {"painting otherwise (the verb)", intention("Peindre le plafond", "m2"),
       "materiau Peinture acrylique façade / intérieur 0.16 L | materiau Apprêt / sous-couche 0.1 L | main_oeuvre Application peinture (2 couches) 0.3 h"},
      {"tiling by keyword", intention("Sol", "m2", std::nullopt, nullptr, std::nullopt, {"Faïence"}),
       "materiau Carrelage 1.1 m2 | materiau Colle carrelage C2 4.5 kg | materiau Joint carrelage 0.5 kg | main_oeuvre Pose carrelage 0.8 h"},
      {"plasterboard by ba13", intention("Doublage BA13", "m2"),
       "materiau Plaque BA13 1.05 m2 | materiau Vis et rails métalliques 1 u | main_oeuvre Pose placo / cloison 0.6 h"},
      {"concrete in m3", intention("Dalle béton", "m3"),
       "materiau Béton prêt à l'emploi 1.05 m3 | main_oeuvre Coulage et finition béton 1.5 h"},
      {"concrete in m2", intention("Dallage garage", "m2"),
       "materiau Béton prêt à l'emploi 0.05 m3 | main_oeuvre Coulage et finition béton 1.5 h"},
      {"insulation", intention("Combles", "m2", std::nullopt, nullptr, "isolation"),
       "materiau Panneau isolant 1.05 m2 | materiau Adhésif / chevilles isolation 0.2 u | main_oeuvre Pose isolation 0.5 h"},
      {"lump sum", intention("Évacuation gravats", "forfait"), "main_oeuvre Évacuation gravats 1 h"},
      {"lump sum without a name", intention("", "forfait"), "main_oeuvre Prestation forfaitaire 1 h"},
      {"anything else in ml", intention("Plinthes", "ml"),
       "materiau Fournitures et consommables 1 ml | main_oeuvre Plinthes 0.3 h"},
      {"anything else without a unit", intention(""),
       "materiau Fournitures et consommables 1 u | main_oeuvre Main d'œuvre 1 h"},
  };
  for (const auto& c : cas) EXPECT_EQ(resume(ratiosReferentiel(c.intention)), c.attendu) << c.pourquoi;

  // No trade matches, so the general recipe applies. The material takes the first four of the five
  // keywords and the labour the first three.
  const auto autre = ratiosReferentiel(intention("Menuiserie", "m2", std::nullopt, nullptr, std::nullopt,
                                                 {"porte", "bois", "chêne", "pose", "quincaillerie"}));
  EXPECT_EQ(autre[0].mots_cles.size(), 4u);
  EXPECT_EQ(autre[1].mots_cles, (std::vector<std::string>{"porte", "bois", "chêne"}));
  // Labour in the general recipe depends on the unit: 0.5 h for m2 here, 0.3 h for ml and 1 h
  // without a unit in the cases above.
  EXPECT_DOUBLE_EQ(autre[1].quantite, 0.5);
}

// Small catalogue with at least one article of each kind. The ids and prices below are quoted in
// the expected sums of most tests that follow, so changing one means redoing those sums.
struct Catalogue {
  std::vector<Ouvrage> ouvrages;
  std::vector<Materiau> materiaux;
  std::vector<Engin> engins;
  std::vector<MaterielReutilisable> outils;
  search::IndexCatalogue index;

  Catalogue() {
    Materiau colle;
    colle.id = "m-colle";
    colle.nom = "Colle carrelage C2";
    colle.unite = "kg";
    // Transport and losses multiply: 10 × 1.10 × 1.05 = 11.55 per kg, the figure used in the sums
    // further down.
    colle.prix_achat_ht = 10;
    colle.frais_transport_pct = 10;
    colle.pertes_pct = 5;
    // A near twin at the same price, there to give the resolver a second candidate to rank.
    Materiau colle2 = colle;
    colle2.id = "m-colle-flex";
    colle2.nom = "Colle flexible carrelage";
    Materiau plaque;
    plaque.id = "m-plaque";
    plaque.nom = "Plaque de plâtre";
    // The name doesn't contain "BA13"; only the reference does. The correction test needs "Plaque
    // BA13" to find this article.
    plaque.ref = "BA13";
    plaque.unite = "m2";
    plaque.prix_achat_ht = 4;
    materiaux = {colle, colle2, plaque};
    Engin mini;
    mini.id = "e-mini";
    mini.nom = "Mini-pelle";
    mini.cout_unitaire_ht = 250;
    engins = {mini};
    MaterielReutilisable echafaudage;
    echafaudage.id = "t-echaf";
    echafaudage.nom = "Échafaudage roulant";
    // 1000 spread over 50 uses makes 20 per use.
    echafaudage.cout_achat_ht = 1000;
    echafaudage.nombre_utilisations = 50;
    outils = {echafaudage};
    Ouvrage carrelage;
    carrelage.id = "o-carrelage";
    carrelage.nom = "Pose carrelage sol";
    carrelage.unite = "m2";
    // The package's own recipe: 4 kg of glue per m2, so 4 × 11.55 = 46.2 of direct cost per unit.
    Composant c;
    c.type = TypeComposant::materiau;
    c.nom = "Colle carrelage C2";
    c.ref_id = "m-colle";
    c.unite = "kg";
    c.quantite = 4;
    carrelage.composants = {c};
    ouvrages = {carrelage};
    // Comes last, because the index is given the four lists as they stand at this call.
    index.indexer(ouvrages, materiaux, engins, outils);
  }
};

TEST(ResoudreComposant, ParType) {
  const Catalogue cat;
  // The second value is the hourly rate, used for labour that has no price of its own.
  const ContexteRecette ctx{cat.index, 40};
  {
    // 4500 g against an article held in kg: the quantity is divided by 1000 when the unit changes,
    // otherwise the cost would be a thousand times too high.
    const auto r = resoudreComposant({"materiau", "Colle carrelage", {"C2"}, 4500, "g"}, ctx);
    EXPECT_FALSE(r.nonResolu);
    EXPECT_EQ(r.composant.ref_id, "m-colle");
    EXPECT_EQ(r.composant.unite, "kg") << "the material's unit replaces the suggested one";
    EXPECT_DOUBLE_EQ(r.composant.quantite, 4.5) << "counted in the material's unit";
    // The component's own score is not the best candidate's, which is 1 just below; the two must
    // not be mixed up.
    EXPECT_DOUBLE_EQ(r.score, 0.6);
    ASSERT_EQ(r.candidats.size(), 2u);
    EXPECT_DOUBLE_EQ(r.candidats[0].score, 1);
    EXPECT_DOUBLE_EQ(r.candidats[1].score, 0.8);
    EXPECT_EQ(r.candidats[1].article["id"], "m-colle-flex");
  }
  {
    // The missing hyphen must not prevent the match, nor the missing accent and the shortened name
    // in the next block.
    const auto r = resoudreComposant({"engin", "Mini pelle", {}, 0.1, "j"}, ctx);
    EXPECT_EQ(r.composant.engin_id, "e-mini");
    EXPECT_EQ(r.composant.type, TypeComposant::engin);
  }
  {
    const auto r = resoudreComposant({"materiel", "Echafaudage", {}, 1, "u"}, ctx);
    EXPECT_EQ(r.composant.materiel_reutilisable_id, "t-echaf");
    EXPECT_EQ(r.composant.mode_calcul_materiel, ModeCalculMateriel::cout_par_utilisation);
  }
  {
    // Labour ends up in hours even when days were suggested, takes the context's rate and counts
    // as resolved with a full score.
    const auto r = resoudreComposant({"main_oeuvre", "Pose", {"carrelage"}, 0.8, "j"}, ctx);
    EXPECT_EQ(r.composant.unite, "h");
    EXPECT_EQ(r.composant.prix_unitaire_override, 40);
    EXPECT_DOUBLE_EQ(r.score, 1);
    EXPECT_FALSE(r.nonResolu);
    // With a rate of 0 no price is written at all, rather than a price of 0.
    EXPECT_FALSE(resoudreComposant({"main_oeuvre", "Pose", {}, 1, "h"}, {cat.index, 0}).composant.prix_unitaire_override);
  }
  // A type without a counterpart among the components, such as subcontracting, is carried as a
  // material. Unresolved components keep the suggested name and unit, so they can still be shown
  // and corrected.
  for (const char* type : {"materiau", "sous_traitance"}) {
    const auto r = resoudreComposant({type, "Zinc naturel", {"zinguerie"}, 2, "ml"}, ctx);
    EXPECT_TRUE(r.nonResolu) << type;
    EXPECT_EQ(r.composant.type, TypeComposant::materiau) << type;
    EXPECT_EQ(r.composant.nom, "Zinc naturel") << type;
    EXPECT_EQ(r.composant.unite, "ml") << type;
  }
}

TEST(MontantComposant, ParSorteDeComposant) {
  const Catalogue cat;
  const ContexteRecette ctx{cat.index, 40};
  // Leaves everything but type and quantity at its default, so each case below adds just the link
  // or price it is about.
  auto composant = [](TypeComposant type, double q) {
    Composant c;
    c.type = type;
    c.quantite = q;
    return c;
  };
  Composant mo = composant(TypeComposant::main_oeuvre, 0.5);
  Composant moEquipe = mo;
  moEquipe.prix_unitaire_override = 30;
  moEquipe.effectif_travailleurs = 2;
  Composant colle = composant(TypeComposant::materiau, 2);
  colle.ref_id = "m-colle";
  // Copied from the glue, then pointed at an id the catalogue doesn't hold, which leaves the
  // override as the only price.
  Composant perdu = colle;
  perdu.ref_id = "absent";
  perdu.prix_unitaire_override = 3;
  Composant engin = composant(TypeComposant::engin, 0.1);
  engin.engin_id = "e-mini";
  Composant outil = composant(TypeComposant::materiel, 2);
  outil.materiel_reutilisable_id = "t-echaf";
  Composant outilSansCout = outil;
  // The tool has no yearly cost to spread, so this mode yields nothing and the override applies: 2
  // × 1.5 = 3.
  outilSansCout.mode_calcul_materiel = ModeCalculMateriel::amortissement_annuel;
  outilSansCout.prix_unitaire_override = 1.5;
  struct Cas {
    const char* pourquoi;
    Composant c;
    double montant;
  };
  // Labour: 0.5 h × 40 = 20, or 0.5 × 30 × 2 workers = 30. Machine: 0.1 × 250 = 25. Tool: 2 × 20 =
  // 40.
  const Cas cas[] = {
      {"labour at the hourly rate", mo, 20},
      {"labour at its own rate, two workers", moEquipe, 30},
      {"catalogue material: 10 × 1.1 × 1.05 per kg", colle, 2 * 11.55},
      {"material missing from the catalogue: its override", perdu, 6},
      {"machine without site conditions", engin, 25},
      {"tool per use, margin 0", outil, 40},
      {"tool mode without a cost: its override", outilSansCout, 3},
      {"nothing at all", composant(TypeComposant::materiau, 3), 0},
  };
  // Compared with a tolerance because factors such as 1.1 and 1.05 have no exact binary form.
  for (const auto& c : cas) EXPECT_NEAR(montantComposant(c.c, ctx), c.montant, 1e-9) << c.pourquoi;
}

TEST(ResoudreRecette, BilanEtAvertissements) {
  const Catalogue cat;
  const ContexteRecette ctx{cat.index, 40};
  const auto b = resoudreRecette({{"materiau", "Colle carrelage C2", {}, 4, "kg"},
                                  {"materiau", "Zinc naturel", {}, 2, "ml"},
                                  {"main_oeuvre", "Pose", {}, 0.8, "h"}},
                                 ctx);
  // The zinc stays in the recipe, counted as unresolved and named in a warning, so the estimate is
  // known to be incomplete.
  EXPECT_EQ(b.count_non_resolus, 1);
  EXPECT_EQ(b.warnings, (std::vector<std::string>{"\"Zinc naturel\" : aucun article trouvé dans le catalogue."}));
  // 4 × 11.55 + the unresolved component at 0 + 0.8 h × 40.
  EXPECT_DOUBLE_EQ(b.ds_estime, 78.2);
}

TEST(Proposer, ModeSelonLaCorrespondance) {
  const Catalogue cat;
  // Three intentions for three situations: one that matches a package by name, one that needs a
  // typical recipe and whose quantity comes from its dimensions, and one lump sum.
  const auto p = proposer({intention("Pose carrelage sol", "m2", 20.0),
                           intention("Peinture plafond", "m2", std::nullopt, {{"longueur_m", 4}, {"largeur_m", 3}}),
                           intention("Zinguerie", "forfait")},
                          cat.index, 40);
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[0].mode, "catalogue");
  EXPECT_EQ(p[0].sourceRecette, "catalogue");
  ASSERT_TRUE(p[0].ouvrage);
  EXPECT_EQ(p[0].ouvrage->id, "o-carrelage");
  ASSERT_EQ(p[0].composantsEffectifs.size(), 1u);
  // The component has no keywords of its own, so its name in lower case serves as one.
  EXPECT_EQ(p[0].composantsEffectifs[0].mots_cles, (std::vector<std::string>{"colle carrelage c2"}));
  ASSERT_TRUE(p[0].recette);
  // The estimate is for one unit of the package, 4 kg × 11.55, and is not multiplied by the 20 m2
  // asked for.
  EXPECT_DOUBLE_EQ(p[0].recette->ds_estime, 46.2);

  EXPECT_EQ(p[1].mode, "recette");
  EXPECT_EQ(p[1].sourceRecette, "referentiel");
  // 4 × 3 = 12 is written back into the intention, so later steps read it without going through
  // the dimensions again.
  EXPECT_EQ(p[1].intention.quantite, 12);
  // Paint and undercoat are the two; the labour in the same recipe counts as resolved.
  EXPECT_EQ(p[1].recette->count_non_resolus, 2) << "no paint in the catalogue";
  EXPECT_EQ(p[1].manuel.designation, "Peinture plafond");
  EXPECT_EQ(p[1].manuel.unite, "m2");
  // A new proposal starts selected, with its recipe open and marked to be kept in the catalogue.
  EXPECT_TRUE(p[1].selectionne && p[1].recetteOuverte && p[1].garder_catalogue && p[1].manuel.ajouter_au_catalogue);
  // Proposals made in the same call must be distinguishable by id.
  EXPECT_NE(p[1].id, p[2].id);

  // Round trip through the page.
  EXPECT_EQ(json(json(p[1]).get<PropositionIa>()), json(p[1]));
}

TEST(Corrections, RecalculentLeBilan) {
  const Catalogue cat;
  const ContexteRecette ctx{cat.index, 40};
  // The recipe has three components, in this order: board, screws and rails, labour. The positions
  // 0, 1 and 2 below refer to it.
  PropositionIa p = proposer({intention("Cloison placo", "m2", 10.0)}, cat.index, 40)[0];
  ASSERT_TRUE(p.recette);
  // "Vis et rails métalliques" finds nothing.
  EXPECT_EQ(p.recette->count_non_resolus, 1);
  // Position 1 is the unresolved one. The correction functions return the changed proposal, so the
  // result has to be assigned back.
  p = choisirArticle(p, 1, "m-colle", ctx);
  EXPECT_EQ(p.recette->count_non_resolus, 0);
  EXPECT_EQ(p.recette->composants[1].composant.ref_id, "m-colle");
  EXPECT_EQ(p.recette->composants[1].composant.unite, "kg");
  p = modifierComposant(p, 2, 1.0, "h", ctx);
  // The effective components must change along with the resolved recipe; 1 h replaces the typical
  // 0.6 h.
  EXPECT_DOUBLE_EQ(p.composantsEffectifs[2].quantite, 1);
  // 1.05 m2 × 4 + 1 × 11.55 + 1 h × 40.
  EXPECT_DOUBLE_EQ(p.recette->ds_estime, 55.75);
  // An unknown article id and a position beyond the three components both throw instead of leaving
  // the recipe silently unchanged.
  EXPECT_THROW(choisirArticle(p, 0, "absent", ctx), Erreur);
  EXPECT_THROW(modifierComposant(p, 9, 1.0, std::nullopt, ctx), Erreur);

  // The unit is held in two places, the intention and the manual entry, and both have to follow.
  p = modifierUniteProposition(p, "ml");
  EXPECT_EQ(p.intention.unite, "ml");
  EXPECT_EQ(p.manuel.unite, "ml");
  p = choisirOuvrage(p, "o-carrelage", cat.ouvrages);
  EXPECT_EQ(p.mode, "catalogue");
  // An empty id detaches the package instead of being looked up and refused.
  EXPECT_FALSE(choisirOuvrage(p, "", cat.ouvrages).ouvrage);
}


// Articles sold by the pack or in another unit, as in the starter catalogue.
struct CatalogueConditionnements {
  std::vector<Materiau> materiaux;
  search::IndexCatalogue index;

  CatalogueConditionnements() {
    auto materiau = [](const char* id, const char* nom, const char* unite, double prix) {
      Materiau m;
      m.id = id;
      m.nom = nom;
      m.unite = unite;
      m.prix_achat_ht = prix;
      return m;
    };
    // The box of screws has no size in its name, so there is nothing to convert single screws
    // with. Sand by the tonne needs no pack size, only a conversion of units.
    materiaux = {materiau("m-colle", "Colle carrelage C2 (25kg)", "sac", 18),
                 materiau("m-peinture", "Peinture acrylique blanche mate 10L", "pot", 75),
                 materiau("m-vis", "Vis placo boîte", "boîte", 9),
                 materiau("m-sable", "Sable de rivière", "t", 40)};
    index.indexer({}, materiaux, {}, {});
  }
};

TEST(ResoudreComposant, SeulementDansUneUniteQuiSeConvertit) {
  const CatalogueConditionnements cat;
  const ContexteRecette ctx{cat.index, 40};
  struct Cas {
    const char* pourquoi;
    ComposantSuggere suggere;
    std::optional<std::string> article;  // nothing: left unresolved
    double quantite;                     // in the article's unit when resolved
    double montant;
    std::optional<std::string> avertissement;
  };
  // 4.5 / 25 = 0.18 sack × 18 = 3.24; 0.16 / 10 = 0.016 pot × 75 = 1.2; 50 kg = 0.05 t × 40 = 2.
  // The last two cases have no such path, so they stay unresolved with the suggested quantity and
  // an amount of 0.
  const Cas cas[] = {
      {"4.5 kg of a 25 kg sack at 18 €", {"materiau", "Colle carrelage C2", {"colle"}, 4.5, "kg"}, "m-colle", 0.18, 3.24, {}},
      {"0.16 L of a 10 L pot at 75 €", {"materiau", "Peinture acrylique", {"peinture"}, 0.16, "L"}, "m-peinture", 0.016, 1.2, {}},
      {"kg of sand sold by the tonne", {"materiau", "Sable", {"sable"}, 50, "kg"}, "m-sable", 0.05, 2, {}},
      {"screws counted by the unit, sold by the box",
       {"materiau", "Vis placo", {"vis"}, 1, "u"},
       {},
       1,
       0,
       "« Vis placo boîte » : le catalogue le vend en boîte, la recette compte en u — à vérifier."},
      {"paint counted by surface",
       {"materiau", "Peinture acrylique", {"peinture"}, 1, "m2"},
       {},
       1,
       0,
       "« Peinture acrylique blanche mate 10L » : le catalogue le vend en pot, la recette compte en m2 — à vérifier."},
  };
  for (const auto& c : cas) {
    const auto b = resoudreRecette({c.suggere}, ctx);
    ASSERT_EQ(b.composants.size(), 1u) << c.pourquoi;
    const auto& r = b.composants[0];
    // An empty article in the table means the component must stay unresolved; the next check then
    // compares two empty optionals.
    EXPECT_EQ(r.nonResolu, !c.article) << c.pourquoi;
    EXPECT_EQ(r.composant.ref_id, c.article) << c.pourquoi;
    EXPECT_NEAR(r.composant.quantite, c.quantite, 1e-12) << c.pourquoi;
    EXPECT_NEAR(r.montant, c.montant, 1e-9) << c.pourquoi;
    EXPECT_EQ(r.avertissementUnite, c.avertissement) << c.pourquoi;
    if (c.avertissement) {
      // The unit warning is the only one: the general "no article found" message must not be
      // added, since an article was found.
      EXPECT_EQ(b.warnings, std::vector<std::string>{*c.avertissement}) << c.pourquoi;
      EXPECT_FALSE(r.candidats.empty()) << c.pourquoi << ": the candidates stay to choose from";
      EXPECT_EQ(b.count_non_resolus, 1) << c.pourquoi;
    }
  }
  // Round trip through the page keeps the warning.
  const auto r = resoudreComposant({"materiau", "Vis placo", {"vis"}, 1, "u"}, ctx);
  EXPECT_EQ(json(r).get<ComposantResolu>().avertissementUnite, r.avertissementUnite);

  // Picking the article by hand counts the quantity in its unit, or keeps it with the warning.
  PropositionIa p;
  // Built by hand with nothing but a recipe, which is all that choosing an article needs here.
  p.recette = resoudreRecette({{"materiau", "Colle", {}, 5, "kg"}, {"materiau", "Vis", {}, 10, "u"}}, ctx);
  p = choisirArticle(p, 0, "m-colle", ctx);
  // 5 kg of a 25 kg sack is 0.2 sack.
  EXPECT_NEAR(p.recette->composants[0].composant.quantite, 0.2, 1e-12);
  EXPECT_EQ(p.recette->composants[0].composant.unite, "sac");
  p = choisirArticle(p, 1, "m-vis", ctx);
  // 10 single screws can't be turned into boxes, so the figure stays at 10 and the warning tells
  // the user to check it.
  EXPECT_DOUBLE_EQ(p.recette->composants[1].composant.quantite, 10);
  EXPECT_EQ(p.recette->composants[1].avertissementUnite,
            "« Vis placo boîte » : le catalogue le vend en boîte, la recette compte en u — à vérifier.");
}

// A matched package's recipe is the package as the catalogue holds it: its estimate is the direct
// cost its quote line counts, and a package stored from it keeps the same components.
TEST(Proposer, RecetteDeLOuvrageTelQuelAuCatalogue) {
  const Catalogue base;
  Ouvrage tablette;
  tablette.id = "o-tablette";
  tablette.nom = "Habillage tablette marbre";
  tablette.unite = "u";
  // Priced by its override, with no catalogue article behind it.
  Composant sur;
  sur.type = TypeComposant::materiau;
  sur.nom = "Marbre sur mesure";
  sur.unite = "u";
  sur.quantite = 1;
  sur.prix_unitaire_override = 35;
  Composant colle = sur;
  colle.nom = "Colle";
  colle.ref_id = "m-colle";
  // The copy brought the marble's price of 35 along. It has to go, or the glue would not be priced
  // from the catalogue.
  colle.prix_unitaire_override.reset();
  colle.quantite = 2;
  Composant pose;
  pose.type = TypeComposant::main_oeuvre;
  pose.nom = "Pose";
  pose.unite = "h";
  pose.quantite = 0.5;
  // Chosen to differ from the general rate of 40, so a recipe that forgot the component's own rate
  // would give a different total.
  pose.prix_unitaire_override = 56;
  tablette.composants = {sur, colle, pose};
  search::IndexCatalogue index;
  index.indexer({tablette}, base.materiaux, base.engins, base.outils);

  auto p = proposer({intention("Habillage tablette marbre", "u", 3.0)}, index, 40)[0];
  ASSERT_TRUE(p.recette);
  ASSERT_EQ(p.recette->composants.size(), 3u);
  // The marble names no article, yet it must not count as unresolved.
  EXPECT_EQ(p.recette->count_non_resolus, 0);
  EXPECT_EQ(p.recette->composants[0].composant.prix_unitaire_override, 35);
  EXPECT_EQ(p.recette->composants[1].composant.ref_id, "m-colle");
  // 35 + 2 × 11.55 + 0.5 h × 56.
  EXPECT_DOUBLE_EQ(p.recette->ds_estime, 86.1);

  Parametres parametres;
  parametres.taux_horaire_moyen = 40;
  std::vector<Ouvrage> enregistres;
  // Records what would be stored and returns it unchanged.
  const ContexteLignes ctx{parametres, index, [&](Ouvrage o) {
                             enregistres.push_back(o);
                             return o;
                           }};
  // In catalogue mode the line is priced from the existing package and nothing is stored; the
  // single entry counted below comes from the second call.
  const auto ligne = ajouterAuDevis({p}, ctx)[0];
  EXPECT_NEAR(ligne.prix_decompose.value().debourse_sec, p.recette->ds_estime, 1e-9);
  // Switching to recipe mode makes the same proposal store a new package.
  p.mode = "recette";
  ajouterAuDevis({p}, ctx);
  ASSERT_EQ(enregistres.size(), 1u);
  ASSERT_EQ(enregistres[0].composants.size(), 3u);
  EXPECT_EQ(enregistres[0].composants[0].prix_unitaire_override, 35);
  EXPECT_EQ(enregistres[0].composants[1].ref_id, "m-colle");
  // The rate of 56 must survive storing, instead of being replaced by the general 40.
  EXPECT_EQ(enregistres[0].composants[2].prix_unitaire_override, 56);
}

// A dimension no site has costs that intention its dimension, with a point to check on its card;
// the other proposals and the other dimensions are untouched.
TEST(Proposer, DimensionAberranteIgnoree) {
  const Catalogue cat;
  const double infini = std::numeric_limits<double>::infinity();
  // 1e200 is a finite double, but the product of two would be 1e400, beyond the largest double of
  // about 1.8e308. Each dimension therefore has to be checked before any multiplication.
  const auto p = proposer({intention("Peinture mur", "m2", std::nullopt, {{"longueur_m", 1e200}, {"largeur_m", 1e200}}),
                           intention("Peinture plafond", "m2", std::nullopt,
                                     {{"longueur_m", infini}, {"largeur_m", 3}, {"hauteur_m", 2.5}, {"surface_m2", "2e7"}}),
                           intention("Peinture couloir", "m2", std::nullopt, {{"longueur_m", 5}, {"largeur_m", 2}})},
                          cat.index, 40);
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[0].intention.quantite, 1);
  // The width is named first although the length was written first, because a JSON object of this
  // library keeps its keys sorted.
  EXPECT_EQ(p[0].intention.avertissements,
            (std::vector<std::string>{"Dimension « largeur_m » ignorée : valeur infinie ou hors limites, à vérifier.",
                                      "Dimension « longueur_m » ignorée : valeur infinie ou hors limites, à vérifier."}));
  // The infinite length and the surface given as the text "2e7" are the two set aside: numbers
  // written as text are checked as well.
  EXPECT_EQ(p[1].intention.avertissements.size(), 2u);
  EXPECT_EQ(p[1].intention.dimensions->size(), 2u) << "width and height stay";
  // Width and height remain, 3 and 2.5, but this pair gives no quantity here, so the default of 1
  // applies.
  EXPECT_EQ(p[1].intention.quantite, 1);
  EXPECT_EQ(p[2].intention.quantite, 10);
  EXPECT_TRUE(p[2].intention.avertissements.empty());
  for (const auto& x : p) {
    const json j = x;
    // The JSON library writes an infinite number as null, so looking for "null" in the text shows
    // whether one slipped through.
    EXPECT_EQ(j.dump().find("null"), std::string::npos) << j.dump();
    EXPECT_EQ(json(j.get<PropositionIa>()), j);
  }
  // The quantity rule never answers an overflow either.
  EXPECT_EQ(quantiteDepuisDimensions(json{{"longueur_m", 1e200}, {"largeur_m", 1e200}}, "m2"), std::nullopt);
}

// A proposal typed in by hand. It has six keywords, one more than a stored package keeps as tags,
// and 999 as sale price, a figure that would stand out if it were ever used.
PropositionIa manuelle(std::string designation, double heures, double materiaux, bool auCatalogue) {
  PropositionIa p;
  p.id = designation;
  p.intention = intention(designation, "m2", 3.0, nullptr, std::nullopt, {"a", "b", "c", "d", "e", "f"});
  p.mode = "manuel";
  p.manuel = {designation, "m2", 999, heures, materiaux, auCatalogue};
  return p;
}

TEST(AjouterAuDevis, UneLigneParPropositionRetenue) {
  const Catalogue cat;
  Parametres parametres;
  parametres.taux_horaire_moyen = 40;
  parametres.taux_tva_defaut = 20;
  std::vector<Ouvrage> enregistres;
  const ContexteLignes ctx{parametres, cat.index, [&](Ouvrage o) {
                             // The id is taken before the push, so the first stored package is
                             // "neuf-0" and the second "neuf-1".
                             o.id = "neuf-" + std::to_string(enregistres.size());
                             enregistres.push_back(o);
                             return o;
                           }};
  // The first matches a catalogue package and the second becomes a recipe, so with the manual
  // entries below all three modes are covered.
  auto props = proposer({intention("Pose carrelage sol", "m2", 20.0), intention("Cloison placo", "m2", 10.0)},
                        cat.index, 40);
  // The page's copy of the work package is not what is priced: the catalogue's is.
  ASSERT_TRUE(props[0].ouvrage);
  props[0].ouvrage->nom = "Modifié par la page";
  props[0].ouvrage->composants.clear();
  props.push_back(manuelle("Dépose cuisine", 2, 50, true));
  props.push_back(manuelle("Nettoyage", 1, 0, false));
  props.push_back(manuelle("   ", 1, 0, false));     // no designation: no line
  props.push_back(manuelle("Oubliée", 1, 0, false));
  // Deselected, so it must give no line, although it is otherwise complete.
  props.back().selectionne = false;

  const auto lignes = ajouterAuDevis(props, ctx);
  // Six proposals less the blank one and the deselected one.
  ASSERT_EQ(lignes.size(), 4u);
  for (std::size_t k = 0; k < lignes.size(); ++k) {
    // Positions run from 0 without gaps, so they must be numbered after the skipped proposals are
    // left out.
    EXPECT_EQ(lignes[k].ordre, static_cast<std::int64_t>(k));
    // Would fail for the first line if the emptied copy of the package had been priced.
    EXPECT_GT(lignes[k].prix_unitaire_ht, 0) << lignes[k].designation;
  }
  EXPECT_EQ(lignes[0].ouvrage_id, "o-carrelage");
  EXPECT_EQ(lignes[0].designation, cat.index.getOuvrageById("o-carrelage")->nom);
  EXPECT_DOUBLE_EQ(lignes[0].quantite, 20);
  EXPECT_TRUE(lignes[1].manuel_recette);
  EXPECT_EQ(lignes[1].tva, 20);
  EXPECT_EQ(lignes[2].designation, "Dépose cuisine");
  // "neuf-1" and not "neuf-0", because the recipe ahead of it was stored first. The line must
  // carry the id returned by the callback.
  EXPECT_EQ(lignes[2].ouvrage_id, "neuf-1");
  EXPECT_DOUBLE_EQ(lignes[3].cout_unitaire_ht.value_or(0), 40) << "1 h × 40, the typed sale price is not used";

  // The recipe and the quick entry kept in the catalogue, in order.
  ASSERT_EQ(enregistres.size(), 2u);
  EXPECT_EQ(enregistres[0].nom, "Cloison placo");
  EXPECT_EQ(enregistres[0].composants.size(), 3u);
  // Six keywords went in; a stored package keeps five.
  EXPECT_EQ(enregistres[1].tags->size(), 5u);
  ASSERT_EQ(enregistres[1].composants.size(), 2u);
  // The quick entry becomes two components, labour first and then materials at the typed amount of
  // 50.
  EXPECT_EQ(enregistres[1].composants[1].prix_unitaire_override, 50);
  EXPECT_EQ(enregistres[1].tva, 20);
}

TEST(AjouterAuDevis, AucuneLigneOuEchecDEnregistrement) {
  const Catalogue cat;
  const Parametres parametres;
  int appels = 0;
  const ContexteLignes ctx{parametres, cat.index, [&](Ouvrage) -> Ouvrage {
                             // Counted before throwing, so a failed attempt still shows in the
                             // total.
                             ++appels;
                             throw Erreur("disque plein");
                           }};
  try {
    // The second proposal asks to be kept in the catalogue, but its designation is blank; nothing
    // may be stored for it.
    ajouterAuDevis({manuelle("", 1, 1, false), manuelle(" ", 0, 0, true)}, ctx);
    FAIL();
  } catch (const Erreur& e) {
    EXPECT_STREQ(e.what(), kAucuneLigneValide);
  }
  EXPECT_EQ(appels, 0);
  // A failure while storing reaches the caller as it is, so no partial list of lines is returned.
  EXPECT_THROW(ajouterAuDevis({manuelle("Ok", 1, 0, false), manuelle("Gardée", 1, 0, true)}, ctx), Erreur);
  EXPECT_EQ(appels, 1);

  // A work package no longer in the catalogue refuses the whole addition before anything is stored.
  auto disparu = manuelle("Catalogue", 1, 0, false);
  disparu.mode = "catalogue";
  // Stands for a package the page still shows: the proposal holds a copy whose id the catalogue
  // doesn't know.
  disparu.ouvrage = Ouvrage{};
  disparu.ouvrage->id = "o-supprime";
  try {
    // The order matters: the valid entry to be stored comes first, so working through the list one
    // by one would store it before meeting the missing package.
    ajouterAuDevis({manuelle("Gardée", 1, 0, true), disparu}, ctx);
    FAIL();
  } catch (const Erreur& e) {
    EXPECT_STREQ(e.what(), "Ouvrage introuvable dans le catalogue.");
  }
  // Still 1 from the earlier failure, so the missing package was noticed before the callback ran.
  EXPECT_EQ(appels, 1);
}

}  // namespace
}  // namespace merovak::ai
