// Resource IRIs: encoding, and which IRIs each recogniser accepts.
#include "app/graph/iri.hpp"

#include <gtest/gtest.h>

#include "app/graph/quad.hpp"
#include "app/graph/vocabulaire.hpp"

namespace merovak::graph {
namespace {

// Held as a std::string so that paths can be joined to it with the plus sign.
const std::string B(kBase);

TEST(Iri, UnIdentifiantAvecEspaceEtBarreEstEncodeEtRelu) {
  // The slash becomes %2F; left raw, it would split the id into two path segments.
  EXPECT_EQ(iriMateriau("a b/c"), B + "/material/a%20b%2Fc");
  EXPECT_EQ(idMateriau(iriMateriau("a b/c")), "a b/c");
  // The accented letter is two UTF-8 bytes, hence two escapes, while the punctuation that follows
  // it stays as it is.
  EXPECT_EQ(encoderComposant("é-_.!~*'()x"), "%C3%A9-_.!~*'()x");
  // An escape cut short at the end of the text is kept as written instead of being dropped or
  // refused.
  EXPECT_EQ(decoderComposant("%C3%A9%2"), "é%2");
  // Cost nodes too (a raw space made an IRI that no backup reads back); the unencoded form that earlier
  // versions wrote stays readable.
  EXPECT_EQ(iriNoeudCout("q 1", "l/2", "materiaux"), B + "/quote-line/q%201/l%2F2/cost/materiaux");
  EXPECT_EQ(iriNoeudCoutNonEncode("q 1", "l", "materiaux"), B + "/quote-line/q 1/l/cost/materiaux");
}

TEST(Iri, LesLignesEtLeursSousRessourcesSontReconnues) {
  // An absent expected value means the IRI must not be recognised.
  struct Cas {
    std::string iri;
    std::optional<std::pair<std::string, std::string>> attendu;
  };
  // Needs, snapshot, cost nodes and recipe labour all lead back to the pair of quote and line. The
  // last three are refused: no line part, an empty line id, and a path that is not a quote line's.
  const std::vector<Cas> cas{
      {iriLigne("q%", "l/1"), std::pair{"q%", "l/1"}},
      {contexteSnapshotOuvrage("q", "l").prefixeBesoin + "0", std::pair{"q", "l"}},
      {iriSnapshotOuvrage("q", "l"), std::pair{"q", "l"}},
      {iriNoeudCout("q", "l", "debourse-sec"), std::pair{"q", "l"}},
      {contexteRecetteLigne("q", "l").prefixeMainOeuvre + "3", std::pair{"q", "l"}},
      {B + "/quote-line/q", std::nullopt},
      {B + "/quote-line/q/", std::nullopt},
      {B + "/quote/q", std::nullopt},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.iri);
    auto ids = idsLigne(c.iri);
    // Stops here on a mismatch, so the expected value is present when it is read below.
    ASSERT_EQ(ids.has_value(), c.attendu.has_value());
    if (ids) {
      EXPECT_EQ(std::pair(ids->devis, ids->autre), *c.attendu);
    }
  }
}

TEST(Iri, LesRessourcesDUnDevisSuiventLeurMotifExact) {
  EXPECT_EQ(idDevis(iriDevis("q/1")), "q/1");
  EXPECT_EQ(idDevis(iriZone("q", "z")), std::nullopt);
  EXPECT_EQ(idDevisDuClientSnapshot(iriClientSnapshot("q 1")), "q 1");
  EXPECT_EQ(idsZone(iriZone("q", "z 1"))->autre, "z 1");
  EXPECT_EQ(idsLotTravaux(iriLotTravaux("q", "b"))->devis, "q");
  // The pattern must match to the end: one more segment makes it another resource.
  EXPECT_FALSE(idsZone(iriZone("q", "z") + "/x"));
  auto page = idsPagePlan(iriPagePlan("q", "p", 12));
  ASSERT_TRUE(page);
  EXPECT_EQ(page->index, 12);
  // A page index is made of digits only; a trailing letter or an empty index is refused.
  EXPECT_FALSE(idsPagePlan(iriPlan("q", "p") + "/page/1a"));
  EXPECT_FALSE(idsPagePlan(iriPlan("q", "p") + "/page/"));
  auto mesure = idsMesure(iriMesure("q", "p", 0, "m/1"));
  ASSERT_TRUE(mesure);
  EXPECT_EQ(mesure->mesure, "m/1");
  EXPECT_TRUE(estRessourceDuPlan(iriPagePlan("q", "p", 0), iriPlan("q", "p")));
  // p is a prefix of p2 as text, so the test must stop at a segment boundary.
  EXPECT_FALSE(estRessourceDuPlan(iriPlan("q", "p2"), iriPlan("q", "p")));
  auto racine = idOuvrage(iriOuvrage("w 1"));
  auto besoin = idOuvrage(contexteOuvrage("w 1").prefixeBesoin + "0");
  ASSERT_TRUE(racine && besoin);
  EXPECT_TRUE(racine->racine);
  // A need gives the id of its work package but is not the root, which lets a caller tell the two
  // apart.
  EXPECT_FALSE(besoin->racine);
  EXPECT_EQ(besoin->id, "w 1");
  // An empty id is not an id, and below, the right path under another base does not count either.
  EXPECT_EQ(idMateriau(B + "/material/"), std::nullopt);
  EXPECT_EQ(idOrganisation("https://ailleurs.fr/resource/organization/x"), std::nullopt);
}

TEST(Litteraux, LesReelsSontEcritsAuPlusCourtEtSansExposant) {
  // 0.1 + 0.2 needs all its digits to give back the same double, and 1e-7 is spelled out in full.
  // The exact comparison after std::stod checks both.
  const std::vector<std::pair<double, std::string>> cas{
      {12, "12"},          {0.5, "0.5"}, {12.25, "12.25"}, {0.1 + 0.2, "0.30000000000000004"},
      {1e-7, "0.0000001"}, {-3, "-3"}};
  for (const auto& [v, texte] : cas) {
    EXPECT_EQ(formeDecimale(v), texte);
    EXPECT_EQ(std::stod(texte), v);
  }
  auto q = quadIri("https://a", "https://p", "https://o");
  EXPECT_EQ(q.datatype, std::nullopt);
  EXPECT_EQ(q.lang, std::nullopt);
  EXPECT_EQ(quadLitteral("s", "p", "x").datatype, xsd::string);
  EXPECT_EQ(quadBooleen("s", "p", false).object, "false");
}

TEST(Vocabulaire, LesClassesDesListesDeCodesSeRelisent) {
  EXPECT_EQ(iriClasse(StatutDevis::brouillon), std::string(kBtp) + "QuoteStatusBrouillon");
  EXPECT_EQ(iriClasse(Region::ProvenceAlpesCoteDAzur), std::string(kBtp) + "Region_ProvenceAlpesCoteDAzur");
  EXPECT_EQ(iriClasse(RoleMateriel::carburant), std::string(kBtp) + "MaterielRoleCarburant");
  for (const auto& c : kRegions) EXPECT_EQ(codeDepuisClasse<Region>(iriClasse(c.valeur)), c.valeur);
  // A valid class from another code list gives nothing, so codes cannot cross from one list to
  // another.
  EXPECT_EQ(codeDepuisClasse<Saison>(iriClasse(Region::Corse)), std::nullopt);
}

}  // namespace
}  // namespace merovak::graph
