// Invoices from accepted quotes: drafts, issue, credit notes, payments, and the Factur-X PDF.
#include <algorithm>

#include "app/core/arguments.hpp"
#include "app/core/erreurs.hpp"
#include "app/core/horloge.hpp"
#include "app/invoices/depot.hpp"
#include "app/invoices/pdf_facture.hpp"
#include "app/repo/depots.hpp"
#include "app/sessions/operations.hpp"
#include "host/application.hpp"
#include "host/routes/routes.hpp"

namespace merovak::host {

using nlohmann::json;

namespace {

// `avancements`: {ligneId: cumulative %}.
std::map<std::string, double> avancementsDemandes(const Arguments& a) {
  std::map<std::string, double> res;
  // An absent argument gives an empty map, the same as an empty object, so the draft request can't
  // tell the two apart.
  if (!a.present("avancements")) return res;
  const auto& j = a.brut("avancements");
  if (!j.is_object()) throw Erreur("Argument « avancements » invalide : un objet {ligneId: pourcentage} est attendu.");
  // Only the type of each value is checked here: neither the range of the percentage nor whether
  // the id belongs to a line of the quote.
  for (const auto& [id, v] : j.items()) {
    if (!v.is_number()) throw Erreur("Argument « avancements » invalide : le pourcentage de « " + id + " » doit être un nombre.");
    res[id] = v.get<double>();
  }
  return res;
}

// Keeps "no list sent" (nullopt) apart from "an empty list sent" (an engaged, empty vector), and
// passes that difference on to `creerAvoir`.
std::optional<std::vector<invoices::LigneAvoir>> lignesAvoirDemandees(const Arguments& a) {
  if (!a.present("lignes")) return std::nullopt;
  const auto& j = a.brut("lignes");
  if (!j.is_array()) throw Erreur("Argument « lignes » invalide : une liste est attendue.");
  std::vector<invoices::LigneAvoir> res;
  for (const auto& l : j) {
    // The order of the tests matters: `l` is const, and `[]` on a const JSON object needs the key
    // to exist, so `contains` must come before each lookup.
    if (!l.is_object() || !l.contains("ligneId") || !l["ligneId"].is_string() || !l.contains("montantHt") ||
        !l["montantHt"].is_number())
      throw Erreur("Argument « lignes » invalide : chaque ligne porte « ligneId » et « montantHt ».");
    res.push_back({l["ligneId"].get<std::string>(), l["montantHt"].get<double>()});
  }
  return res;
}

// A missing argument means `prorata`; an unknown word raises instead of quietly falling back to
// it.
invoices::DeductionAcomptes deductionDemandee(const Arguments& a) {
  const auto d = a.ou<std::string>("deductionAcomptes", "prorata");
  if (d == "prorata") return invoices::DeductionAcomptes::prorata;
  if (d == "totale") return invoices::DeductionAcomptes::totale;
  throw Erreur("Argument « deductionAcomptes » invalide : « prorata » ou « totale » est attendu.");
}

// An open editor learns the invoiced state the issue gave the quote, so that its next save keeps it.
void suivreDevisOuvert(Application& app, const std::string& projetId) {
  // Reads the quote back from the store, so this must run after the issue has been written. A
  // quote that is gone or not in the `facture` state leaves the session untouched.
  const auto d = repo::obtenir<Devis>(app.base(), projetId);
  if (!d || d->statut != StatutDevis::facture) return;
  const json j = *d;
  std::vector<sessions::Operation> ops;
  // The values come from the quote's JSON form, so these names must match its serialised keys; a
  // key absent there is sent as null.
  for (const char* champ : {"statut", "date_facturation", "prix_facture_ht"})
    ops.push_back(sessions::ChampDevis{champ, j.value(champ, json())});
  // The result is ignored on purpose: with no editor open, the store already holds the state.
  app.sessions().appliquerSiOuverte(app.base(), projetId, ops);
}

// An invoice as answered: the record with what was paid and what remains (credit notes deducted).
json reponse(const Facture& f, const std::vector<Facture>& factures) {
  // Needs the sibling invoices as well as `f`, because a credit note is a record of its own and
  // what remains to pay can't be worked out from `f` alone.
  json j = f;
  const auto e = invoices::etatPaiement(f, factures);
  j["montant_paye"] = e.montant_paye;
  j["reste_a_payer"] = e.reste_a_payer;
  // The key is left out when there is no state to report, so a reader must expect it to be
  // missing.
  if (!e.etat.empty()) j["etat_paiement"] = e.etat;
  // The actions the page offers, by the rules the commands check.
  j["payable"] = e.payable;
  j["creditable"] = invoices::creditable(f);
  return j;
}

// Loads the invoices of the same project for a single answer. Handlers that answer many invoices
// call the other overload with one list, which avoids a query per row.
json reponse(Application& app, const Facture& f) { return reponse(f, invoices::listerFactures(app.base(), f.projet_id)); }

}  // namespace

// The handlers keep `app` by reference, so it must outlive their registration.
void enregistrerRoutesFactures(Application& app) {
  Pont& pont = app.pont();

  pont.enregistrer("factures/creerDepuisDevis", [&app](const json& args) -> Reponse {
    const Arguments a(args);
    invoices::DemandeFacture d;
    d.projetId = a.requis<std::string>("projetId");
    d.type = a.requis<TypeFacture>("type");
    d.pourcentage = a.optionnel<double>("pourcentage");
    d.montantTtc = a.optionnel<double>("montantTtc");
    d.avancements = avancementsDemandes(a);
    d.retenueGarantiePct = a.optionnel<double>("retenueGarantiePct");
    d.autoliquidation = a.optionnel<bool>("autoliquidation");
    d.deduction = deductionDemandee(a);
    // The open editor may hold edits that were not saved yet, so its version of the quote, if
    // there is one, goes along with the request.
    d.devisOuvert = app.sessions().devisOuvert(d.projetId);
    // Answers the bare record, without the payment fields that `reponse` adds.
    return json(invoices::creerDepuisDevis(app.graphe(), d, maintenant()));
  });
  pont.enregistrer("factures/modifier", [&app](const json& args) -> Reponse {
    return json(invoices::modifierBrouillon(app.graphe(), Arguments(args).brut("facture"), maintenant()));
  });
  pont.enregistrer("factures/emettre", [&app](const json& args) -> Reponse {
    const auto id = Arguments(args).requis<std::string>("id");
    // Read beforehand only to learn which project's open quote to pass. An unknown id raises
    // nothing here: `emettre` is still called, with no open quote.
    const auto brouillon = invoices::obtenirFacture(app.base(), id);
    const auto f = invoices::emettre(app.graphe(), id, maintenant(),
                                     brouillon ? app.sessions().devisOuvert(brouillon->projet_id) : std::nullopt);
    // Must follow `emettre`, whose stored effect on the quote it copies into the session.
    suivreDevisOuvert(app, f.projet_id);
    return reponse(app, f);
  });
  pont.enregistrer("factures/get", [&app](const json& args) -> Reponse {
    const auto f = invoices::obtenirFacture(app.base(), Arguments(args).requis<std::string>("id"));
    if (!f) throw Erreur("Facture introuvable.");
    return reponse(app, *f);
  });
  pont.enregistrer("factures/list", [&app](const json& args) -> Reponse {
    const auto projetId = Arguments(args).optionnel<std::string>("projetId");
    const auto factures = invoices::listerFactures(app.base(), projetId);
    std::vector<std::string> perimes;
    // Stale drafts are judged against one quote, so they are looked up only when the list is
    // limited to a project; otherwise no row carries `perime`.
    if (projetId) perimes = invoices::brouillonsPerimes(app.base(), *projetId, app.sessions().devisOuvert(*projetId));
    json res = json::array();
    for (const auto& f : factures) {
      json j = reponse(f, factures);
      // `perime` is added only when true; its absence means the draft was not found stale or was
      // not checked.
      if (std::find(perimes.begin(), perimes.end(), f.id) != perimes.end()) j["perime"] = true;
      res.push_back(std::move(j));
    }
    return res;
  });
  pont.enregistrer("factures/avancements", [&app](const json& args) -> Reponse {
    const auto projetId = Arguments(args).requis<std::string>("projetId");
    json res = json::array();
    // Uses the quote as open in the editor when there is one, as the creation of a draft does, so
    // both start from the same lines.
    for (const auto& l : invoices::avancementsDuDevis(app.base(), projetId, app.sessions().devisOuvert(projetId)))
      res.push_back({{"ligneId", l.ligne_devis_id}, {"designation", l.designation}, {"montant_ht", l.montant_ht},
                     {"precedent_pct", l.precedent_pct}});
    return res;
  });
  pont.enregistrer("factures/tableau", [&app](const json& args) -> Reponse {
    const Arguments a(args);
    invoices::FiltresFactures filtres;
    filtres.statut = a.optionnel<StatutFacture>("statut");
    filtres.enRetard = a.ou<bool>("enRetard", false);
    // The full list is loaded and the filters are applied by `tableauFactures`. `toutes` is needed
    // again below: a credit note that a filter drops must still lower what remains on the invoice
    // it corrects.
    const auto toutes = invoices::listerFactures(app.base());
    const auto t = invoices::tableauFactures(toutes, maintenant(), filtres);
    json factures = json::array();
    for (std::size_t i = 0; i < t.factures.size(); ++i) {
      json f = reponse(t.factures[i], toutes);
      // `en_retard` runs parallel to `factures`: entry i of one describes entry i of the other, so
      // neither may be sorted or trimmed alone.
      f["en_retard"] = t.en_retard[i];
      factures.push_back(std::move(f));
    }
    return json{{"factures", factures}, {"total_facture_ttc", t.total_facture_ttc},
                {"reste_a_encaisser", t.reste_a_encaisser}};
  });
  pont.enregistrer("factures/creerAvoir", [&app](const json& args) -> Reponse {
    const Arguments a(args);
    return reponse(app, invoices::creerAvoir(app.graphe(), a.requis<std::string>("factureId"),
                                             a.requis<std::string>("motif"), lignesAvoirDemandees(a), maintenant()));
  });
  pont.enregistrer("factures/enregistrerPaiement", [&app](const json& args) -> Reponse {
    const Arguments a(args);
    return reponse(app, invoices::enregistrerPaiement(app.graphe(), a.requis<std::string>("id"),
                                                      a.requis<std::int64_t>("date"), a.requis<double>("montant")));
  });
  pont.enregistrer("factures/supprimerBrouillon", [&app](const json& args) -> Reponse {
    invoices::supprimerBrouillon(app.graphe(), Arguments(args).requis<std::string>("id"));
    return nullptr;
  });

  pont.enregistrer("documents/facturePdf", [&app](const json& args) -> Reponse {
    const auto id = Arguments(args).requis<std::string>("id");
    const auto f = invoices::obtenirFacture(app.base(), id);
    if (!f) throw Erreur("Facture introuvable.");
    // The number is what tells an issued invoice from a draft. It also names the file below, where
    // it is dereferenced without another test.
    if (!f->numero) throw Erreur("Une facture brouillon n'a pas de PDF : émettez-la d'abord.");
    // Stays empty when the invoice corrects nothing or the corrected one can't be found; the PDF
    // is generated in both cases.
    std::optional<Facture> corrigee;
    if (f->facture_corrigee_id) corrigee = invoices::obtenirFacture(app.base(), *f->facture_corrigee_id);
    return FichierReponse{invoices::genererPdfFacture(*f, corrigee), "application/pdf", *f->numero + ".pdf"};
  });
}

}  // namespace merovak::host
