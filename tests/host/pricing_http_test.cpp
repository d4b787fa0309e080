// The pricing engine through the bridge: the worked figures, and malformed input refused in French.
#include <gtest/gtest.h>

#include "tests/host/hote_test_support.hpp"

namespace merovak::test {

using nlohmann::json;

TEST(PricingHttp, ChiffresDeReferenceEtErreurs) {
  HoteTest h;
  // parametres is empty, so the figures below rest on the engine's default settings and change if
  // those do.
  auto [statut, r] = h.commande("pricing/decomposerPrix", {{"postes", {{"debourseSec", 100}}}, {"parametres", json::object()}});
  ASSERT_EQ(statut, 200) << r.dump();
  EXPECT_DOUBLE_EQ(r["result"]["prixDecompose"]["prix_vente_ht"].get<double>(), 138.88);
  // The price of 138.88 for a debourseSec of 100 is a ratio of 1.3888, and the coefficient shows
  // it to two decimals.
  EXPECT_DOUBLE_EQ(r["result"]["prixDecompose"]["coefficient_k"].get<double>(), 1.39);

  json devis = {{"id", "d1"},
                {"numero", "DEV-2026-0001"},
                {"remise_globale_pct", 10},
                {"tva_pct", 20},
                {"lignes", json::array({{{"id", "l1"}, {"designation", "Forfait"}, {"unite", "forfait"}, {"quantite", 1},
                                          {"prix_unitaire_ht", 1000}, {"total_ht", 1000}}})}};
  auto totaux = h.commande("pricing/totauxDevis", {{"devis", devis}, {"materiaux", json::array()}, {"parametres", json::object()}});
  ASSERT_EQ(totaux.first, 200) << totaux.second.dump();

  struct Cas {
    const char* commande;
    json args;
    const char* extrait;
  };
  // extrait is a piece of the message that must come back. In the first three rows it is the name
  // of the missing or mistyped argument, so a general error text would not pass.
  const Cas cas[] = {
      {"pricing/decomposerPrix", {{"parametres", json::object()}}, "postes"},
      {"pricing/totauxDevis", {{"devis", "pas un devis"}, {"materiaux", json::array()}, {"parametres", json::object()}}, "devis"},
      {"pricing/formaterMontant", {{"montant", "douze"}}, "montant"},
      // The cent rounding of 1e307 × 100 is infinite: JSON would carry null for the amount.
      {"pricing/decomposerPrix", {{"postes", {{"debourseSec", 1e307}}}, {"parametres", json::object()}}, "infinie"},
  };
  for (const auto& c : cas) {
    auto [s, corps] = h.commande(c.commande, c.args);
    EXPECT_EQ(s, 422) << c.commande;
    EXPECT_NE(corps["error"]["message"].get<std::string>().find(c.extrait), std::string::npos) << corps.dump();
  }
  auto formate = h.commande("pricing/formaterMontant", {{"montant", 2500}});
  // The thousands separator is a narrow no-break space and the euro sign follows a no-break space.
  // They are written as escapes because they look like plain spaces in an editor.
  EXPECT_EQ(formate.second["result"], "2\u202f500,00\u00a0€");
}

// A quote named by id is priced from the host's own copy, settings and catalogue: the same totals
// as when the page sends it all.
TEST(PricingHttp, TotauxDUnDevisDesigneParSonIdentifiant) {
  HoteTest h;
  const json devis = {{"nom_chantier", "Par identifiant"},
                      {"remise_globale_pct", 5},
                      {"lignes", json::array({{{"id", "l1"}, {"designation", "Forfait"}, {"unite", "forfait"},
                                                {"quantite", 2}, {"prix_unitaire_ht", 750}, {"total_ht", 1500}}})}};
  // The stored copy comes back with the id the host uses. Sending that copy below, and not the
  // local devis, makes both calculations start from the same quote.
  auto [s, stocke] = h.commande("repo/projets/upsert", {{"devis", devis}});
  ASSERT_EQ(s, 200) << stocke.dump();
  const std::string id = stocke["result"]["id"];
  auto parId = h.commande("pricing/totauxDevis", {{"projetId", id}});
  ASSERT_EQ(parId.first, 200) << parId.second.dump();
  // Pricing by id uses the host's saved settings, so the full request must carry those same
  // settings for the totals to be comparable. The quote's line names no material, which lets
  // materiaux stay empty.
  auto parametres = h.commande("repo/parametres/get", json::object()).second["result"];
  auto envoye = h.commande("pricing/totauxDevis",
                           {{"devis", stocke["result"]}, {"materiaux", json::array()}, {"parametres", parametres}});
  EXPECT_EQ(parId.second["result"], envoye.second["result"]);
  // Two equal results could both be zero; this rules that out.
  EXPECT_GT(parId.second["result"]["total_vente_ht"].get<double>(), 0);

  // An unknown id is a 422 with its own message, not a quote priced at zero.
  auto absent = h.commande("pricing/totauxDevis", {{"projetId", "nulle-part"}});
  EXPECT_EQ(absent.first, 422) << absent.second.dump();
  EXPECT_EQ(absent.second["error"]["message"], "Devis introuvable.");
}

}  // namespace merovak::test
