/*
 * Computes what a quote's deposits, progress statements, final invoice and credit notes amount to,
 * and derives payment state, dashboard totals and the next number. Nothing is kept between calls:
 * what was already billed, deducted or credited is worked out again from the invoices passed in.
 * The builders check their input, append lines to a new invoice and finish with `calculerTotaux`,
 * which splits VAT by rate and then sets the retention. In a statement the works lines come before
 * the deposit deductions, because they yield the share to deduct. Amounts are rounded to cents
 * along the way, and refusals are thrown as `Erreur`.
 */
#include "app/invoices/regles.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

#include "app/core/erreurs.hpp"
#include "app/core/formats.hpp"
#include "app/pricing/arrondi.hpp"

namespace merovak::invoices {

namespace {

using pricing::arrondirCentimes;

// to_string gives six decimals, and trimming stops at the point: 5.5 goes from "5.500000" to "5,5
// %", and 20 from "20.000000" through "20." to "20 %". The text also ends up in the ids of deposit
// and deduction lines, so changing the format changes those ids.
std::string pct(double v) {
  std::string t = std::to_string(std::round(v * 100) / 100);
  t.erase(t.find_last_not_of('0') + 1);
  if (!t.empty() && t.back() == '.') t.pop_back();
  std::replace(t.begin(), t.end(), '.', ',');
  return t + " %";
}

bool compteCommeFacture(const Facture& f) { return estEmise(f) && f.type != TypeFacture::avoir; }

// Base of a rate: the sum of its lines' cents, re-rounded so that float noise never leaks.
double vatDe(double base, double taux) { return arrondirCentimes(base * taux / 100); }

// Fills what the invoice types built from a quote have in common. The lines and the retention
// percentage are the caller's to set, before the totals are computed.
Facture nouvelle(const Contexte& c, TypeFacture type) {
  Facture f;
  f.type = type;
  f.projet_id = c.devis.id;
  f.numero_devis = c.devis.numero;
  f.nom_chantier = c.devis.nom_chantier;
  f.client_snapshot = c.devis.client_snapshot;
  f.autoliquidation = c.autoliquidation;
  return f;
}

// Written as a negated range so that NaN, which fails every comparison, is refused too.
void exigerRetenue(double p) {
  if (!(p >= 0 && p <= kRetenueMaxPct))
    throw Erreur("La retenue de garantie doit être comprise entre 0 et 5 %.");
}

double ttcTotal(const std::vector<TotalTva>& t) {
  double s = 0;
  for (const auto& r : t) s += r.base_ht + r.montant_tva;
  return arrondirCentimes(s);
}

// Per quote line: the highest cumulative % and the amount billed by earlier statements.
struct Avance {
  double pct = 0;
  double facture = 0;
};
// Statement lines hold just their own increment, so amounts add up while percentages take the
// maximum: 30 % then 60 % of a 1000 line bills 600 and then leaves pct 60 and facture 600 after
// lines of 300 and 300. Lines without a quote line id, such as deductions, are skipped.
std::map<std::string, Avance> avancesPrecedentes(const Contexte& c) {
  std::map<std::string, Avance> res;
  for (const auto& f : c.factures) {
    if (!compteCommeFacture(f) || (f.type != TypeFacture::situation && f.type != TypeFacture::solde)) continue;
    for (const auto& l : f.lignes) {
      if (!l.ligne_devis_id) continue;
      auto& a = res[*l.ligne_devis_id];
      a.pct = std::max(a.pct, l.avancement_pct.value_or(0));
      a.facture = arrondirCentimes(a.facture + l.montant_ht);
    }
  }
  return res;
}

// Deposit lines still to deduct: per deposit and rate, the target less what earlier invoices deducted.
// `part` is the share of each deposit line deducted in total once this invoice is issued (1: all).
void deduireAcomptes(const Contexte& c, double part, Facture& f) {
  for (const auto& acompte : c.factures) {
    if (!compteCommeFacture(acompte) || acompte.type != TypeFacture::acompte) continue;
    bool deduit = false;
    for (const auto& la : acompte.lignes) {
      // Deduction lines are stored as negative amounts, so subtracting them gives a positive sum.
      // The match on both deposit and rate keeps the VAT of a mixed-rate deposit apart.
      double dejaDeduit = 0;
      for (const auto& autre : c.factures)
        if (compteCommeFacture(autre))
          for (const auto& l : autre.lignes)
            if (l.facture_deduite_id == acompte.id && l.tva == la.tva) dejaDeduit -= l.montant_ht;
      // For a deposit line of 3000 and a part of 0.4 the target is 1200; if 500 was deducted
      // before, 700 is deducted now. Working from the cumulative target keeps rounding differences
      // from piling up over the statements.
      const double cible = part >= 1 ? la.montant_ht : arrondirCentimes(la.montant_ht * part);
      const double montant = arrondirCentimes(cible - dejaDeduit);
      // Also covers a deposit that earlier invoices deducted beyond the present target: nothing is
      // given back.
      if (montant <= 0) continue;
      LigneFacture d;
      d.id = "deduction-" + acompte.id + "-" + pct(la.tva);
      d.facture_deduite_id = acompte.id;
      d.designation = "Déduction de l'acompte " + acompte.numero.value_or("") + " (TVA " + pct(la.tva) + ")";
      // Quantity -1 with a positive unit price, so that quantity × price equals the negative line
      // amount.
      d.quantite = -1;
      d.prix_unitaire_ht = montant;
      d.tva = la.tva;
      d.montant_ht = -montant;
      f.lignes.push_back(std::move(d));
      deduit = true;
    }
    // Outside the loop over the lines, so a deposit with several rates is listed once.
    if (deduit) f.factures_deduites.push_back(acompte.id);
  }
}

double totalBase(const Contexte& c) {
  double s = 0;
  for (const auto& b : c.base) s += b.montant_ht;
  return arrondirCentimes(s);
}

// The works lines of a statement or final invoice; the share of the quote billed once it is issued.
double lignesTravaux(const Contexte& c, const std::map<std::string, double>& cumul, Facture& f) {
  const auto avant = avancesPrecedentes(c);
  double cumule = 0;
  bool avance = false;
  for (const auto& b : c.base) {
    const auto a = avant.contains(b.ligne_devis_id) ? avant.at(b.ligne_devis_id) : Avance{};
    // A line missing from the request keeps the percentage it had reached, or 0 if it was never
    // billed.
    const double p = cumul.contains(b.ligne_devis_id) ? cumul.at(b.ligne_devis_id) : a.pct;
    const std::string nom = "« " + b.designation + " »";
    if (!(p >= 0 && p <= 100))
      throw Erreur("L'avancement de la ligne " + nom + " doit être compris entre 0 et 100 %.");
    // The small tolerance lets a percentage through when it differs from the earlier one by float
    // noise alone.
    if (p + 1e-9 < a.pct)
      throw Erreur("L'avancement de la ligne " + nom + " (" + pct(p) +
                   ") ne peut pas être inférieur à celui de la situation précédente (" + pct(a.pct) + ").");
    // The cumulative amount is rounded first and the part already billed taken off it, so the
    // statements add up to the line. For 100.01 at 33, 66 and 100 %, the cumulative amounts are
    // 33.00, 66.01 and 100.01, and the billed ones 33.00, 33.01 and 34.00.
    const double cumuleLigne = arrondirCentimes(b.montant_ht * p / 100);
    cumule += cumuleLigne;
    if (p > a.pct) avance = true;
    // Lines not started are left out, while a line that did not move since the last statement
    // still appears, with the amount left after earlier billing.
    if (p <= 0) continue;
    LigneFacture l;
    l.id = b.ligne_devis_id;
    l.ligne_devis_id = b.ligne_devis_id;
    l.designation = b.designation;
    l.unite = b.unite;
    l.quantite = b.quantite;
    l.prix_unitaire_ht = b.prix_unitaire_ht;
    l.tva = b.tva;
    l.avancement_pct = p;
    l.avancement_precedent_pct = a.pct;
    l.montant_ht = arrondirCentimes(cumuleLigne - a.facture);
    f.lignes.push_back(std::move(l));
  }
  // A final invoice may advance nothing, for example when the statements already reached 100 %.
  if (!avance && f.type == TypeFacture::situation)
    throw Erreur("La situation ne fait avancer aucune ligne du devis.");
  const double total = totalBase(c);
  // The share is weighted by amount: 6000 at 50 % and 4000 at 0 % give 3000 / 10000 = 0.3. A quote
  // without a positive total yields 1, which avoids the division and has deposits deducted in
  // full.
  return total > 0 ? cumule / total : 1;
}

// `lignesTravaux` walks the quote's lines and would silently ignore an id that is not among them.
void exigerAvancementsConnus(const Contexte& c, const std::map<std::string, double>& avancements) {
  for (const auto& [id, _] : avancements)
    if (std::none_of(c.base.begin(), c.base.end(), [&](const LigneBase& b) { return b.ligne_devis_id == id; }))
      throw Erreur("Ligne de devis inconnue dans les avancements : " + id + ".");
}

bool estSolde(const Contexte& c) {
  return std::any_of(c.factures.begin(), c.factures.end(),
                     [](const Facture& f) { return compteCommeFacture(f) && f.type == TypeFacture::solde; });
}

}  // namespace

// Decimal comma and no thousands separator: 1234.5 becomes "1234,50 €".
std::string euros(double v) {
  char texte[40];
  std::snprintf(texte, sizeof texte, "%.2f €", v);
  std::string t = texte;
  std::replace(t.begin(), t.end(), '.', ',');
  return t;
}

// A cancelled invoice still counts as issued. Sums that subtract credit notes depend on it:
// leaving the invoice out while its credit note stays in would give a negative result.
bool estEmise(const Facture& f) {
  return f.statut == StatutFacture::emise || f.statut == StatutFacture::payee ||
         f.statut == StatutFacture::annulee_par_avoir;
}

// The invoice list is needed to find the credit notes that reduce the debt. For a net of 1140,
// with 240 credited and 500 paid, 400 remains and the state is "partielle".
EtatPaiement etatPaiement(const Facture& f, const std::vector<Facture>& factures) {
  EtatPaiement e;
  for (const auto& p : f.paiements) e.montant_paye += p.montant;
  e.montant_paye = arrondirCentimes(e.montant_paye);
  // For a draft or a credit note nothing beyond the amount paid is filled in, and the other fields
  // keep their defaults.
  if (!estEmise(f) || f.type == TypeFacture::avoir) return e;
  // Bounded at zero, so an overpayment does not show as a negative remainder.
  e.reste_a_payer = std::max(0.0, arrondirCentimes(f.net_a_payer - totalCredite(f, factures) - e.montant_paye));
  if (f.statut == StatutFacture::annulee_par_avoir) return e;
  e.payable = e.reste_a_payer > 0;
  // The stored status comes first: an invoice marked paid is "payee" even if the recorded payments
  // fall short.
  e.etat = f.statut == StatutFacture::payee || e.reste_a_payer <= 0 ? "payee"
           : e.montant_paye > 0                                     ? "partielle"
                                                                    : "a_encaisser";
  return e;
}

double totalCredite(const Facture& f, const std::vector<Facture>& factures) {
  double credite = 0;
  for (const auto& a : factures)
    if (a.type == TypeFacture::avoir && estEmise(a) && a.facture_corrigee_id == f.id) credite += a.total_ttc;
  return arrondirCentimes(credite);
}

bool creditable(const Facture& f) {
  return estEmise(f) && f.type != TypeFacture::avoir && f.statut != StatutFacture::annulee_par_avoir;
}

// Follows the order of the quote's lines and includes those never billed, at 0 %.
std::vector<AvancementLigne> avancementsDevis(const Contexte& c) {
  const auto avant = avancesPrecedentes(c);
  std::vector<AvancementLigne> res;
  for (const auto& b : c.base)
    res.push_back({b.ligne_devis_id, b.designation, b.montant_ht,
                   avant.contains(b.ligne_devis_id) ? avant.at(b.ligne_devis_id).pct : 0});
  return res;
}

// Totals are added after the filters, so they describe the rows returned and not the whole list.
// `en_retard` runs parallel to `factures`: both are pushed together and share their index.
TableauFactures tableauFactures(const std::vector<Facture>& factures, Horodatage maintenant, const FiltresFactures& filtres) {
  TableauFactures t;
  for (const auto& f : factures) {
    // Being late needs a due date strictly before now and the plain issued status, so paid and
    // cancelled invoices are never late.
    const bool retard = f.statut == StatutFacture::emise && f.type != TypeFacture::avoir && f.date_echeance &&
                        *f.date_echeance < maintenant;
    if (filtres.statut && f.statut != *filtres.statut) continue;
    if (filtres.enRetard && !retard) continue;
    t.factures.push_back(f);
    t.en_retard.push_back(retard);
    if (!estEmise(f)) continue;
    t.total_facture_ttc += f.type == TypeFacture::avoir ? -f.total_ttc : f.total_ttc;
    if (f.statut == StatutFacture::emise && f.type != TypeFacture::avoir)
      t.reste_a_encaisser += etatPaiement(f, factures).reste_a_payer;
  }
  t.total_facture_ttc = arrondirCentimes(t.total_facture_ttc);
  t.reste_a_encaisser = arrondirCentimes(t.reste_a_encaisser);
  return t;
}

// VAT is taken on the summed base of a rate, not line by line: three lines of 1.01 at 5.5 % make a
// base of 3.03 and 0.17 of VAT, where rounding per line would give 0.18. The map returns rates in
// ascending order. Under reverse charge the lines fall into one entry at rate 0.
std::vector<TotalTva> ventilerTva(const std::vector<LigneFacture>& lignes, bool autoliquidation) {
  std::map<double, double> bases;
  for (const auto& l : lignes) bases[autoliquidation ? 0 : l.tva] += l.montant_ht;
  std::vector<TotalTva> res;
  for (const auto& [taux, base] : bases) {
    const double b = arrondirCentimes(base);
    res.push_back({taux, b, autoliquidation ? 0 : vatDe(b, taux)});
  }
  return res;
}

// Needs the lines, the reverse-charge flag and the retention percentage in place; call it again
// after changing one of them.
void calculerTotaux(Facture& f) {
  f.totaux_tva = ventilerTva(f.lignes, f.autoliquidation);
  double ht = 0, tva = 0;
  for (const auto& t : f.totaux_tva) {
    ht += t.base_ht;
    tva += t.montant_tva;
  }
  f.total_ht = arrondirCentimes(ht);
  f.total_tva = arrondirCentimes(tva);
  f.total_ttc = arrondirCentimes(f.total_ht + f.total_tva);
  calculerRetenue(f);
}

// The retention is based on the works lines including VAT, before deposits are deducted. Works of
// 1000 at 20 % with 5 % withheld give 60; after a deduction of 300 before VAT the invoice totals
// 840, and 780 is payable. It reads `total_ttc`, which must be up to date.
void calculerRetenue(Facture& f) {
  std::vector<LigneFacture> travaux;
  for (const auto& l : f.lignes)
    if (l.ligne_devis_id) travaux.push_back(l);
  f.retenue_garantie =
      f.retenue_garantie_pct > 0
          ? arrondirCentimes(ttcTotal(ventilerTva(travaux, f.autoliquidation)) * f.retenue_garantie_pct / 100)
          : 0;
  f.net_a_payer = arrondirCentimes(f.total_ttc - f.retenue_garantie);
}

// Runs the quote's lines through the same split as an invoice, so both round alike and can be
// compared by rate.
std::vector<TotalTva> totauxDevis(const Contexte& c) {
  std::vector<LigneFacture> lignes;
  for (const auto& b : c.base) {
    LigneFacture l;
    l.tva = b.tva;
    l.montant_ht = b.montant_ht;
    lignes.push_back(l);
  }
  return ventilerTva(lignes, c.autoliquidation);
}

Facture acompte(const Contexte& c, std::optional<double> pourcentage, std::optional<double> montantTtc) {
  // Equal flags mean that both were given or neither was.
  if (pourcentage.has_value() == montantTtc.has_value())
    throw Erreur("Indiquez soit le pourcentage de l'acompte, soit son montant TTC.");
  const auto totaux = totauxDevis(c);
  const double ttcDevis = ttcTotal(totaux);
  if (pourcentage && !(*pourcentage > 0 && *pourcentage <= 100))
    throw Erreur("Le pourcentage de l'acompte doit être compris entre 0 et 100 %.");
  const double demande = pourcentage ? arrondirCentimes(ttcDevis * *pourcentage / 100) : arrondirCentimes(*montantTtc);
  if (!(demande > 0)) throw Erreur("Le montant de l'acompte doit être positif.");
  // Statements already carry their deposit deductions as negative lines, so adding the totals does
  // not count a deposit twice.
  double dejaFacture = 0;
  for (const auto& f : c.factures)
    if (compteCommeFacture(f)) dejaFacture += f.total_ttc;
  const double reste = arrondirCentimes(ttcDevis - dejaFacture);
  // The margin of a tenth of a cent absorbs float noise without letting a whole cent through.
  if (demande > reste + 0.001)
    throw Erreur("L'acompte (" + euros(demande) + ") dépasse " +
                 (dejaFacture > 0 ? "le reste à facturer du devis (" : "le total TTC du devis (") + euros(reste) + ").");
  if (estSolde(c)) throw Erreur("Le devis est déjà soldé.");

  Facture f = nouvelle(c, TypeFacture::acompte);
  // Each rate's base is the quote's base × deposit / quote incl. VAT, so that the deposit's bases keep
  // the quote's proportions; the last rate takes what rounding left, to land on the amount asked.
  double reste_ttc = demande;
  // For 1000 at 10 % and 2000 at 20 % the quote is 3500 with VAT, and a 30 % deposit is 1050. The
  // first base is 1050 × 1000 / 3500 = 300, or 330 with VAT; the last rate works back from the
  // remaining 720 to 600.
  for (std::size_t i = 0; i < totaux.size(); ++i) {
    const auto& t = totaux[i];
    if (t.base_ht <= 0) continue;
    const bool dernier = i + 1 == totaux.size();
    double base = arrondirCentimes(demande * t.base_ht / ttcDevis);
    if (dernier) {
      base = arrondirCentimes(reste_ttc / (1 + t.taux / 100));
      // Rounding the base and then its VAT can miss the remainder by a cent, so the neighbouring
      // bases are tried and replace it only when strictly closer.
      for (double essai : {base - 0.01, base + 0.01})
        if (std::abs(essai + vatDe(essai, t.taux) - reste_ttc) < std::abs(base + vatDe(base, t.taux) - reste_ttc))
          base = arrondirCentimes(essai);
    }
    // Carries forward what the following rates still have to cover, with the rounded VAT just
    // charged.
    reste_ttc = arrondirCentimes(reste_ttc - base - (c.autoliquidation ? 0 : vatDe(base, t.taux)));
    LigneFacture l;
    // The rate keeps the ids of a mixed-rate deposit distinct; `avoir` later finds and counts
    // lines by id.
    l.id = "acompte-" + pct(t.taux);
    l.designation = "Acompte" + (pourcentage ? " de " + pct(*pourcentage) : std::string()) + " sur le devis " +
                    c.devis.numero + (totaux.size() > 1 ? " (TVA " + pct(t.taux) + ")" : "");
    l.prix_unitaire_ht = base;
    l.tva = c.autoliquidation ? 0 : t.taux;
    l.montant_ht = base;
    f.lignes.push_back(std::move(l));
  }
  calculerTotaux(f);
  return f;
}

Facture situation(const Contexte& c, const std::map<std::string, double>& avancements, DeductionAcomptes deduction) {
  exigerRetenue(c.retenue_garantie_pct);
  if (estSolde(c)) throw Erreur("Le devis est déjà soldé.");
  exigerAvancementsConnus(c, avancements);
  Facture f = nouvelle(c, TypeFacture::situation);
  f.retenue_garantie_pct = c.retenue_garantie_pct;
  // The number is one more than the statements already issued, so drafts do not use one up.
  std::int64_t n = 1;
  for (const auto& e : c.factures)
    if (compteCommeFacture(e) && e.type == TypeFacture::situation) ++n;
  f.numero_situation = n;
  // Must run before the deduction, which in the proportional mode uses this share; in the full
  // mode the deposits are deducted at once whatever the progress.
  const double part = lignesTravaux(c, avancements, f);
  deduireAcomptes(c, deduction == DeductionAcomptes::totale ? 1 : part, f);
  calculerTotaux(f);
  return f;
}

Facture solde(const Contexte& c) {
  exigerRetenue(c.retenue_garantie_pct);
  if (estSolde(c)) throw Erreur("Le devis est déjà soldé.");
  Facture f = nouvelle(c, TypeFacture::solde);
  f.retenue_garantie_pct = c.retenue_garantie_pct;
  std::map<std::string, double> tout;
  // Asking for 100 % everywhere makes the works lines bill whatever the statements left.
  for (const auto& b : c.base) tout[b.ligne_devis_id] = 100;
  lignesTravaux(c, tout, f);
  deduireAcomptes(c, 1, f);
  calculerTotaux(f);
  // Without VAT there is nothing to reconcile with the quote.
  if (f.autoliquidation) return f;
  // The VAT left to charge on each rate: the quote's less what earlier invoices charged, so that the
  // invoices add up to the quote to the cent (within the cent per rate that EN 16931 allows).
  for (auto& t : f.totaux_tva) {
    // If the quote carries 66.67 of VAT at a rate and two earlier invoices charged 22.22 each,
    // 22.23 is left, even where the base alone would give 22.22. Deposits count here as well as
    // statements, and the negative VAT of deductions offsets them.
    double avant = 0;
    for (const auto& e : c.factures)
      if (compteCommeFacture(e))
        for (const auto& te : e.totaux_tva)
          if (te.taux == t.taux) avant += te.montant_tva;
    for (const auto& td : totauxDevis(c))
      if (td.taux == t.taux) t.montant_tva = arrondirCentimes(td.montant_tva - avant);
  }
  double tva = 0;
  for (const auto& t : f.totaux_tva) tva += t.montant_tva;
  f.total_tva = arrondirCentimes(tva);
  f.total_ttc = arrondirCentimes(f.total_ht + f.total_tva);
  // The total with VAT has just changed, so the net payable has to be derived again.
  calculerRetenue(f);
  return f;
}

// Without `lignes` whatever is left on the invoice is credited; with it, just the lines and
// amounts named.
Facture avoir(const Facture& corrigee, const std::vector<Facture>& avoirs, const std::string& motif,
              const std::optional<std::vector<LigneAvoir>>& lignes) {
  if (!estEmise(corrigee) || corrigee.type == TypeFacture::avoir)
    throw Erreur("Seule une facture émise peut être corrigée par un avoir.");
  if (motif.find_first_not_of(" \t\n") == std::string::npos) throw Erreur("Indiquez le motif de l'avoir.");
  // Amount already credited per line id, in absolute value because deduction lines are negative.
  // Draft credit notes do not reduce what can still be credited.
  std::map<std::string, double> credite;
  for (const auto& a : avoirs)
    if (a.type == TypeFacture::avoir && a.facture_corrigee_id == corrigee.id && a.statut != StatutFacture::brouillon)
      for (const auto& l : a.lignes) credite[l.id] += std::abs(l.montant_ht);
  auto reste = [&](const LigneFacture& l) { return arrondirCentimes(std::abs(l.montant_ht) - credite[l.id]); };

  Facture f;
  f.type = TypeFacture::avoir;
  f.projet_id = corrigee.projet_id;
  f.numero_devis = corrigee.numero_devis;
  f.nom_chantier = corrigee.nom_chantier;
  f.client_snapshot = corrigee.client_snapshot;
  f.autoliquidation = corrigee.autoliquidation;
  f.facture_corrigee_id = corrigee.id;
  f.motif = motif;
  // Keeps the sign of the original line: crediting 300 on a deduction of -300 gives quantity -1,
  // price 300 and amount -300. The id and the rate are copied, so later credit notes find the line
  // and VAT is reversed at the rate charged. Progress percentages are cleared, since a credit is
  // not a stage of the works.
  auto crediter = [&](const LigneFacture& origine, double montant) {
    LigneFacture l = origine;
    const double signe = origine.montant_ht < 0 ? -1 : 1;
    l.quantite = signe;
    l.prix_unitaire_ht = montant;
    l.montant_ht = signe * montant;
    l.avancement_pct.reset();
    l.avancement_precedent_pct.reset();
    f.lignes.push_back(std::move(l));
  };
  if (!lignes) {
    for (const auto& l : corrigee.lignes)
      if (reste(l) > 0) crediter(l, reste(l));
    if (f.lignes.empty()) throw Erreur("Cette facture est déjà entièrement annulée par avoir.");
  } else {
    if (lignes->empty()) throw Erreur("Indiquez au moins une ligne à créditer.");
    for (const auto& la : *lignes) {
      auto it = std::find_if(corrigee.lignes.begin(), corrigee.lignes.end(),
                             [&](const LigneFacture& l) { return l.id == la.ligne_id; });
      if (it == corrigee.lignes.end()) throw Erreur("Ligne de facture inconnue : " + la.ligne_id + ".");
      const double montant = arrondirCentimes(la.montant_ht);
      if (!(montant > 0)) throw Erreur("Le montant à créditer doit être positif.");
      if (montant > reste(*it) + 0.001)
        throw Erreur("L'avoir dépasse le montant de la facture : la ligne « " + it->designation + " » n'a plus que " +
                     euros(reste(*it)) + " HT à créditer.");
      // Counted at once, so a line named twice in one request is checked against the true
      // remainder: on a line of 100, a second credit of 60 finds 40 left and is refused.
      credite[it->id] += montant;
      crediter(*it, montant);
    }
  }
  calculerTotaux(f);
  return f;
}

// Mandatory details are checked before anything is copied, and the first blank one stops the
// process with its name in the message. Text made of spaces, tabs or line breaks counts as blank.
EntrepriseFacture entrepriseFacture(const Parametres& p) {
  auto vide = [](const std::string& t) { return t.find_first_not_of(" \t\n") == std::string::npos; };
  auto exiger = [&](const std::string& valeur, const char* nom) {
    if (vide(valeur)) throw Erreur(std::string("Renseignez ") + nom + " dans Paramètres avant d'émettre une facture.");
  };
  exiger(p.nom_entreprise, "le nom de l'entreprise");
  exiger(p.siret, "le SIRET");
  exiger(p.adresse, "l'adresse de l'entreprise");
  exiger(p.tva_intracom.value_or(""), "le numéro de TVA intracommunautaire");
  exiger(p.assurance_decennale.value_or(""), "l'assurance décennale");
  EntrepriseFacture e;
  e.nom = p.nom_entreprise;
  e.adresse = p.adresse;
  e.siret = p.siret;
  e.forme_juridique = p.forme_juridique;
  e.capital_social = p.capital_social;
  e.numero_rcs = p.numero_rcs;
  e.tva_intracom = p.tva_intracom;
  e.assurance_decennale = p.assurance_decennale;
  e.iban = p.iban;
  e.taux_penalites_retard = p.taux_penalites_retard;
  e.texte_escompte = p.texte_escompte;
  // An empty phone or email leaves the optional unset instead of storing an empty text.
  if (!p.telephone.empty()) e.telephone = p.telephone;
  if (!p.email.empty()) e.email = p.email;
  return e;
}

void exigerClientFacturable(const std::optional<Client>& client) {
  if (!client) throw Erreur("Le devis n'a pas de client : choisissez-en un avant d'émettre une facture.");
  // A client whose type is not set is treated like a private individual, so no SIRET is asked for.
  const bool professionnel = client->type_client && *client->type_client != TypeClient::particulier;
  if (professionnel && client->siret.value_or("").find_first_not_of(" ") == std::string::npos)
    throw Erreur("Renseignez le SIRET du client « " + client->nom + " » avant d'émettre une facture.");
}

// No setting means 30 days, and a negative one is raised to 0.
std::int64_t delaiPaiementJours(const Parametres& p) { return std::max<std::int64_t>(0, p.delai_paiement_jours.value_or(30)); }

// Invoices and credit notes are numbered apart, restarting with the year. Given FA-2025-0007,
// FA-2025-0012 and AV-2025-0030, the next invoice is FA-2025-0013: the highest number counts, so
// gaps are not filled.
std::string prochainNumero(TypeFacture type, int annee, const std::vector<std::string>& existants) {
  const std::string prefixe = std::string(type == TypeFacture::avoir ? "AV-" : "FA-") + std::to_string(annee) + "-";
  std::int64_t max = 0;
  for (const auto& n : existants) {
    if (!n.starts_with(prefixe)) continue;
    std::int64_t v = 0;
    const char* debut = n.data() + prefixe.size();
    const char* fin = n.data() + n.size();
    auto [p, ec] = std::from_chars(debut, fin, v);
    // The rest must be a number down to its last character; an entry such as FA-2025-12b is
    // ignored.
    if (ec == std::errc() && p == fin && debut != fin) max = std::max(max, v);
  }
  std::string s = std::to_string(max + 1);
  // Padding is a minimum width, so 10000 simply takes five digits.
  if (s.size() < 4) s.insert(0, 4 - s.size(), '0');
  return prefixe + s;
}

// An invoice of 1000 and its full credit note of 1000 cancel out to 0.
double prixFactureHt(const std::vector<Facture>& factures) {
  double s = 0;
  for (const auto& f : factures)
    if (estEmise(f)) s += f.type == TypeFacture::avoir ? -f.total_ht : f.total_ht;
  return arrondirCentimes(s);
}

}  // namespace merovak::invoices
