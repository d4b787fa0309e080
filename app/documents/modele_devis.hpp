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

// A lot of the quote: its lines are `lignes[debut, fin)`; its subtotal is the sum of their printed totals.
struct LotPdfDevis {
  std::string titre;
  std::size_t debut = 0;
  std::size_t fin = 0;
  double sousTotalHt = 0;
  bool operator==(const LotPdfDevis&) const = default;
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
  std::vector<LotPdfDevis> lots;  // in order; lines outside any lot belong to none
  struct {
    double totalHtAvantRemise = 0;  // the printed line totals add up to it exactly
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

// `devis` carries its lines as priced on screen; `parametres` are the company settings. Priced lines
// in order, grouped by their top lot (a `section` ancestor). A plan-fed quantity prints to the
// hundredth and its total follows it; the quote's total before discount is computed on the whole
// quote, so the cents the lines' own roundings leave (up to a cent per unit of quantity and per line)
// are carried by the last line of the largest lot (of the whole list without lots). The validity is said once: in days when the quote has some,
// else "jusqu'à signature". An identifier already written with its label is not labelled twice.
ModelePdfDevis modelePdfDevis(const Devis& devis, const Parametres& parametres);

// Client unit price of a line: its own selling price, else its direct cost through the quote's chain.
double prixUnitaireClient(const LigneDevis& ligne, const Devis& devis, const Parametres& parametres);

// Local calendar date of a timestamp as "dd/mm/yyyy".
std::string dateCourteFr(Horodatage t);

}  // namespace merovak::documents
