/*
 * Stores invoices and carries them through their life: draft, issue, payment, credit note. Each
 * change runs inside one graph commit, where a lambda reads the current rows, checks the rules,
 * fills the invoice and returns the resources to replace or delete; the invoice is handed back
 * once the commit returns. Amounts come from the rule functions, fed with a `Contexte` holding the
 * quote, its billed lines and its other invoices. A draft must still agree with its quote when
 * issued, and issuing can also update the corrected invoice and the quote. Listing and staleness
 * checks only read.
 */
#include "app/invoices/depot.hpp"

#include <algorithm>
#include <ctime>
#include <iterator>
#include <nlohmann/json.hpp>

#include "app/core/erreurs.hpp"
#include "app/core/identifiants.hpp"
#include "app/db/tables.hpp"
#include "app/graph/iri.hpp"
#include "app/graph/mapping.hpp"
#include "app/invoices/base_devis.hpp"
#include "app/pricing/arrondi.hpp"

namespace merovak::invoices {

namespace {

using db::Connexion;
using graph::Operations;
using graph::ReplaceResource;
using nlohmann::json;

// Timestamps are in milliseconds: 24 × 60 × 60 × 1000.
constexpr Horodatage kJourMs = 86'400'000;

// The id breaks ties between invoices created in the same millisecond, so the order does not
// depend on how the database returns its rows.
std::vector<Facture> parCreation(std::vector<Facture> f) {
  std::stable_sort(f.begin(), f.end(), [](const Facture& a, const Facture& b) {
    return a.cree_le != b.cree_le ? a.cree_le < b.cree_le : a.id < b.id;
  });
  return f;
}

// Reads through the caller's connection, so inside a commit it sees the same transaction as the
// other reads.
std::vector<Facture> lireFacturesDuDevis(Connexion& cx, const std::string& projetId) {
  std::vector<Facture> res;
  auto st = cx.prepare("SELECT doc FROM factures WHERE projet_id = ?");
  st.bind(1, projetId);
  while (st.step()) res.push_back(json::parse(st.text(0)).get<Facture>());
  return parCreation(std::move(res));
}

Facture lireFacture(Connexion& cx, const std::string& id) {
  auto f = db::lireLigne<Facture>(cx, id);
  if (!f) throw Erreur("Facture introuvable.");
  return *f;
}

Devis lireDevis(Connexion& cx, const std::string& id) {
  auto d = db::lireLigne<Devis>(cx, id);
  if (!d) throw Erreur("Devis introuvable : la facture doit partir d'un devis existant.");
  return *d;
}

// With no settings row yet, the default `Parametres` stand in, so callers never have to test for
// absence.
Parametres lireParametres(Connexion& cx) { return db::lireLigne<Parametres>(cx, 1).value_or(Parametres{}); }

// Replaces the invoice's whole resource, so `f` must be complete: a field left out here would be
// lost, not kept.
ReplaceResource ecriture(const Facture& f) { return {graph::iriFacture(f.id), graph::quadsFacture(f)}; }

// The year depends on the process's time zone: 23:30 UTC on 31 December already falls in the next
// year in Paris. `tm_year` counts from 1900, so 126 means 2026.
int anneeLocale(Horodatage t) {
  const std::time_t s = static_cast<std::time_t>(t / 1000);
  std::tm tm{};
  localtime_r(&s, &tm);
  return tm.tm_year + 1900;
}

// Passes on the numbers of every kind and year; drafts have none and are left out by the query.
// Choosing the ones that count is left to `prochainNumero`.
std::string prochainNumeroStocke(Connexion& cx, TypeFacture type, int annee) {
  std::vector<std::string> numeros;
  auto st = cx.prepare("SELECT numero FROM factures WHERE numero IS NOT NULL");
  while (st.step()) numeros.push_back(st.text(0));
  return prochainNumero(type, annee, numeros);
}

// One commit whose operations `construire` builds from the rows inside the transaction.
template <class F>
void commettre(graph::ServiceGraphe& graphe, F&& construire) {
  graph::graphCommit(graphe, [&](Connexion& cx, graph::MemoireSujets&) -> Operations { return construire(cx); });
}

void exigerBrouillon(const Facture& f) {
  if (f.statut != StatutFacture::brouillon) throw Erreur(kMessageFactureEmise);
}

// The client as the invoice names it: the client record as it stands now (it may have gained a SIRET
// since the quote), else the quote's copy.
std::optional<Client> clientActuel(Connexion& cx, const Devis& d) {
  if (d.client_id)
    if (auto c = db::lireLigne<Client>(cx, *d.client_id)) return c;
  return d.client_snapshot;
}

// What the rules read for a quote: its billed lines, its client as it stands, its invoices.
Contexte contexteDevis(Connexion& cx, const Devis& devis) {
  // The up-to-date client goes into the context's copy of the quote only; the caller's `devis`
  // keeps its own snapshot.
  Contexte c;
  c.devis = devis;
  c.devis.client_snapshot = clientActuel(cx, devis);
  c.base = baseFacturation(devis, lireParametres(cx));
  c.factures = lireFacturesDuDevis(cx, devis.id);
  return c;
}

// Compares position by position and with exact equality, so a reordered line or a one-cent change
// counts as a difference. Designations are not compared: rewording a draft line does not make it
// stale.
bool memesMontants(const Facture& a, const Facture& b) {
  if (a.lignes.size() != b.lignes.size() || a.total_ttc != b.total_ttc || a.net_a_payer != b.net_a_payer) return false;
  for (std::size_t i = 0; i < a.lignes.size(); ++i) {
    const auto &x = a.lignes[i], &y = b.lignes[i];
    if (x.id != y.id || x.tva != y.tva || x.quantite != y.quantite || x.prix_unitaire_ht != y.prix_unitaire_ht ||
        x.montant_ht != y.montant_ht)
      return false;
  }
  return true;
}

// A draft is out of date when the rules, run again on the quote as it stands with the draft's own
// choices (kind, progress, deposit amount, retention, reverse charge), no longer give its lines and
// amounts, or refuse it. The way deposits were deducted is not kept: either way will do.
bool estPerime(const Facture& f, Contexte c) {
  // Issued invoices and credit notes are never stale, so this test says nothing once the status
  // has left `brouillon`. `c` is taken by value because the draft's own choices are written into
  // it next.
  if (f.statut != StatutFacture::brouillon || f.type == TypeFacture::avoir) return false;
  c.autoliquidation = f.autoliquidation;
  c.retenue_garantie_pct = f.retenue_garantie_pct;
  try {
    // The draft's total is passed as a fixed amount and no percentage is given, so a deposit first
    // asked for as a percentage is checked against the sum it produced.
    if (f.type == TypeFacture::acompte) return !memesMontants(f, acompte(c, std::nullopt, f.total_ttc));
    if (f.type == TypeFacture::solde) return !memesMontants(f, solde(c));
    std::map<std::string, double> avancements;
    // Lines without a quote line or a progress figure carry no choice to replay and are skipped;
    // the rules must produce them again.
    for (const auto& l : f.lignes)
      if (l.ligne_devis_id && l.avancement_pct) avancements[*l.ligne_devis_id] = *l.avancement_pct;
    return !memesMontants(f, situation(c, avancements, DeductionAcomptes::prorata)) &&
           !memesMontants(f, situation(c, avancements, DeductionAcomptes::totale));
  } catch (const Erreur&) {
    return true;
  }
}

}  // namespace

// An open quote passed in the request takes the place of the stored one. The checks run before the
// rules are applied, and the id and dates are set last, on the finished invoice.
Facture creerDepuisDevis(graph::ServiceGraphe& graphe, const DemandeFacture& demande, Horodatage quand) {
  Facture f;
  commettre(graphe, [&](Connexion& cx) {
    const Devis devis = demande.devisOuvert ? *demande.devisOuvert : lireDevis(cx, demande.projetId);
    if (demande.type == TypeFacture::avoir) throw Erreur("Un avoir s'établit depuis la facture qu'il corrige.");
    if (devis.statut != StatutDevis::accepte)
      throw Erreur("Le devis doit être accepté pour être facturé" +
                   std::string(devis.statut == StatutDevis::facture ? " : il est déjà soldé." : "."));
    Contexte c = contexteDevis(cx, devis);
    const Parametres parametres = lireParametres(cx);
    if (c.base.empty()) throw Erreur("Le devis n'a aucune ligne chiffrée à facturer.");
    // One draft per quote at a time, credit notes aside.
    for (const auto& e : c.factures)
      if (e.statut == StatutFacture::brouillon && e.type != TypeFacture::avoir)
        throw Erreur("Un brouillon de facture existe déjà pour ce devis : émettez-le ou supprimez-le.");
    bool autoliquidationAvant = false;
    for (const auto& e : c.factures)
      if (estEmise(e) && e.autoliquidation) autoliquidationAvant = true;
    // An explicit choice wins, even an explicit false; otherwise reverse charge carries on if any
    // issued invoice of this quote used it.
    c.autoliquidation = demande.autoliquidation.value_or(autoliquidationAvant);
    if (c.autoliquidation &&
        !(c.devis.client_snapshot && c.devis.client_snapshot->type_client == TypeClient::entreprise))
      throw Erreur("L'autoliquidation ne s'applique qu'à un client entreprise (entrepreneur principal).");
    // Falls back from the request to the settings, then to 0.
    c.retenue_garantie_pct = demande.retenueGarantiePct.value_or(parametres.retenue_garantie_pct_defaut.value_or(0));
    switch (demande.type) {
      case TypeFacture::acompte:
        f = acompte(c, demande.pourcentage, demande.montantTtc);
        break;
      case TypeFacture::situation:
        f = situation(c, demande.avancements, demande.deduction);
        break;
      // Credit notes were refused at the top, so they cannot end up here as a final invoice.
      default:
        f = solde(c);
    }
    f.id = nouvelIdentifiant();
    f.cree_le = f.modifie_le = quand;
    return Operations{ecriture(f)};
  });
  return f;
}

// Only line designations, a credit note's reason and the retention rate can change; other fields
// in `champs` are ignored without an error, as are lines with an unknown id.
Facture modifierBrouillon(graph::ServiceGraphe& graphe, const json& champs, Horodatage quand) {
  if (!champs.is_object() || !champs.contains("id") || !champs["id"].is_string())
    throw Erreur("La facture à modifier doit être un objet avec son id.");
  Facture f;
  commettre(graphe, [&](Connexion& cx) {
    f = lireFacture(cx, champs["id"].get<std::string>());
    exigerBrouillon(f);
    if (auto it = champs.find("lignes"); it != champs.end() && it->is_array())
      for (const auto& l : *it)
        if (l.is_object() && l.contains("id") && l.contains("designation") && l["designation"].is_string())
          for (auto& mienne : f.lignes)
            if (mienne.id == l["id"]) mienne.designation = l["designation"].get<std::string>();
    if (auto it = champs.find("motif"); it != champs.end() && it->is_string() && f.type == TypeFacture::avoir)
      f.motif = it->get<std::string>();
    if (auto it = champs.find("retenue_garantie_pct"); it != champs.end() && it->is_number() &&
                                                        (f.type == TypeFacture::situation || f.type == TypeFacture::solde)) {
      const double p = it->get<double>();
      // Written as a negated range so that NaN, which fails every comparison, is refused too.
      if (!(p >= 0 && p <= kRetenueMaxPct)) throw Erreur("La retenue de garantie doit être comprise entre 0 et 5 %.");
      f.retenue_garantie_pct = p;
      // The amounts held back depend on the rate just changed and must be recomputed before the
      // invoice is written.
      calculerRetenue(f);
    }
    f.modifie_le = quand;
    return Operations{ecriture(f)};
  });
  return f;
}

// Turns a draft into a numbered invoice and writes all the consequences in the same commit.
// `devisOuvert` serves only for the staleness check; the quote updated at the end is the stored
// one.
Facture emettre(graph::ServiceGraphe& graphe, const std::string& id, Horodatage quand,
                const std::optional<Devis>& devisOuvert) {
  Facture f;
  commettre(graphe, [&](Connexion& cx) {
    f = lireFacture(cx, id);
    exigerBrouillon(f);
    const Parametres parametres = lireParametres(cx);
    Devis devis = lireDevis(cx, f.projet_id);
    // Must come before the status changes, because `estPerime` returns false for anything but a
    // draft.
    if (estPerime(f, contexteDevis(cx, devisOuvert ? *devisOuvert : devis))) throw Erreur(kMessageBrouillonPerime);
    f.entreprise_snapshot = entrepriseFacture(parametres);
    // A credit note keeps the client snapshot it already has; other kinds take the client as it
    // stands at issue.
    if (f.type != TypeFacture::avoir) f.client_snapshot = clientActuel(cx, devis);
    exigerClientFacturable(f.client_snapshot);
    f.statut = StatutFacture::emise;
    f.date_emission = quand;
    // 30 days make 2,592,000,000 ms, more than a 32-bit int can hold, so the product relies on the
    // `Horodatage` type of `kJourMs`. Days are a flat 24 hours, so a clock change shifts the local
    // hour.
    f.date_echeance = quand + delaiPaiementJours(parametres) * kJourMs;
    // Computed in the transaction that stores it; a number picked earlier could already be taken
    // by the time of writing.
    f.numero = prochainNumeroStocke(cx, f.type, anneeLocale(quand));
    f.modifie_le = quand;
    // Resources, not operations, until the end: GCC 12 warns wrongly on moving the operation variant.
    std::vector<ReplaceResource> ecritures{ecriture(f)};

    auto factures = lireFacturesDuDevis(cx, f.projet_id);
    // The rows still hold this invoice as a draft, since nothing is written yet. Without the swap,
    // the credit and billing totals below would be worked out from its old state.
    for (auto& e : factures)
      if (e.id == f.id) e = f;
    if (f.type == TypeFacture::avoir && f.facture_corrigee_id) {
      Facture corrigee = lireFacture(cx, *f.facture_corrigee_id);
      const StatutFacture avant = corrigee.statut;
      // For an invoice of 1,200, credits of 1,200 cancel it. With 700 paid and 500 credited it is
      // not cancelled, and the next branch looks at what is left to pay.
      if (totalCredite(corrigee, factures) >= corrigee.total_ttc)
        corrigee.statut = StatutFacture::annulee_par_avoir;
      // Partly paid, partly credited: nothing left to pay means paid.
      else if (!corrigee.paiements.empty() && etatPaiement(corrigee, factures).reste_a_payer <= 0)
        corrigee.statut = StatutFacture::payee;
      if (corrigee.statut != avant) ecritures.push_back(ecriture(corrigee));
    }
    // A final invoice closes the quote. A credit note on a quote already invoiced only refreshes
    // the billed total and leaves its status and invoicing date alone.
    if (f.type == TypeFacture::solde || (f.type == TypeFacture::avoir && devis.statut == StatutDevis::facture)) {
      if (f.type == TypeFacture::solde) {
        devis.statut = StatutDevis::facture;
        devis.date_facturation = quand;
      }
      devis.prix_facture_ht = prixFactureHt(factures);
      devis.modifie_le = quand;
      ecritures.push_back(ReplaceResource{graph::iriDevis(devis.id), graph::quadsDevis(devis)});
    }
    return Operations(std::make_move_iterator(ecritures.begin()), std::make_move_iterator(ecritures.end()));
  });
  return f;
}

// Creates a draft only: the corrected invoice keeps its status until `emettre` runs on the credit
// note.
Facture creerAvoir(graph::ServiceGraphe& graphe, const std::string& factureId, const std::string& motif,
                   const std::optional<std::vector<LigneAvoir>>& lignes, Horodatage quand) {
  Facture f;
  commettre(graphe, [&](Connexion& cx) {
    const Facture corrigee = lireFacture(cx, factureId);
    f = avoir(corrigee, lireFacturesDuDevis(cx, corrigee.projet_id), motif, lignes);
    f.id = nouvelIdentifiant();
    f.cree_le = f.modifie_le = quand;
    return Operations{ecriture(f)};
  });
  return f;
}

Facture enregistrerPaiement(graph::ServiceGraphe& graphe, const std::string& id, Horodatage date, double montant) {
  Facture f;
  commettre(graphe, [&](Connexion& cx) {
    f = lireFacture(cx, id);
    if (!estEmise(f) || f.type == TypeFacture::avoir)
      throw Erreur("Un paiement s'enregistre sur une facture émise.");
    if (!(montant > 0)) throw Erreur("Le montant du paiement doit être positif.");
    if (!(date > 0)) throw Erreur("Indiquez la date du paiement.");
    const auto factures = lireFacturesDuDevis(cx, f.projet_id);
    const double reste = etatPaiement(f, factures).reste_a_payer;
    if (f.statut == StatutFacture::annulee_par_avoir)
      throw Erreur("Cette facture est annulée par avoir : il ne reste rien à payer.");
    if (reste <= 0) throw Erreur("Cette facture est déjà réglée : il ne reste rien à payer.");
    const double paiement = pricing::arrondirCentimes(montant);
    // The margin is below one cent, so it absorbs floating-point error without letting an
    // overpayment through: with 100.00 left, 100.00 passes and 100.01 is refused.
    if (paiement > reste + 0.001)
      throw Erreur("Le paiement (" + euros(paiement) + ") dépasse le reste à payer de la facture (" +
                   euros(reste) + ").");
    f.paiements.push_back({date, paiement});
    // Asked again after the payment is added to `f`: 500 paid on 500 due leaves 0 and marks the
    // invoice paid, while 200 leaves 300 and the status as it was.
    if (etatPaiement(f, factures).reste_a_payer <= 0) f.statut = StatutFacture::payee;
    return Operations{ecriture(f)};
  });
  return f;
}

void supprimerBrouillon(graph::ServiceGraphe& graphe, const std::string& id) {
  commettre(graphe, [&](Connexion& cx) {
    // Reading first makes an unknown id an error, and an issued invoice is refused before any
    // deletion is returned.
    exigerBrouillon(lireFacture(cx, id));
    return Operations{graph::DeleteSubject{graph::iriFacture(id)}};
  });
}

std::vector<AvancementLigne> avancementsDuDevis(db::Database& db, const std::string& projetId,
                                                const std::optional<Devis>& devisOuvert) {
  return db.lire([&](Connexion& cx) {
    Contexte c;
    c.devis = devisOuvert ? *devisOuvert : lireDevis(cx, projetId);
    c.base = baseFacturation(c.devis, lireParametres(cx));
    // Built by hand rather than by `contexteDevis`, so the quote keeps its own client snapshot
    // here.
    c.factures = lireFacturesDuDevis(cx, projetId);
    return avancementsDevis(c);
  });
}

std::vector<std::string> brouillonsPerimes(db::Database& db, const std::string& projetId,
                                          const std::optional<Devis>& devisOuvert) {
  return db.lire([&](Connexion& cx) {
    std::vector<std::string> ids;
    const auto devis = devisOuvert ? devisOuvert : db::lireLigne<Devis>(cx, projetId);
    // An unknown quote gives an empty list here, where `avancementsDuDevis` throws.
    if (!devis) return ids;
    const Contexte c = contexteDevis(cx, *devis);
    for (const auto& f : c.factures)
      if (estPerime(f, c)) ids.push_back(f.id);
    return ids;
  });
}

std::optional<Facture> obtenirFacture(db::Database& db, const std::string& id) {
  return db.lire([&](Connexion& cx) { return db::lireLigne<Facture>(cx, id); });
}

// Without a quote id, lists the invoices of all quotes; both paths return them in creation order.
std::vector<Facture> listerFactures(db::Database& db, const std::optional<std::string>& projetId) {
  return db.lire([&](Connexion& cx) {
    if (projetId) return lireFacturesDuDevis(cx, *projetId);
    std::vector<Facture> res;
    for (auto st = cx.prepare("SELECT doc FROM factures"); st.step();)
      res.push_back(json::parse(st.text(0)).get<Facture>());
    return parCreation(std::move(res));
  });
}

}  // namespace merovak::invoices
