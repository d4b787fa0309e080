/*
 * Turns a quote and the company settings into the plain values its PDF prints. `modelePdfDevis`
 * drives the work: it fills the letterhead, dates and client, has `lignesChiffrees` build the
 * lines and their lots, takes the totals from the pricing code, then has `reporterArrondi`
 * reconcile the line totals with them. That last step needs both the lines and the total before
 * discount, so it must follow both. Lots refer to lines by index, so the lines must not be
 * reordered or removed once the lots exist.
 */
#include "app/documents/modele_devis.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "app/core/texte.hpp"
#include "app/pricing/arbre.hpp"
#include "app/pricing/arrondi.hpp"
#include "app/pricing/chaine.hpp"
#include "app/pricing/lignes.hpp"
#include "app/pricing/totaux.hpp"

namespace merovak::documents {

using pricing::arrondirCentimes;

namespace {

std::vector<std::string> lignesAdresse(const Parametres& p) {
  std::vector<std::string> lignes;
  for (const std::string* texte : {&p.adresse, &p.telephone, &p.email})
    if (!texte->empty()) lignes.push_back(*texte);

  std::string identifiants;
  // Appends one identifier to the shared line, with " · " before it unless it is the first. A
  // missing or empty value leaves no stray separator or label behind.
  auto ajouter = [&](const std::optional<std::string>& valeur, const std::string& prefixe) {
    if (!valeur || valeur->empty()) return;
    if (!identifiants.empty()) identifiants += " · ";
    // "RCS Lyon" typed in the RCS field is not "RCS RCS Lyon".
    const std::string mot = rogner(prefixe);
    // The label counts as already typed only when it starts the value, whatever its case, and no
    // letter or digit follows it: "ape 4321A" is kept as it is, while "APEX" still gets "APE " in
    // front. An empty prefix gives an empty `mot`, which would match anything, hence the first
    // test.
    const bool dejaNomme = !mot.empty() && valeur->size() >= mot.size() &&
                           std::equal(mot.begin(), mot.end(), valeur->begin(), [](char a, char b) {
                             return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
                           }) &&
                           (valeur->size() == mot.size() || !std::isalnum(static_cast<unsigned char>((*valeur)[mot.size()])));
    identifiants += (dejaNomme ? "" : prefixe) + *valeur;
  };
  ajouter(p.forme_juridique, "");
  ajouter(p.capital_social, "Capital ");
  ajouter(std::optional<std::string>(p.siret), "SIRET ");
  ajouter(p.numero_rcs, "RCS ");
  ajouter(p.code_ape, "APE ");
  ajouter(p.tva_intracom, "TVA ");
  if (!identifiants.empty()) lignes.push_back(identifiants);

  if (p.assurance_decennale && !p.assurance_decennale->empty())
    lignes.push_back("Assurance décennale : " + *p.assurance_decennale);
  return lignes;
}

// The top lot of line i: its farthest `section` ancestor (itself included), if any.
std::optional<std::size_t> lotDe(const pricing::ArbreLignes& arbre, const std::vector<LigneDevis>& lignes,
                                 std::size_t i) {
  std::optional<std::size_t> lot;
  // Climbs from the line to its root and overwrites `lot` at each section met, so the last one
  // written is the outermost. A line under a section nested in another section is therefore filed
  // under the outer one.
  for (std::optional<std::size_t> k = i; k; k = arbre.parent(*k))
    if (lignes[*k].type_ligne == TypeLigne::section) lot = k;
  return lot;
}

void lignesChiffrees(ModelePdfDevis& m, const Devis& devis, const Parametres& parametres) {
  const pricing::ArbreLignes arbre(devis.lignes);
  std::vector<std::size_t> retenues;
  for (std::size_t i = 0; i < devis.lignes.size(); ++i)
    if (arbre.estChiffree(i)) retenues.push_back(i);
  // Indices are sorted rather than lines, because `arbre` is addressed by positions in
  // `devis.lignes`. The sort is stable so that lines with the same `ordre` keep their stored
  // order.
  std::stable_sort(retenues.begin(), retenues.end(),
                   [&](std::size_t a, std::size_t b) { return devis.lignes[a].ordre < devis.lignes[b].ordre; });

  m.lignes.reserve(retenues.size());
  std::optional<std::size_t> lotCourant;
  for (const std::size_t i : retenues) {
    const LigneDevis& l = devis.lignes[i];
    const double pu = prixUnitaireClient(l, devis, parametres);
    // A measured 20.0414 m² prints as 20.04 m², and its total is that quantity's.
    const double quantite = l.quantite_pilotee_par_plan.value_or(false) ? arrondirCentimes(l.quantite) : l.quantite;
    const auto lot = lotDe(arbre, devis.lignes, i);
    // A lot opens whenever the lot changes from one printed line to the next. Since each entry
    // covers one unbroken range, a lot interrupted by lines of another lot, or of none, gets a
    // second entry when it comes back.
    if (lot && lot != lotCourant) {
      const std::string& titre = devis.lignes[*lot].designation;
      m.lots.push_back({titre.empty() ? "—" : titre, m.lignes.size(), m.lignes.size(), 0});
    }
    lotCourant = lot;
    m.lignes.push_back({l.designation.empty() ? "—" : l.designation, quantite, l.unite.empty() ? "u" : l.unite, pu,
                        arrondirCentimes(pu * quantite)});
    // `fin` is moved past the line just added. As a lot is opened only for a line that follows at
    // once, no lot is ever empty, which `reporterArrondi` relies on when it takes `fin - 1`.
    if (lot) m.lots.back().fin = m.lignes.size();
  }
}

double sommeTotaux(const std::vector<LignePdfDevis>& lignes, std::size_t debut, std::size_t fin) {
  double somme = 0;
  for (std::size_t k = debut; k < fin; ++k) somme += lignes[k].totalHt;
  return arrondirCentimes(somme);
}

// The lines' printed totals made to add up to the total before discount.
void reporterArrondi(ModelePdfDevis& m) {
  if (m.lignes.empty()) return;
  // The gap is rounded again because subtracting two amounts in floating point can leave a tiny
  // residue, which would defeat the `ecart == 0` test below.
  const double ecart = arrondirCentimes(m.totaux.totalHtAvantRemise - sommeTotaux(m.lignes, 0, m.lignes.size()));
  std::size_t cible = m.lignes.size() - 1;
  if (!m.lots.empty()) {
    // Starts on the first lot, whose subtotal is computed in the first turn of the loop before
    // anything is compared with it. The strict comparison keeps the earlier lot when two are
    // equal.
    const LotPdfDevis* plusGrand = &m.lots.front();
    for (auto& lot : m.lots) {
      lot.sousTotalHt = sommeTotaux(m.lignes, lot.debut, lot.fin);
      if (lot.sousTotalHt > plusGrand->sousTotalHt) plusGrand = &lot;
    }
    cible = plusGrand->fin - 1;
  }
  // Only what the lines' own roundings can leave (a cent per unit and per line): lines priced with
  // markups of their own are not the quote's total, and one line must not absorb them.
  double tolerance = 0;
  // A line of 10 units allows 0.01 × 10 + 0.01 = 0.11. The 1e-9 in the next test keeps a gap equal
  // to the limit from being refused through floating-point error. Beyond the limit the line totals
  // stay as computed.
  for (const auto& l : m.lignes) tolerance += 0.01 * std::abs(l.quantite) + 0.01;
  if (ecart == 0 || std::abs(ecart) > tolerance + 1e-9) return;
  m.lignes[cible].totalHt = arrondirCentimes(m.lignes[cible].totalHt + ecart);
  // The corrected line belongs to a lot when there are lots, so the subtotals are summed again to
  // stay equal to the lines printed under them.
  for (auto& lot : m.lots) lot.sousTotalHt = sommeTotaux(m.lignes, lot.debut, lot.fin);
}

}  // namespace

double prixUnitaireClient(const LigneDevis& ligne, const Devis& devis, const Parametres& parametres) {
  return pricing::prixVenteUnitaire(ligne, devis, parametres);
}

std::string dateCourteFr(Horodatage t) {
  // Milliseconds to seconds, rounded down. Integer division rounds towards zero, so -1 ms would
  // give second 0; the correction gives -1, the second that really contains it. This matters for
  // the date just before midnight.
  const std::time_t secondes = static_cast<std::time_t>(t / 1000 - (t % 1000 < 0 ? 1 : 0));
  std::tm tm{};
  localtime_r(&secondes, &tm);
  char texte[40];
  std::snprintf(texte, sizeof texte, "%02d/%02d/%04d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900);
  return texte;
}

ModelePdfDevis modelePdfDevis(const Devis& devis, const Parametres& parametres) {
  ModelePdfDevis m;
  m.entreprise.nom = parametres.nom_entreprise.empty() ? "Votre entreprise" : parametres.nom_entreprise;
  m.entreprise.lignesAdresse = lignesAdresse(parametres);

  m.meta.numero = devis.numero;
  m.meta.dateFr = dateCourteFr(devis.cree_le);
  m.meta.validiteJours = devis.validite_jours;

  if (devis.client_snapshot) {
    m.client.nom = devis.client_snapshot->nom;
    m.client.adresse = devis.client_snapshot->adresse.value_or("");
  } else {
    m.client.nom = "—";
  }
  m.chantier = devis.nom_chantier;
  lignesChiffrees(m, devis, parametres);

  // The total before discount has to be in the model before `reporterArrondi` runs, since that is
  // the figure the lines are adjusted to.
  const auto totaux = pricing::totauxDevis(devis, {}, parametres);
  m.totaux.totalHtAvantRemise = totaux.total_pv_ht;
  reporterArrondi(m);
  m.totaux.remisePct = devis.remise_globale_pct;
  // Taken as the difference between the two totals instead of applying the percentage again, so
  // that the printed discount and the net total add up to the amount before discount.
  m.totaux.remiseMontant =
      devis.remise_globale_pct > 0 ? arrondirCentimes(totaux.total_pv_ht - totaux.total_vente_ht) : 0;
  m.totaux.totalHt = totaux.total_vente_ht;
  m.totaux.tvaPct = pricing::tauxTvaDevis(devis, parametres);
  m.totaux.tvaMontant = totaux.total_vente_tva;
  m.totaux.totalTtc = totaux.total_vente_ttc;

  m.conditionsPaiement = parametres.conditions_paiement.value_or("");
  m.iban = parametres.iban.value_or("");
  // The header states a validity in days; the footer must not say another one.
  m.mentionsLegales.push_back(std::string(devis.validite_jours > 0 ? "" : "Devis valable jusqu’à signature. ") +
                              "Toute commande implique l’acceptation des conditions de paiement.");
  if (const std::string propres = rogner(parametres.mentions_legales_pdf.value_or("")); !propres.empty())
    m.mentionsLegales.push_back(propres);
  m.mentionsLegales.push_back(
      "Document généré à titre d’offre commerciale. L’émetteur reste responsable du chiffrage.");
  m.zoneSignature = true;
  return m;
}

}  // namespace merovak::documents
