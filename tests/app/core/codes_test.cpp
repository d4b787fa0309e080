/*
 * Checks three helpers against fixed expectations: the season of a timestamp, the lists that tie
 * enum values to their text codes, and Base64 in both directions. Season cases are built by a
 * local-time helper, so the month limits hold in the machine's own time zone. Code lists go
 * through one template, which reads and writes each entry back. Base64 runs the standard pairs
 * both ways, then malformed texts that must give no value.
 */
#include "app/core/codes.hpp"

#include <gtest/gtest.h>

#include <ctime>

#include "app/core/base64.hpp"
#include "app/core/records.hpp"

namespace merovak {
namespace {

// A local date and time as a timestamp, whatever the machine's time zone.
Horodatage local(int annee, int mois, int jour, int h, int min, int s, int ms = 0) {
  std::tm t{};
  // tm_year counts from 1900 and tm_mon from 0, so March 2026 is stored as 126 and 2.
  t.tm_year = annee - 1900;
  t.tm_mon = mois - 1;
  t.tm_mday = jour;
  t.tm_hour = h;
  t.tm_min = min;
  t.tm_sec = s;
  // With -1, mktime works out whether summer time applies on that date. With 0, 31 August 23:59:59
  // would be taken as standard time and, where summer time is in force, land on 1 September at
  // 00:59:59, in the wrong season.
  t.tm_isdst = -1;
  // Instants before 1970 stay negative: in UTC, 23:59:59.500 on 31 December 1969 gives -1 * 1000 +
  // 500 = -500.
  return static_cast<Horodatage>(std::mktime(&t)) * 1000 + ms;
}

TEST(SaisonDepuisDate, ChangeAuxLimitesDeMois) {
  struct Cas {
    Horodatage t;
    Saison saison;
  };
  // Each change of season is held from both sides: 31 May at 23:59:59.999 is still spring, one
  // millisecond later it is summer.
  const std::vector<Cas> cas{
      {local(2026, 1, 1, 0, 0, 0), Saison::hiver},
      {local(2026, 2, 28, 23, 59, 59, 999), Saison::hiver},
      {local(2026, 3, 1, 0, 0, 0), Saison::printemps},
      {local(2026, 3, 1, 12, 0, 0), Saison::printemps},
      {local(2026, 5, 31, 23, 59, 59, 999), Saison::printemps},
      {local(2026, 6, 1, 0, 0, 0), Saison::ete},
      {local(2026, 8, 31, 23, 59, 59, 999), Saison::ete},
      {local(2026, 9, 1, 0, 0, 0), Saison::automne},
      {local(2026, 11, 30, 23, 59, 59, 999), Saison::automne},
      {local(2026, 12, 1, 0, 0, 0), Saison::hiver},
      {local(2024, 2, 29, 12, 0, 0), Saison::hiver},
      {local(1969, 12, 31, 23, 59, 59, 500), Saison::hiver},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.t);
    EXPECT_EQ(saisonDepuisDate(c.t), c.saison);
  }
}

template <class E>
void verifierListe() {
  const auto& liste = listeCodes(E{});
  for (size_t i = 0; i < liste.size(); ++i) {
    SCOPED_TRACE(liste[i].code);
    // Two entries sharing a code fail as well: depuisCode can return only one value for that code,
    // while the inner loop requires the values to differ.
    EXPECT_EQ(depuisCode<E>(liste[i].code), liste[i].valeur);
    EXPECT_EQ(code(liste[i].valeur), liste[i].code);
    for (size_t k = 0; k < i; ++k) EXPECT_NE(liste[k].valeur, liste[i].valeur);
  }
}

TEST(Codes, ChaqueCodeDesigneUneSeuleValeur) {
  verifierListe<StatutDevis>();
  verifierListe<TypeClient>();
  verifierListe<Saison>();
  verifierListe<Accessibilite>();
  verifierListe<Propriete>();
  verifierListe<FamilleEngin>();
  verifierListe<ModeFacturation>();
  verifierListe<TypeComposant>();
  verifierListe<RoleMateriel>();
  verifierListe<ModeCalculMateriel>();
  verifierListe<TypeLigne>();
  verifierListe<ModeOrdonnancement>();
  verifierListe<TypeMesure>();
  verifierListe<UniteMesure>();
  verifierListe<UniteCalibration>();
  verifierListe<EvaluationConformite>();
  verifierListe<TypePointConformite>();
  verifierListe<Region>();
  EXPECT_EQ(kRegions.size(), 15u);
  EXPECT_EQ(depuisCode<StatutDevis>("Brouillon"), std::nullopt);
  EXPECT_EQ(depuisCode<Region>("Provence-Alpes-Côte d'Azur"), Region::ProvenceAlpesCoteDAzur);
  EXPECT_EQ(libelle(StatutDevis::envoye), "Envoyé");
  EXPECT_EQ(uniteModeFacturation(ModeFacturation::jour), "j");
}

TEST(Base64, EncodeEtDecodeLesVecteursStandard) {
  const std::vector<std::pair<std::string, std::string>> cas{
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\xff\x00\xfe", 3), "/wD+"},
  };
  for (const auto& [brut, texte] : cas) {
    EXPECT_EQ(encoderBase64(brut), texte);
    EXPECT_EQ(decoderBase64(texte), brut);
  }
  // Missing padding is accepted: "Zm9vYg" reads like "Zm9vYg==".
  EXPECT_EQ(decoderBase64("Zm9vYg"), "foob");
  // "Z" and "Zm9vY" leave a single character after the full groups of four, 6 bits, too few for a
  // byte. The others hold a sign outside the alphabet or a "=" before the end.
  for (const char* invalide : {"Zm9v!", "Z", "Zm9vY", "Zg=a", "=Zg="}) {
    SCOPED_TRACE(invalide);
    EXPECT_EQ(decoderBase64(invalide), std::nullopt);
  }
}

}  // namespace
}  // namespace merovak
