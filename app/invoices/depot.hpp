#pragma once
// The invoices of the store: each write is one graph commit (invoice statements, and for the final
// invoice or a credit note the quote's own statements), built inside the commit's transaction from the
// rows as they stand, so that a number is allotted with the issue or not at all. Reads go to the
// `factures` table. Failures raise `Erreur` with the French message; nothing is stored then.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/graph/commit.hpp"
#include "app/invoices/regles.hpp"

namespace merovak::invoices {

struct DemandeFacture {
  std::string projetId;
  TypeFacture type = TypeFacture::acompte;
  std::optional<double> pourcentage;
  std::optional<double> montantTtc;
  std::map<std::string, double> avancements;
  std::optional<double> retenueGarantiePct;  // absent: the settings' default
  std::optional<bool> autoliquidation;       // absent: as the quote's earlier invoices
  DeductionAcomptes deduction = DeductionAcomptes::prorata;
  // The open editor's working copy, which stands for the stored quote (what the user sees).
  std::optional<Devis> devisOuvert;
};

// A draft from an accepted quote; one draft (other than a credit note) per quote at a time.
Facture creerDepuisDevis(graph::ServiceGraphe& graphe, const DemandeFacture& demande, Horodatage quand);
// A draft's editable fields: line designations, `motif`, `retenue_garantie_pct`. An issued invoice is
// refused with `kMessageFactureEmise`.
Facture modifierBrouillon(graph::ServiceGraphe& graphe, const nlohmann::json& facture, Horodatage quand);
// Freezes the company and client, dates the invoice `quand` (due date after the settings' delay) and
// allots the next number of that year. A final invoice marks the quote invoiced with its invoiced price.
// A draft the rules no longer give from the quote as it stands (in the store, or `devisOuvert`, the open
// editor's copy) is refused with `kMessageBrouillonPerime`: it would bill what the quote no longer says.
Facture emettre(graph::ServiceGraphe& graphe, const std::string& id, Horodatage quand,
                const std::optional<Devis>& devisOuvert = std::nullopt);
// A draft credit note on an issued invoice: whole, or the given line amounts.
Facture creerAvoir(graph::ServiceGraphe& graphe, const std::string& factureId, const std::string& motif,
                   const std::optional<std::vector<LigneAvoir>>& lignes, Horodatage quand);
// A payment on an issued invoice, at most what remains to pay (`etatPaiement`); paid in full, it
// becomes `payee`. A credited, settled or draft invoice, a payment not positive or without a date is
// refused.
Facture enregistrerPaiement(graph::ServiceGraphe& graphe, const std::string& id, Horodatage date, double montant);
void supprimerBrouillon(graph::ServiceGraphe& graphe, const std::string& id);

// The quote's priced lines with the progress their issued statements reached.
std::vector<AvancementLigne> avancementsDuDevis(db::Database& db, const std::string& projetId,
                                                const std::optional<Devis>& devisOuvert = std::nullopt);

// The ids of the quote's drafts that `emettre` would refuse as out of date.
std::vector<std::string> brouillonsPerimes(db::Database& db, const std::string& projetId,
                                          const std::optional<Devis>& devisOuvert = std::nullopt);

std::optional<Facture> obtenirFacture(db::Database& db, const std::string& id);
// By creation time; only the quote's when `projetId` is given.
std::vector<Facture> listerFactures(db::Database& db, const std::optional<std::string>& projetId = std::nullopt);

}  // namespace merovak::invoices
