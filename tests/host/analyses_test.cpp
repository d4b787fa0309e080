// Dashboard and trends commands through the bridge, over quotes and catalogues stored by the repositories.
#include <gtest/gtest.h>

#include "app/core/horloge.hpp"
#include "tests/host/hote_test_support.hpp"

namespace merovak::test {
namespace {

using nlohmann::json;

// Unwraps the status and body pair returned by the bridge. The check is an EXPECT because ASSERT
// macros cannot be used in a function that returns a value; a failure prints the whole body.
json resultat(const std::pair<int, json>& r) {
  EXPECT_EQ(r.first, 200) << r.second.dump();
  return r.second["result"];
}

// Milliseconds in a day: 24 × 3600 × 1000.
constexpr std::int64_t kJour = 86'400'000;

// A quote with no markups, so its total is its lines' amount.
json devis(const std::string& statut, double prix, std::int64_t ageJours, const char* region = nullptr) {
  // Dates are counted back from now, so the quotes keep their place in the 30-day windows whenever
  // the test runs.
  const std::int64_t date = maintenant() - ageJours * kJour;
  // The quantity is 2 and the cost is 80% of the price, so a price of 100 gives a total of 200 and
  // a margin of 20%. The same ouvrage_id everywhere lets the trends group the lines of several
  // quotes.
  json d = {{"nom_chantier", "Chantier " + statut},
            {"statut", statut},
            {"date_envoi", date},
            {"pricing",
             {{"frais_chantier_pct", 0}, {"frais_operation_pct", 0}, {"frais_generaux_pct", 0}, {"benefice_aleas_pct", 0}}},
            {"lignes",
             {{{"id", "l-" + statut + std::to_string(ageJours)},
               {"designation", "Enduit"},
               {"unite", "m2"},
               {"quantite", 2},
               {"prix_unitaire_ht", prix},
               {"cout_unitaire_ht", prix * 0.8},
               {"tva", 10},
               {"ordre", 1},
               {"ouvrage_id", "ouv-enduit"}}}}};
  // Without a region the key is left out, which keeps the quote out of the regional figures below.
  if (region) d["region"] = region;
  return d;
}

TEST(Analyses, TableauDeBordEtTendances) {
  HoteTest h;
  const json vide = resultat(h.commande("analyses/tableauDeBord"));
  EXPECT_EQ(vide["volume_devis"], 0);
  // Comparing the whole object also checks that statuses with no quote are listed with 0 and that
  // no other status appears.
  EXPECT_EQ(vide["statuts"], (json{{"brouillon", 0}, {"envoye", 0}, {"accepte", 0}, {"refuse", 0}, {"facture", 0}}));
  EXPECT_EQ(vide["derniers_devis"], json::array());
  EXPECT_EQ(vide["premiers_pas"]["faits"], 0);
  EXPECT_TRUE(resultat(h.commande("analyses/tendances"))["ouvrages"].empty());

  resultat(h.commande("repo/materiaux/upsert", {{"materiau", {{"nom", "Ciment"}, {"prix_achat_ht", 6.5}}}}));
  resultat(h.commande("repo/clients/upsert", {{"client", {{"nom", "Martin"}}}}));
  // One quote is 10 days old and the other 40, so they fall on either side of the 30-day limit
  // used by the price trend.
  resultat(h.commande("repo/projets/upsert", {{"devis", devis("accepte", 100, 10, "Bretagne")}}));
  resultat(h.commande("repo/projets/upsert", {{"devis", devis("refuse", 80, 40)}}));

  const json t = resultat(h.commande("analyses/tableauDeBord"));
  EXPECT_EQ(t["volume_devis"], 360);  // 2 × 100 + 2 × 80, the refused quote included
  EXPECT_EQ(t["nb_materiaux"], 1);
  EXPECT_EQ(t["nb_clients"], 1);
  EXPECT_EQ(t["nb_ouvrages"], 0);
  EXPECT_EQ(t["nb_devis"], 2);
  EXPECT_EQ(t["statuts"]["refuse"], 1);
  ASSERT_EQ(t["derniers_devis"].size(), 2u);
  for (const char* champ : {"id", "nom_chantier", "numero", "statut", "total_vente_ht", "marge_pct"})
    EXPECT_TRUE(t["derniers_devis"][0].contains(champ)) << champ;
  // `faits` counts the steps that are true, here the materials and the quotes.
  EXPECT_EQ(t["premiers_pas"], (json{{"parametres", false}, {"materiaux", true}, {"ouvrages", false},
                                     {"devis", true}, {"faits", 2}}));

  const json tendances = resultat(h.commande("analyses/tendances"));
  EXPECT_EQ(tendances["global"]["acceptance_rate"], 50);
  // Only the accepted quote counts here, 2 × 100, unlike the dashboard volume of 360 above.
  EXPECT_EQ(tendances["global"]["volume"], 200);
  EXPECT_EQ(tendances["global"]["statuts"]["accepte"], 1);
  ASSERT_EQ(tendances["ouvrages"].size(), 1u);
  const json& o = tendances["ouvrages"][0];
  EXPECT_EQ(o["ouvrage_id"], "ouv-enduit");
  EXPECT_EQ(o["nom"], "Enduit");
  EXPECT_EQ(o["count_devis"], 2);
  // From 80 in the older quote to 100 in the recent one: (100 - 80) / 80 = 25%.
  EXPECT_EQ(o["evolution_30j_pct"], 25);
  // Both lines have the same margin: (100 - 80) / 100 and (80 - 64) / 80 are each 20%.
  EXPECT_EQ(o["marge_moyenne"], 20);
  // Regional prices are quote totals, hence 200 and not the unit price of 100.
  EXPECT_EQ(tendances["parRegion"], (json::array({{{"cle", "Bretagne"},
                                                    {"count", 1},
                                                    {"prix_moyen", 200},
                                                    {"prix_median", 200},
                                                    {"acceptance_rate", 100},
                                                    {"marge_moyenne", 20}}})));
  EXPECT_EQ(tendances["parSegment"], json::array());
  EXPECT_EQ(tendances["insights"], json::array());

  const json serie = resultat(h.commande("analyses/serieMensuelle", {{"ouvrageId", "ouv-enduit"}}));
  // The two quotes are 30 days apart and may share a calendar month or not, depending on the day
  // of the run, so the exact number of months is not checked.
  ASSERT_GE(serie.size(), 1u);
  EXPECT_EQ(serie[0].size(), 3u);
  EXPECT_TRUE(serie[0].contains("mois") && serie[0].contains("prix_moyen") && serie[0].contains("count"));
  const json tranches = resultat(h.commande("analyses/tranchesPrix", {{"ouvrageId", "ouv-enduit"}}));
  // The unit prices run from 80 to 100, which five equal bands cut into steps of 4. The first band
  // holds the refused price of 80.
  ASSERT_EQ(tranches.size(), 5u);
  EXPECT_EQ(tranches[0], (json{{"label", "80€ – 84€"}, {"count", 1}, {"acceptes", 0}, {"refuses", 1}, {"acceptance_rate", 0}}));
  // The highest price, 100, sits on the upper edge of the last band and must still be counted in
  // it.
  EXPECT_EQ(tranches[4]["acceptes"], 1);
}

TEST(Analyses, ArgumentsRefuses) {
  HoteTest h;
  for (const char* commande : {"analyses/serieMensuelle", "analyses/tranchesPrix"}) {
    SCOPED_TRACE(commande);
    const auto manquant = h.commande(commande);
    EXPECT_EQ(manquant.first, 422);
    EXPECT_EQ(manquant.second["error"]["message"], "Argument manquant : « ouvrageId ».");
    EXPECT_EQ(h.commande(commande, {{"ouvrageId", 12}}).first, 422);
    // An unknown id is no error: the command succeeds with an empty list, whereas a missing or
    // non-text id is refused.
    EXPECT_EQ(resultat(h.commande(commande, {{"ouvrageId", "inconnu"}})), json::array());
  }
}

}  // namespace
}  // namespace merovak::test
