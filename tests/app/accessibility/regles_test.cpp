// The panel's rules: annex choice, words, point scores and suggestions.
#include <gtest/gtest.h>

#include "app/accessibility/regles.hpp"

namespace merovak::accessibilite {
namespace {

// Builds a quote from the fields the rules read here: site name, client type, line designations
// and initial description.
Devis devis(std::string nom, std::optional<TypeClient> type, std::vector<std::string> designations = {},
            std::optional<std::string> description = std::nullopt) {
  Devis d;
  d.nom_chantier = std::move(nom);
  d.type_client = type;
  d.description_initiale = std::move(description);
  int i = 0;
  for (auto& t : designations) {
    LigneDevis l;
    // The counter is raised before use, so the first line is "l1". The suggestion tests name the
    // triggering line by these ids.
    l.id = "l" + std::to_string(++i);
    l.designation = std::move(t);
    d.lignes.push_back(std::move(l));
  }
  return d;
}

// Position 0 of the array is ACCAT1, position 8 is ACCAT9. For the restaurant, 4 in position 0
// beats 3 in position 4, hence ACCAT1. On equal scores the lower position wins.
TEST(ChoixAnnexe, ScoresEtGagnante) {
  using S = std::array<int, kNombreAnnexes>;
  const struct {
    const char* cas;
    Devis d;
    S scores;
    const char* annexe;
  } cas[] = {
      {"particulier, maison neuve individuelle", devis("Maison neuve individuelle", TypeClient::particulier),
       S{0, 6, 2, 0, 0, 0, 0, 0, 0}, "ACCAT2"},
      {"rénovation d'un restaurant : l'existant passe devant", devis("Rénovation d'un restaurant", std::nullopt),
       S{4, 0, 0, 1, 3, 0, 0, 0, 0}, "ACCAT1"},
      {"aucun mot reconnu", devis("Travaux divers", std::nullopt, {"Enduit"}), S{0, 0, 0, 0, 2, 0, 0, 0, 0}, "ACCAT5"},
      {"égalité 5 contre 6 : la plus petite annexe gagne", devis("Immeuble de logements", TypeClient::syndic),
       S{2, 0, 0, 0, 4, 4, 0, 0, 0}, "ACCAT5"},
      {"égalité 6 contre 9", devis("Rénovation logement en copropriété, adaptable", std::nullopt),
       S{0, 0, 0, 0, 0, 4, 3, 3, 4}, "ACCAT6"},
      {"sanitaires d'un lieu public, mots pris dans les lignes", devis("Mairie", std::nullopt, {"WC PMR"}),
       S{0, 0, 0, 1, 4, 0, 0, 0, 0}, "ACCAT5"},
      {"le texte est mis en minuscules, accents compris", devis("ÉCOLE NEUVE", TypeClient::entreprise),
       S{1, 0, 0, 4, 8, 0, 0, 0, 0}, "ACCAT5"},
      {"la description initiale compte", devis("Chantier", std::nullopt, {}, "Appartement en immeuble collectif"),
       S{0, 0, 0, 0, 0, 4, 0, 0, 0}, "ACCAT6"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.cas);
    // The whole score table is compared before the winner, so a wrong weight shows even when it
    // doesn't change the chosen annex.
    EXPECT_EQ(scoresAnnexes(c.d), c.scores);
    EXPECT_EQ(choisirAnnexe(c.d), c.annexe);
  }
}

TEST(Mots, DecoupageSansAccentsNiMotsCourts) {
  // "1,20" splits at the comma into two pieces too short to keep, and "m" and "de" go for the same
  // reason, while the four letters of "tout" are enough.
  EXPECT_EQ(motsDe("Largeur ≥ 1,20 m libre de tout obstacle"),
            (std::vector<std::string>{"largeur", "libre", "tout", "obstacle"}));
  // "pour" and "toutes" are long enough but still left out, so length is not the only filter.
  // Accents are removed, which lets "ÉCLAIRAGE" meet "eclairage".
  EXPECT_EQ(motsDe("ÉCLAIRAGE des accès, pour toutes les entrées"),
            (std::vector<std::string>{"eclairage", "acces", "entrees"}));
  // A hyphen separates words, the ligature œ is kept as it stands, and a run of four digits counts
  // as a word.
  EXPECT_EQ(motsDe("bloc-porte cœur 1200"), (std::vector<std::string>{"bloc", "porte", "cœur", "1200"}));
}

PointListe article(std::string numero, std::string description) {
  return {"Article 2", std::move(numero), std::move(description), TypePointConformite::Article, std::nullopt};
}

TEST(ScorePoint, Barème) {
  // Expected scores are written as sums of their parts: 1 for each shared word, 3 for a pattern, 2
  // for a door or sanitary bonus, 1 for a measure in the description. "rampe d'accès largeur 1,40
  // m" against 2.2 gives 1 for "largeur", 3 for the path pattern and 1 for the measure, so 5.
  const struct {
    const char* cas;
    PointListe p;
    const char* texte;
    double score;
  } cas[] = {
      {"un commentaire ne compte jamais", {"Article 2", "2.5", "Pentes", TypePointConformite::Commentaire, std::nullopt},
       "pentes rampe", 0},
      {"mot + motif cheminement + mesure", article("2.2", "Largeur ≥ 1,20 m libre de tout obstacle"),
       "rampe d'accès largeur 1,40 m", 1 + 3 + 1},
      {"le motif demande le bon numéro", article("3.2", "Largeur de la place ≥ 3,30 m"), "rampe largeur", 1 + 1},
      {"la mesure ne compte que si autre chose compte", article("2.2", "Largeur ≥ 1,20 m"), "peinture", 0},
      {"porte contre largeur", article("10.1", "Porte : largeur ≥ 0,90 m"), "pose bloc-porte", 1 + 2 + 1},
      {"porte sans mesure de passage", article("10.5", "Effort d'ouverture ≤ 50 N"), "porte", 0},
      {"sanitaire : motif et bonus", article("12.2", "Cuvette du cabinet adapté"), "wc suspendu", 3 + 2},
      {"le bonus sanitaire lit la description telle quelle", article("12.2", "Cabinet adapté"), "wc suspendu", 3},
      {"motif d'entrée sur 4. et 5.", article("5.1", "Point d'accueil repérable"), "portail d'entrée", 3},
      {"porte sur 4. à 9. seulement", article("9.1", "Revêtements"), "poignée", 3},
      {"signalétique sur 17. à 19.", article("18.3", "Montant lisible"), "affichage", 3},
      {"logement sur 14. à 16.", article("16.1", "Visitabilité du séjour"), "logement évolutif", 3},
      {"commande : numéro contenant 7. n'importe où", article("17.2", "Siège"), "interrupteur", 3},
      {"hauteur suivie d'une cote", article("11.1", "Commandes entre 0,90 m et 1,30 m de hauteur"),
       "prises à une hauteur de 0,90 m", 1 + 3 + 1},
      {"cote avant hauteur : pas de motif", article("11.1", "Commandes entre 0,90 m et 1,30 m de hauteur"),
       "0,90 m de hauteur", 1 + 1},
      {"motifs cumulés", article("4.2", "Porte d'entrée"), "entrée et porte", 2 + 3 + 3},
      {"bonus porte", article("10.2", "Largeur de passage"), "porte", 2},
      {"le bonus porte lit la description telle quelle", article("10.2", "LARGEUR DE PASSAGE"), "porte", 0},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.cas);
    // Exact comparison of doubles is fine here, because the parts are small whole numbers and
    // their sums carry no rounding.
    EXPECT_EQ(scorerPoint(c.p, TexteAnalyse(c.texte)), c.score);
  }
}

ListeConstats liste(std::vector<PointListe> points) { return {"ACCAT4", "liste-constats-Annexe4", std::move(points)}; }

// Two scores are at work: the whole quote's, which ranks the points, and each line's own, which
// picks the triggering line.
TEST(Suggestions, TriLigneDeclencheuseEtCommentairesExclus) {
  const auto l = liste({
      {"Article 2", "2.5", "Pentes de la rampe", TypePointConformite::Commentaire, std::nullopt},
      article("2.1", "Rampe repérable"),
      article("2.2", "Largeur de la rampe ≥ 1,20 m"),
      article("10.1", "Largeur de porte ≥ 0,90 m"),
      article("3.1", "Places de parking"),
  });
  const Devis d = devis("Accès", std::nullopt, {"Rampe béton", "Rampe alu largeur 1,40 m", "Bloc-porte", "Peinture"});
  const auto s = suggererDans(l, d);
  // Five points go in and three come out: the Commentaire is left out although it shares "rampe",
  // and 3.1 matches nothing.
  ASSERT_EQ(s.size(), 3u);
  // 2.2: largeur, rampe, motif, porte contre 1,20, mesure = 8 ; 10.1: largeur, porte, bonus porte, mesure = 5 ;
  // 2.1: rampe, motif = 4.
  EXPECT_EQ(s[0].numero, "2.2");
  EXPECT_EQ(s[0].score, 8);
  // Alone, l2 scores 6 on this point (largeur, rampe, pattern, measure) against 5 for l1, which
  // lacks "largeur".
  EXPECT_EQ(s[0].triggered_by_ligne_id, "l2");
  EXPECT_EQ(s[1].numero, "10.1");
  EXPECT_EQ(s[1].score, 5);
  // Alone, l3 scores 4 on 10.1 (porte 1, bonus 2, measure 1) and l2 scores 2 (largeur 1, measure
  // 1).
  EXPECT_EQ(s[1].triggered_by_ligne_id, "l3") << "le bonus porte de l3 passe devant « largeur » de l2";
  EXPECT_EQ(s[2].numero, "2.1");
  EXPECT_EQ(s[2].triggered_by_ligne_id, "l1") << "à égalité, la première ligne";
  for (const auto& p : s) {
    EXPECT_EQ(p.accat, "ACCAT4");
    EXPECT_EQ(p.evaluation, EvaluationConformite::a_verifier);
  }
}

TEST(Suggestions, CasLimites) {
  std::vector<PointListe> beaucoup;
  // Forty points with the same text score the same, so what is left to decide is the order of the
  // numbers and the cut at the maximum.
  for (int i = 1; i <= 40; ++i) beaucoup.push_back(article("2." + std::to_string(i), "Rampe"));
  const auto quarante = liste(beaucoup);
  const auto s = suggererDans(quarante, devis("Rampe", std::nullopt, {"Rampe"}));
  ASSERT_EQ(s.size(), kSuggestionsMax);
  // Equal scores: numbers in French order, "2.10" before "2.2".
  EXPECT_EQ(s[0].numero, "2.1");
  EXPECT_EQ(s[1].numero, "2.10");

  // The site name alone would match all forty points; without a line that has a designation,
  // nothing is suggested.
  EXPECT_TRUE(suggererDans(quarante, devis("Rampe", std::nullopt)).empty()) << "sans ligne";
  EXPECT_TRUE(suggererDans(quarante, devis("Rampe", std::nullopt, {"  ", ""})).empty()) << "désignations vides";

  // The point scores through the site name while the only line, "Enduit", shares nothing with it.
  // The suggestion stays, with its triggering line left empty.
  const auto seul = suggererDans(liste({article("2.1", "Rampe")}), devis("Rampe", std::nullopt, {"Enduit"}));
  ASSERT_EQ(seul.size(), 1u);
  EXPECT_FALSE(seul[0].triggered_by_ligne_id) << "aucune ligne ne marque de points";
}

TEST(Suggestions, DevisReelSurLAnnexeChoisie) {
  const Devis d = devis("Mise en accessibilité d'un restaurant existant", std::nullopt,
                        {"Rampe d'accès béton pente 5 %", "Bloc-porte 93 cm", "WC PMR avec barre d'appui"});
  // Asserted rather than expected, since the checks below only make sense for ACCAT1.
  ASSERT_EQ(choisirAnnexe(d), "ACCAT1");
  const auto s = suggerer(d);
  ASSERT_FALSE(s.empty());
  EXPECT_LE(s.size(), kSuggestionsMax);
  // Starts at 1 to compare each score with the one before it: the order must never rise, but ties
  // are allowed.
  for (std::size_t i = 1; i < s.size(); ++i) EXPECT_GE(s[i - 1].score, s[i].score);
  for (const auto& p : s) {
    EXPECT_EQ(p.accat, "ACCAT1");
    EXPECT_EQ(p.type, TypePointConformite::Article);
  }
}

}  // namespace
}  // namespace merovak::accessibilite
