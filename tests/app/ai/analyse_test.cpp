/*
 * Checks the path of a language model's answer from loose text to typed intentions. extraireJson
 * finds the object in the surrounding chatter, then normaliserAnalyse turns it into intentions
 * with defaults, dropping entries and components it can't use. nombreSouple, normaliserComposantIa
 * and ajusterQuantiteSurface are tested on their own for numbers, components and surfaces. The
 * common rule is tolerance: an unusable value reads as absent, and Erreur is kept for an answer
 * with no readable object.
 */
#include "app/ai/analyse.hpp"

#include <gtest/gtest.h>

#include "app/core/erreurs.hpp"

namespace merovak::ai {

using nlohmann::json;

TEST(ExtraireJson, TrouveLObjetDansLesReponsesBavardes) {
  const std::vector<std::string> textes = {
      R"(  {"a": 1}  )",
      "```json\n{\"a\": 1}\n```",
      "```JSON {\"a\": 1} ```",
      "Voici le résultat :\n```\n{\"a\": 1}\n```\nBonne journée",
      "Voici l'analyse demandée : {\"a\": 1} — fin.",
  };
  // Bare, fenced, upper-case fence tag, or buried in a sentence: all the variants must give the
  // same object.
  for (const auto& t : textes) EXPECT_EQ(extraireJson(t), json({{"a", 1}})) << t;
}

// One number no double holds must not cost the whole answer: it reads as absent, field by field.
TEST(ExtraireJson, NombreDebordantLuCommeAbsent) {
  // The overflowing number becomes null wherever it stands, in an object or an array, while its
  // neighbours keep their values. The same characters inside a string, even after an escaped
  // quote, must stay text.
  const std::vector<std::pair<std::string, json>> cas = {
      {R"({"quantite": 1e400, "unite": "m2"})", {{"quantite", nullptr}, {"unite", "m2"}}},
      {R"({"a": [-1e999, 2.5e-3], "t": "1e400 reste un texte \" 1e400"})",
       {{"a", {nullptr, 0.0025}}, {"t", "1e400 reste un texte \" 1e400"}}},
      {"```json\n{\"q\": 9e9999}\n```", {{"q", nullptr}}},
  };
  for (const auto& [texte, attendu] : cas) EXPECT_EQ(extraireJson(texte), attendu) << texte;
  // Follows the null one step further: the quantity ends up empty, and the intention and its
  // confidence survive.
  const auto a = normaliserAnalyse(extraireJson(
      R"({"intentions": [{"description_libre": "Dalle", "quantite": 1e400, "unite": "m2", "confiance": 0.8}]})"));
  ASSERT_EQ(a.intentions.size(), 1u);
  EXPECT_EQ(a.intentions[0].quantite, std::nullopt);
  EXPECT_EQ(a.intentions[0].confiance, 0.8);
}

TEST(ExtraireJson, EchoueAvecUnMessageClair) {
  try {
    extraireJson("Je ne sais pas.");
    // Reached only if nothing was thrown; without it a silent success would pass the test.
    FAIL();
  } catch (const Erreur& e) {
    EXPECT_STREQ(e.what(), "Réponse Ollama non JSON.");
  }
  // A broken fenced block reports the parse error, not the generic text.
  try {
    extraireJson("```json\n{\"a\": }\n```");
    FAIL();
  } catch (const Erreur& e) {
    EXPECT_NE(std::string(e.what()), "Réponse Ollama non JSON.");
  }
}

TEST(NombreSouple, VirguleDecimaleSeulementLaPremiere) {
  // The first comma becomes the decimal point and the rest must then read as a number: "12,5"
  // gives 12.5, but "1,000,5" still has a comma left and is refused. Trailing text such as "m2"
  // refuses the value too, and true is not read as 1.
  const std::vector<std::pair<json, std::optional<double>>> cas = {
      {12.5, 12.5},
      {json("12,5"), 12.5},
      {json(" 3 "), 3.0},
      {json("1,000,5"), std::nullopt},
      {json("abc"), std::nullopt},
      {json(""), std::nullopt},
      {json("1e400"), std::nullopt},
      {json("12 m2"), std::nullopt},
      {true, std::nullopt},
      {nullptr, std::nullopt},
      {json::array({1}), std::nullopt},
  };
  for (const auto& [v, attendu] : cas) EXPECT_EQ(nombreSouple(v), attendu) << v.dump();
}

TEST(NormaliserComposantIa, TypesSynonymesEtChampsDeRepli) {
  // The type is matched after trimming, lower-casing and reading the hyphen as an underscore. nom,
  // qty and unit stand in for designation, quantite and unite.
  auto mo = normaliserComposantIa(
      {{"type", " Main-Oeuvre "}, {"nom", "  Carreleur "}, {"qty", "1,5"}, {"unit", "h"}});
  ASSERT_TRUE(mo);
  EXPECT_EQ(
      json(*mo),
      json::parse(
          R"({"type":"main_oeuvre","designation":"Carreleur","mots_cles":[],"quantite":1.5,"unite":"h"})"));

  // With no type, quantity or unit the component becomes one "u" of materiau. A name is the one
  // thing it can't do without, as the rejected cases below show.
  auto defaut = normaliserComposantIa({{"name", "Colle"}, {"keywords", {"colle", "c2"}}});
  ASSERT_TRUE(defaut);
  EXPECT_EQ(defaut->type, "materiau");
  EXPECT_EQ(defaut->quantite, 1);
  EXPECT_EQ(defaut->unite, "u");
  EXPECT_EQ(defaut->mots_cles, (std::vector<std::string>{"colle", "c2"}));

  const std::vector<json> rejetes = {
      {{"type", "matière"}, {"designation", "Sable"}},  // accented type is unknown
      {{"type", "engin"}, {"designation", "   "}},
      {{"type", "outil"}},
      json("Colle"),
  };
  for (const auto& c : rejetes) EXPECT_FALSE(normaliserComposantIa(c)) << c.dump();
  EXPECT_EQ(normaliserComposantIa({{"type", "vehicule"}, {"designation", "Mini-pelle"}})->type, "engin");
  EXPECT_EQ(normaliserComposantIa({{"type", "equipement"}, {"designation", "Échafaudage"}})->type,
            "materiel");
}

TEST(AjusterQuantiteSurface, LaSurfaceMesureeLEmporteQuandElleDiffereNettement) {
  struct Cas {
    std::optional<double> q;
    std::optional<std::string> unite;
    json dimensions;
    std::optional<double> attendu;
  };
  // The surface replaces the quantity when it is clearly larger: 12 against 15 is a gap of 3/15,
  // or 20 %, and gives 15, while 14 against 15 is about 7 % and stays. A quantity above the
  // surface, such as 40 for 20, is kept. A surface of 0 counts as missing, so 4 × 3 gives 12.
  const std::vector<Cas> cas = {
      {10, "m2", {{"longueur_m", 5}, {"hauteur_m", 3}}, 15},  // 15 ≥ 1.5 × 10
      {40, "m2", {{"surface_m2", 20}}, 40},                   // several faces of a stated surface
      {12, "m²", {{"surface_m2", 15}}, 15},                   // 20 % apart, the surface larger
      {8, "ml", {{"longueur_m", 5}, {"largeur_m", 4}}, 8},
      {std::nullopt, std::nullopt, {{"largeur_m", "2,5"}, {"hauteur_m", 2}}, 5},
      {14, "m2", {{"surface_m2", 15}}, 14},  // close enough: the model's figure stays
      {0, "M2", {{"surface_m2", 0}, {"longueur_m", 4}, {"largeur_m", 3}}, 12},
      {std::nullopt, "u", {{"surface_m2", 9}}, std::nullopt},
      {6, "m2", {{"longueur_m", 1e200}, {"largeur_m", 1e200}}, 6},  // an infinite surface is no surface
  };
  for (const auto& c : cas)
    EXPECT_EQ(ajusterQuantiteSurface(c.q, c.unite, c.dimensions), c.attendu) << c.dimensions.dump();
  EXPECT_EQ(ajusterQuantiteSurface(7, "m2", std::nullopt), 7);
}

TEST(NormaliserAnalyse, ValeursParDefautEtComposants) {
  auto a = normaliserAnalyse(json::parse(R"({
    "intentions": [
      {"description_libre": "Carrelage", "quantite": "8,0", "unite": "m2", "dimensions": {"surface_m2": 8},
       "confiance": "0,9", "piece": "salle de bain",
       "recette": [{"type": "labor", "designation": "Poseur"}, {"type": "inconnu", "designation": "x"}]},
      {"type_action": "commentaire", "composants": [{"type": "matière", "designation": "Sable"}]},
      "pas un objet"
    ]})"));
  // The third entry is a plain string and is skipped without failing the other two.
  ASSERT_EQ(a.intentions.size(), 2u);
  EXPECT_EQ(a.resume, "");
  const auto& i = a.intentions[0];
  EXPECT_EQ(i.type_action, "ajouter_ouvrage");
  EXPECT_EQ(i.quantite, 8);
  EXPECT_EQ(i.confiance, 0.9);
  ASSERT_TRUE(i.composants_suggeres);
  // "recette" is read as the component list. "labor" becomes main_oeuvre and the unknown type is
  // dropped, which leaves one of two.
  ASSERT_EQ(i.composants_suggeres->size(), 1u);
  EXPECT_EQ((*i.composants_suggeres)[0].type, "main_oeuvre");
  // No surviving component: the member is left out, not written empty.
  json second = a.intentions[1];
  EXPECT_EQ(
      second,
      json::parse(R"({"type_action":"commentaire","description_libre":"","mots_cles":[],"confiance":0.5})"));

  // A list of the wrong type counts as empty, but an answer that isn't an object at all is an
  // error.
  EXPECT_TRUE(normaliserAnalyse({{"intentions", "trois postes"}}).intentions.empty());
  EXPECT_THROW(normaliserAnalyse(json::array()), Erreur);
}

}  // namespace merovak::ai
