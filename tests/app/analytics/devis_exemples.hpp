#pragma once
// Small quotes for the statistics tests: a status, a date and a few lines of one work package each.
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "app/core/records.hpp"

namespace merovak::analytics::test {

inline constexpr Horodatage kJour = 86'400'000;
// A fixed "now" for the trends: 2026-06-15 12:00 UTC.
inline constexpr Horodatage kMaintenant = 1'781'524'800'000;

inline LigneDevis ligne(std::optional<std::string> ouvrage, double prix, double quantite = 1,
                        std::optional<double> cout = std::nullopt) {
  static int numero = 0;
  LigneDevis l;
  l.id = "l" + std::to_string(++numero);
  l.designation = ouvrage ? "Ligne " + *ouvrage : "Ligne libre";
  l.ouvrage_id = ouvrage;
  l.prix_unitaire_ht = prix;
  l.quantite = quantite;
  l.cout_unitaire_ht = cout;
  return l;
}

// Settings without markups: a line's direct cost is its selling price.
inline Parametres sansMarges() {
  Parametres p;
  p.nom_entreprise = "SARL Dupont";
  p.frais_chantier_pct_defaut = p.frais_operation_pct_defaut = p.frais_generaux_pct_defaut =
      p.benefice_aleas_pct_defaut = 0;
  return p;
}

// A quote sent `ageJours` days before kMaintenant.
inline Devis devis(StatutDevis statut, std::vector<LigneDevis> lignes, double ageJours = 1) {
  static int numero = 0;
  Devis d;
  d.id = "d" + std::to_string(++numero);
  d.numero = "DEV-2026-" + std::to_string(1000 + numero);
  d.statut = statut;
  d.modifie_le = kMaintenant - static_cast<Horodatage>(ageJours * kJour);
  if (statut != StatutDevis::brouillon) d.date_envoi = d.modifie_le;
  d.lignes = std::move(lignes);
  return d;
}

// Noon of a local calendar day, so the month is the same in every time zone setting.
inline Horodatage midiLocal(int annee, int mois, int jour) {
  std::tm tm{};
  tm.tm_year = annee - 1900;
  tm.tm_mon = mois - 1;
  tm.tm_mday = jour;
  tm.tm_hour = 12;
  tm.tm_isdst = -1;
  return static_cast<Horodatage>(std::mktime(&tm)) * 1000;
}

}  // namespace merovak::analytics::test
