#include "app/core/controle_parametres.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "app/core/erreurs.hpp"

namespace merovak {
namespace {

TEST(ControleParametres, BornesDesNombres) {
  const std::tuple<const char*, std::function<void(Parametres&)>, const char*> cas[] = {
      {"defaults", [](Parametres&) {}, nullptr},
      {"hourly rate cleared (0)", [](Parametres& p) { p.taux_horaire_moyen = 0; }, nullptr},
      {"1 200 €/h typed with a group space", [](Parametres& p) { p.taux_horaire_moyen = 1200; }, nullptr},
      {"negative hourly rate", [](Parametres& p) { p.taux_horaire_moyen = -1; }, "Taux horaire interne"},
      {"VAT 100 %", [](Parametres& p) { p.taux_tva_defaut = 100; }, nullptr},
      {"VAT above 100 %", [](Parametres& p) { p.taux_tva_defaut = 120; }, "TVA défaut (%)"},
      {"negative site costs", [](Parametres& p) { p.frais_chantier_pct_defaut = -0.5; }, "F.C — Frais Chantier"},
      {"absurd profit", [](Parametres& p) { p.benefice_aleas_pct_defaut = 1e6; }, "B&a — Bénéfice & Aléas"},
      {"NaN overheads", [](Parametres& p) { p.frais_generaux_pct_defaut = std::nan(""); }, "F.G — Frais Généraux"},
  };
  for (const auto& [nom, modifier, champ] : cas) {
    Parametres p;
    modifier(p);
    if (!champ) {
      EXPECT_NO_THROW(verifierParametres(p)) << nom;
      continue;
    }
    try {
      verifierParametres(p);
      ADD_FAILURE() << "accepted: " << nom;
    } catch (const Erreur& e) {
      EXPECT_NE(std::string(e.what()).find(champ), std::string::npos) << nom << " → " << e.what();
    }
  }
}

}  // namespace
}  // namespace merovak
