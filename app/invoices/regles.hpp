#pragma once
// Pure: the billing rules of an accepted quote. Values in, a draft invoice out; nothing is stored.
//
// Money: every line amount is rounded to cents once; a VAT rate's base is the sum of its lines and its
// VAT that base × rate rounded once; totals add those. "Earlier invoices" are the quote's issued ones
// (emise or payee): drafts count for nothing. Deductions of earlier invoices are negative lines of the
// later ones, so the total incl. VAT of the deposit, statements and final invoice adds up to the quote's.
// Failures raise `Erreur` with the French message the user reads.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/core/records.hpp"

namespace merovak::invoices {

inline constexpr const char* kMessageFactureEmise =
    "Facture émise : elle ne peut plus être modifiée. Établissez un avoir.";
inline constexpr const char* kMentionAutoliquidation =
    "Autoliquidation — TVA due par le preneur (article 283-2 nonies du CGI)";
inline constexpr const char* kMessageBrouillonPerime =
    "Le devis a changé depuis la création de ce brouillon : supprimez-le et établissez la facture de nouveau.";
inline constexpr double kRetenueMaxPct = 5;

// A priced line of the quote as billed at 100 %.
struct LigneBase {
  std::string ligne_devis_id;
  std::string designation;
  std::string unite;
  double quantite = 0;
  double prix_unitaire_ht = 0;
  double tva = 0;
  double montant_ht = 0;  // cents
};

// What every rule reads: the quote, its billed lines, its invoices (any status) and the choices.
struct Contexte {
  Devis devis;
  std::vector<LigneBase> base;
  std::vector<Facture> factures;
  bool autoliquidation = false;
  double retenue_garantie_pct = 0;
};

// Per rate: base, VAT (0 under reverse charge); rates in ascending order.
std::vector<TotalTva> ventilerTva(const std::vector<LigneFacture>& lignes, bool autoliquidation);
// Fills `totaux_tva`, `total_ht`, `total_tva`, `total_ttc`, `retenue_garantie`, `net_a_payer` from the
// lines. The retention is taken on the amount incl. VAT of the works lines (those naming a quote line).
void calculerTotaux(Facture& f);
// Only `retenue_garantie` and `net_a_payer`, from the lines and `total_ttc` as they stand.
void calculerRetenue(Facture& f);
// The quote's own VAT breakdown at 100 %.
std::vector<TotalTva> totauxDevis(const Contexte& c);

// Deposit of `pourcentage` % of the quote's total incl. VAT, or of `montantTtc`, split over the quote's
// rates in proportion to their bases; the total incl. VAT is exactly the amount asked.
Facture acompte(const Contexte& c, std::optional<double> pourcentage, std::optional<double> montantTtc);

// How a statement deducts the deposits: in proportion to the works billed so far, or all that remains.
enum class DeductionAcomptes { prorata, totale };

// Statement: `avancements` maps quote line ids to cumulative % (a line left out keeps its previous %).
Facture situation(const Contexte& c, const std::map<std::string, double>& avancements,
                  DeductionAcomptes deduction = DeductionAcomptes::prorata);
// Final invoice: every line to 100 %, all remaining deposits deducted, VAT per rate the quote's less
// what earlier invoices charged.
Facture solde(const Contexte& c);

// Part of an invoice line to credit (a positive amount excl. VAT, at most what remains of the line).
struct LigneAvoir {
  std::string ligne_id;
  double montant_ht = 0;
};
// Credit note on the issued invoice `corrigee`: the whole of what is not yet credited, or the lines
// given. `avoirs` are the credit notes already issued on the quote.
Facture avoir(const Facture& corrigee, const std::vector<Facture>& avoirs, const std::string& motif,
              const std::optional<std::vector<LigneAvoir>>& lignes);

// "FA-YYYY-NNNN" (credit notes "AV-…"): one more than the highest number of that prefix and year.
std::string prochainNumero(TypeFacture type, int annee, const std::vector<std::string>& existants);

// Sum excl. VAT of the quote's issued invoices less its issued credit notes.
double prixFactureHt(const std::vector<Facture>& factures);

bool estEmise(const Facture& f);
// An amount as the messages write it: "1700,01 €".
std::string euros(double v);

// What the client paid on an issued invoice and what remains: the net to pay less the issued credit
// notes on it (among `factures`) and the payments, never below 0.
// `etat`: "payee", "partielle" (something paid, something left) or "a_encaisser"; empty for drafts,
// credit notes and credited invoices. `payable`: a payment may be recorded (`enregistrerPaiement`).
struct EtatPaiement {
  double montant_paye = 0;
  double reste_a_payer = 0;
  std::string etat;
  bool payable = false;
};
EtatPaiement etatPaiement(const Facture& f, const std::vector<Facture>& factures);
// What the issued credit notes on `f` (among `factures`) took off it, incl. VAT.
double totalCredite(const Facture& f, const std::vector<Facture>& factures);
// A credit note may be drawn up on it: an issued invoice not wholly credited.
bool creditable(const Facture& f);

// Each priced line of the quote with the cumulative % its issued statements reached.
struct AvancementLigne {
  std::string ligne_devis_id;
  std::string designation;
  double montant_ht = 0;
  double precedent_pct = 0;
};
std::vector<AvancementLigne> avancementsDevis(const Contexte& c);

// The invoices page: the invoices kept by the filters, each flagged overdue (issued, unpaid, due
// before `maintenant`), with the total invoiced incl. VAT (credit notes deducted) and what remains to
// be paid (`etatPaiement`), over the invoices kept.
struct FiltresFactures {
  std::optional<StatutFacture> statut;
  bool enRetard = false;
};
struct TableauFactures {
  std::vector<Facture> factures;
  std::vector<bool> en_retard;
  double total_facture_ttc = 0;
  double reste_a_encaisser = 0;
};
TableauFactures tableauFactures(const std::vector<Facture>& factures, Horodatage maintenant, const FiltresFactures& filtres);

// The company mentions an invoice must carry; the first missing one refuses the issue
// ("Renseignez le SIRET dans Paramètres avant d'émettre une facture.").
EntrepriseFacture entrepriseFacture(const Parametres& p);
// A business, public or condominium client must have a SIRET (the buyer's SIREN is a mandatory mention).
void exigerClientFacturable(const std::optional<Client>& client);
// Days from issue to due date (settings, else 30).
std::int64_t delaiPaiementJours(const Parametres& p);

}  // namespace merovak::invoices
