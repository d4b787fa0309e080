/*
 * Checks the rules a record must meet before it is accepted: the settings first, then quotes,
 * machines and reusable equipment. A verifier accepts by returning and refuses by throwing Erreur,
 * whose message names the field as the user reads it. Both tests are tables in which a null
 * expected text means the record passes. Otherwise the message must contain the given fragment, so
 * the wording around it may change without touching the table.
 */
#include "app/core/controle_parametres.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "app/core/erreurs.hpp"

namespace merovak {
namespace {

TEST(ControleParametres, BornesDesNombres) {
  // Limits are inclusive: VAT of 100 and retention of 5 pass, 120 and 6 do not. The NaN row
  // matters because every ordered comparison with NaN is false, so a check written as "below 0 or
  // above the maximum" would let it through.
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
      {"retention at the 5 % cap", [](Parametres& p) { p.retenue_garantie_pct_defaut = 5; }, nullptr},
      {"retention above 5 %", [](Parametres& p) { p.retenue_garantie_pct_defaut = 6; }, "Retenue de garantie par défaut"},
      {"payment delay of two years", [](Parametres& p) { p.delai_paiement_jours = 730; }, "Délai de paiement"},
  };
  for (const auto& [nom, modifier, champ] : cas) {
    // A fresh record for each row keeps one row's change from reaching the next, so a refusal can
    // only come from the field just modified.
    Parametres p;
    modifier(p);
    if (!champ) {
      EXPECT_NO_THROW(verifierParametres(p)) << nom;
      continue;
    }
    try {
      verifierParametres(p);
      // Reached only when nothing was thrown. The failure is recorded without leaving the loop, so
      // the remaining rows still run.
      ADD_FAILURE() << "accepted: " << nom;
    } catch (const Erreur& e) {
      EXPECT_NE(std::string(e.what()).find(champ), std::string::npos) << nom << " → " << e.what();
    }
  }
}

// The form rules the host enforces: each row changes one field of a valid record.
TEST(ControleParametres, DevisEnginsEtOutils) {
  // Turns a verdict into text: "" for accepted, the message for refused. Only Erreur is caught, so
  // another kind of exception fails the test instead of passing for a refusal.
  const auto refus = [](const std::function<void()>& verifier) -> std::string {
    try {
      verifier();
      return "";
    } catch (const Erreur& e) {
      return e.what();
    }
  };
  struct Cas {
    const char* nom;
    std::function<void()> verifier;
    const char* extrait;  // nullptr: accepted
  };
  const auto devis = [](double remise, std::optional<double> tva) {
    Devis d;
    d.remise_globale_pct = remise;
    d.tva_pct = tva;
    // The record is captured by copy because the check runs later, from the loop, when the local d
    // no longer exists.
    return [d] { verifierDevis(d); };
  };
  const auto engin = [](const char* nom, std::optional<std::int64_t> jours, std::optional<double> rotations) {
    Engin e;
    e.nom = nom;
    e.jours_ouvrables_mois = jours;
    e.rotations_jour_reference = rotations;
    return [e] { verifierEngin(e); };
  };
  const auto outil = [](const char* nom, std::optional<double> duree, std::optional<std::int64_t> utilisations) {
    MaterielReutilisable m;
    m.nom = nom;
    m.duree_vie_annees = duree;
    m.nombre_utilisations = utilisations;
    return [m] { verifierMaterielReutilisable(m); };
  };
  // Unset and zero are different things for a machine: no working days at all is accepted, 0 days
  // is refused. For equipment, a lifetime of 0 with 0 uses counts as neither being given.
  const Cas cas[] = {
      {"remise 15 %, TVA 20 %", devis(15, 20), nullptr},
      {"remise 100 %, TVA 0 %", devis(100, 0), nullptr},
      {"remise 150 %", devis(150, std::nullopt), "« Remise % » doit être compris entre 0 et 100"},
      {"remise −5 %", devis(-5, std::nullopt), "« Remise % »"},
      {"TVA −20 %", devis(0, -20), "« TVA % » doit être compris entre 0 et 100"},
      {"engin complet", engin("Mini-pelle", 22, 8), nullptr},
      {"engin sans jours ni rotations", engin("Camion", std::nullopt, std::nullopt), nullptr},
      {"engin au nom blanc", engin("   ", 22, std::nullopt), "Le nom de l'engin est obligatoire."},
      {"0 jour ouvrable", engin("Grue", 0, std::nullopt), "« Jours ouvrables / mois » doit être au moins 1"},
      {"0,5 rotation", engin("Camion", std::nullopt, 0.5), "« Rotations / jour"},
      {"outil avec durée de vie", outil("Coffrage", 5, std::nullopt), nullptr},
      {"outil avec utilisations", outil("Coffrage", std::nullopt, 10), nullptr},
      {"outil sans durée ni utilisations", outil("Coffrage", 0, 0), "au moins l'un des deux est requis"},
      {"outil au nom blanc", outil(" \t", 5, std::nullopt), "Le nom du matériel est obligatoire."},
  };
  for (const auto& c : cas) {
    const std::string message = refus(c.verifier);
    // A refused row that was wrongly accepted also fails: its message is "", in which no fragment
    // can be found.
    if (!c.extrait)
      EXPECT_EQ(message, "") << c.nom;
    else
      EXPECT_NE(message.find(c.extrait), std::string::npos) << c.nom << " → « " << message << " »";
  }
}

}  // namespace
}  // namespace merovak
