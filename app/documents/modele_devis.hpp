#pragma once
// The client quote as data, before any drawing. Pure.
#include <string>
#include <vector>

#include "app/core/records.hpp"

namespace merovak::documents {

struct LignePdfDevis {
  std::string designation;  // "—" when empty
  double quantite = 0;
  std::string unite;  // "u" when empty
  double puHt = 0;
  double totalHt = 0;
  bool operator==(const LignePdfDevis&) const = default;
};

struct ModelePdfDevis {
  struct {
    std::string nom;
    std::vector<std::string> lignesAdresse;
  } entreprise;
  struct {
    std::string numero;
    std::string dateFr;
    std::int64_t validiteJours = 0;
  } meta;
  struct {
    std::string nom;
    std::string adresse;
  } client;
  std::string chantier;
  std::vector<LignePdfDevis> lignes;
  struct {
    double remisePct = 0;
    double remiseMontant = 0;
    double totalHt = 0;
    double tvaPct = 0;
    double tvaMontant = 0;
    double totalTtc = 0;
  } totaux;
  std::string conditionsPaiement;
  std::string iban;
  std::vector<std::string> mentionsLegales;
  bool zoneSignature = true;
};

// `devis` carries its lines as priced on screen; `parametres` are the company settings.
ModelePdfDevis modelePdfDevis(const Devis& devis, const Parametres& parametres);

// Client unit price of a line: its own selling price, else its direct cost through the quote's chain.
double prixUnitaireClient(const LigneDevis& ligne, const Devis& devis, const Parametres& parametres);

// Local calendar date of a timestamp as "dd/mm/yyyy".
std::string dateCourteFr(Horodatage t);

}  // namespace merovak::documents
