/*
 * Draws an issued invoice as a PDF and joins its Factur-X XML to it. `genererPdfFacture` builds
 * the XML first, then runs the blocks from header to mentions; each takes the height `y` where it
 * may start and returns where the next one may. Font and text colour are state of the shared
 * `DocumentPdf`, so blocks set what they need and put the text back to black after using another
 * colour. Figures are printed as stored in the invoice, so page and XML show the same amounts.
 */
#include "app/invoices/pdf_facture.hpp"

#include <algorithm>

#include "app/core/erreurs.hpp"
#include "app/core/formats.hpp"
#include "app/documents/modele_devis.hpp"
#include "app/documents/pdf.hpp"
#include "app/invoices/facturx_xml.hpp"
#include "app/invoices/pdfa.hpp"
#include "app/invoices/regles.hpp"

namespace merovak::invoices {

namespace {

using documents::Alignement;
using documents::Couleur;
using documents::DocumentPdf;

constexpr double W = DocumentPdf::kLargeur;
constexpr double H = DocumentPdf::kHauteur;
const Couleur kBleu{29, 114, 232};

// For quantities and percentages; amounts of money go through `formaterMontant` instead.
std::string virgule(double n) {
  std::string t = formaterNombreSimple(n);
  std::replace(t.begin(), t.end(), '.', ',');
  return t;
}

// Used both on the page and as the title in the file's metadata. A `situation` without a number is
// shown as the first.
std::string titre(const Facture& f) {
  switch (f.type) {
    case TypeFacture::acompte:
      return "FACTURE D'ACOMPTE";
    case TypeFacture::situation:
      return "SITUATION DE TRAVAUX N° " + std::to_string(f.numero_situation.value_or(1));
    case TypeFacture::solde:
      return "FACTURE DE SOLDE";
    case TypeFacture::avoir:
      return "AVOIR";
  }
  return "FACTURE";
}

// Keeps a block of height `h` whole: if it would run into the bottom margin of 18, a new page is
// opened and the block starts at 20. Callers must draw at the returned value, not at the `y` they
// passed.
double placer(DocumentPdf& pdf, double y, double h) {
  if (y + h <= H - 18) return y;
  pdf.nouvellePage();
  return 20;
}

// Returns the height of the line after the last one drawn, or `y` unchanged when there are no
// lines. It never changes page, so a caller near the bottom calls `placer` first.
double paragraphe(DocumentPdf& pdf, const std::string& texte, double x, double y, double largeur, double pas = 4) {
  for (const auto& l : pdf.decouper(texte, largeur)) {
    pdf.texte(l, x, y);
    y += pas;
  }
  return y;
}

// Company on the left, title and dates on the right, drawn independently from the top. It
// dereferences the number, issue date and company, which hold because `xmlFacturX` has already
// refused a draft.
double enTete(DocumentPdf& pdf, const Facture& f) {
  const auto& e = *f.entreprise_snapshot;
  pdf.police(true, 14);
  pdf.texte(e.nom, 15, 18);
  pdf.police(false, 8);
  pdf.couleurTexte(Couleur::gris(80));
  double y = paragraphe(pdf, e.adresse, 15, 23, W / 2 - 20, 3.5);
  std::string identite = "SIRET " + e.siret;
  if (e.forme_juridique) identite += " · " + *e.forme_juridique;
  if (e.capital_social) identite += " au capital de " + *e.capital_social;
  if (e.numero_rcs) identite += " · RCS " + *e.numero_rcs;
  if (e.tva_intracom) identite += " · TVA " + *e.tva_intracom;
  y = paragraphe(pdf, identite, 15, y, W / 2 - 20, 3.5);
  pdf.couleurTexte(Couleur::gris(0));
  pdf.police(true, 15);
  pdf.texte(titre(f), W - 15, 18, Alignement::Droite);
  pdf.police(false, 10);
  pdf.texte("N° " + *f.numero, W - 15, 24, Alignement::Droite);
  pdf.texte("Date d'émission : " + documents::dateCourteFr(*f.date_emission), W - 15, 28, Alignement::Droite);
  if (f.date_echeance)
    pdf.texte("Échéance : " + documents::dateCourteFr(*f.date_echeance), W - 15, 32, Alignement::Droite);
  // The right column ends at 32 with the due date, so 36 is the least height clear of it; a long
  // company address pushes further down. The next block therefore starts at 42 or lower on the
  // page.
  return std::max(y, 36.0) + 6;
}

double parties(DocumentPdf& pdf, const Facture& f, const std::optional<Facture>& corrigee, double y) {
  const Client c = f.client_snapshot.value_or(Client{});
  pdf.police(true, 10);
  pdf.texte("CLIENT", 15, y);
  pdf.texte("CHANTIER", W / 2 + 5, y);
  pdf.police(false, 9);
  double yc = y + 5;
  pdf.texte(c.nom, 15, yc);
  // `paragraphe` returns the line after the text; taking 4 off brings `yc` back to the last line
  // drawn, as it is when there is no address. From `yc` 47, a two-line address sits at 51 and 55,
  // 59 is returned, `yc` becomes 55 and the SIRET goes at 59.
  if (c.adresse) yc = paragraphe(pdf, *c.adresse, 15, yc + 4, W / 2 - 25) - 4;
  if (c.siret) pdf.texte("SIRET " + *c.siret, 15, yc += 4);
  double ys = paragraphe(pdf, f.nom_chantier.value_or("—"), W / 2 + 5, y + 5, W / 2 - 25);
  // The comma operator puts both actions under the `if`: `ys` moves down only when the quote
  // number was drawn.
  if (f.numero_devis) pdf.texte("Devis " + *f.numero_devis, W / 2 + 5, ys), ys += 4;
  // `yc` is the last line used on the left while `ys` is already the next free one on the right,
  // hence the 4 added to one side only.
  y = std::max(yc + 4, ys) + 2;
  if (f.type == TypeFacture::avoir) {
    pdf.police(false, 9);
    std::string t = "Avoir sur la facture " + (corrigee && corrigee->numero ? *corrigee->numero : std::string("—"));
    if (corrigee && corrigee->date_emission) t += " du " + documents::dateCourteFr(*corrigee->date_emission);
    if (f.motif) t += ". Motif : " + *f.motif;
    y = paragraphe(pdf, t, 15, y + 2, W - 30) + 2;
  }
  return y;
}

double lignes(DocumentPdf& pdf, const Facture& f, double y) {
  documents::Tableau t;
  const bool avancement = f.type == TypeFacture::situation || f.type == TypeFacture::solde;
  // The designation gives up 22 when the progress column of 22 is present (84 against 62), so the
  // table is 178 wide in both layouts. Keep that balance when changing a width.
  t.colonnes = {{"Désignation", avancement ? 62.0 : 84.0, Alignement::Gauche},
                {"Qté", 16, Alignement::Droite},
                {"U.", 12, Alignement::Centre},
                {"P.U. HT", 24, Alignement::Droite},
                {"TVA", 14, Alignement::Droite}};
  if (avancement) t.colonnes.push_back({"Avancement", 22, Alignement::Droite});
  t.colonnes.push_back({"Montant HT", 28, Alignement::Droite});
  t.fondEntete = kBleu;
  for (const auto& l : f.lignes) {
    // Cells must follow the order of `t.colonnes`. Under reverse charge the rate is printed as 0
    // whatever the line stores, as in the XML.
    std::vector<std::string> r{l.designation, virgule(l.quantite), l.unite, formaterMontant(l.prix_unitaire_ht),
                               virgule(f.autoliquidation ? 0 : l.tva) + " %"};
    // A line without progress still gets an empty cell; without it, its amount would slide into
    // the progress column.
    if (avancement)
      r.push_back(l.avancement_pct ? virgule(*l.avancement_pct) + " % (préc. " +
                                         virgule(l.avancement_precedent_pct.value_or(0)) + " %)"
                                   : "");
    r.push_back(formaterMontant(l.montant_ht));
    t.lignes.push_back(std::move(r));
  }
  return pdf.tableau(t, y);
}

double totaux(DocumentPdf& pdf, const Facture& f, double y) {
  // Reserves room for all the rows before drawing, 5 for each VAT rate and 30 for the fixed rows
  // and the blue bar, so that the net to pay is not parted from its totals. Two rates ask for 40.
  y = placer(pdf, y + 8, 30 + 5 * static_cast<double>(f.totaux_tva.size()));
  std::vector<std::pair<std::string, std::string>> rangees;
  for (const auto& t : f.totaux_tva)
    rangees.emplace_back("Base HT à " + virgule(t.taux) + " % : " + formaterMontant(t.base_ht) + " — TVA",
                         formaterMontant(t.montant_tva));
  rangees.emplace_back("Total HT", formaterMontant(f.total_ht));
  rangees.emplace_back("Total TVA", formaterMontant(f.total_tva));
  rangees.emplace_back("Total TTC", formaterMontant(f.total_ttc));
  if (f.retenue_garantie > 0)
    rangees.emplace_back("Retenue de garantie (" + virgule(f.retenue_garantie_pct) + " % du TTC des travaux)",
                         "− " + formaterMontant(f.retenue_garantie));
  pdf.police(false, 9);
  const double gauche = 80;
  for (const auto& [libelle, montant] : rangees) {
    pdf.texte(libelle, gauche, y);
    pdf.texte(montant, W - 15, y, Alignement::Droite);
    y += 5;
  }
  // The bar begins 4 to the left of the labels and ends at the right margin, W - 15; the amount
  // inside is set 2 further in. It must be drawn before the text, which would otherwise be
  // covered.
  pdf.rectanglePlein(gauche - 4, y - 4, W - 15 - gauche + 4, 8, kBleu);
  pdf.police(true, 10);
  pdf.couleurTexte(Couleur::gris(255));
  pdf.texte(f.type == TypeFacture::avoir ? "Montant de l'avoir TTC" : "Net à payer", gauche, y + 1);
  pdf.texte(formaterMontant(f.net_a_payer), W - 17, y + 1, Alignement::Droite);
  pdf.couleurTexte(Couleur::gris(0));
  return y + 12;
}

void mentions(DocumentPdf& pdf, const Facture& f, double y) {
  std::vector<std::string> textes;
  if (f.autoliquidation) textes.push_back(kMentionAutoliquidation);
  if (!f.factures_deduites.empty()) textes.push_back("Les acomptes déduits figurent en lignes négatives, avec leur TVA.");
  // The same wording as the payment terms of the XML, so the printed and the electronic conditions
  // agree.
  textes.push_back(texteConditionsPaiement(f));
  if (f.entreprise_snapshot->assurance_decennale)
    textes.push_back("Assurance décennale : " + *f.entreprise_snapshot->assurance_decennale);
  textes.push_back("Facture électronique Factur-X (EN 16931) : les données de la facture sont jointes au fichier (factur-x.xml).");
  pdf.police(false, 8);
  pdf.couleurTexte(Couleur::gris(70));
  for (const auto& t : textes) {
    // Checked for each text in turn, so the mentions can continue on a new page.
    y = placer(pdf, y, 10);
    y = paragraphe(pdf, t, 15, y, W - 30, 3.6) + 1.5;
  }
  pdf.couleurTexte(Couleur::gris(0));
}

}  // namespace

std::string genererPdfFacture(const Facture& f, const std::optional<Facture>& corrigee) {
  // Done before any drawing: it raises `Erreur` for a draft, and the blocks below rely on the
  // fields it tested.
  const std::string xml = xmlFacturX(f, corrigee);  // refuses a draft
  std::string brut;
  {
    DocumentPdf pdf;
    // `enTete` runs first, as an argument, and its result is where `parties` starts.
    double y = parties(pdf, f, corrigee, enTete(pdf, f));
    y = lignes(pdf, f, y);
    y = totaux(pdf, f, y);
    mentions(pdf, f, y);
    brut = pdf.terminer();
  }
  MetaPdfA meta;
  meta.titre = titre(f) + " " + *f.numero;
  meta.auteur = f.entreprise_snapshot->nom;
  // The issue date, not the time of generation, so producing the file again gives the same
  // metadata date.
  meta.date = *f.date_emission;
  return joindreFacturX(brut, xml, meta);
}

}  // namespace merovak::invoices
