/*
 * Draws two A4 documents, the client quote and the purchase list, on a `DocumentPdf`. The quote is
 * a chain of block functions: each receives the height y in millimetres where it may start, and
 * all but the last answer the one where the next block starts, so the order of calls in
 * `dessinerPdfDevis` is the order on paper. The font and the text colour are state of the
 * `DocumentPdf` that passes from block to block, so a block that changes the colour puts it back
 * to black, except the legal notices, which come last.
 */
#include "app/documents/pdf_devis.hpp"

#include <algorithm>

#include "app/core/formats.hpp"
#include "app/documents/pdf.hpp"
#include "app/pricing/totaux.hpp"

namespace merovak::documents {

namespace {

constexpr double W = DocumentPdf::kLargeur;
constexpr double H = DocumentPdf::kHauteur;
// Blocks placed by `placer` end at 279 mm at the lowest (297 − 18). The tables do not use this
// value: they break on their own `margePage`, left at its default of 15.
constexpr double kMargeBas = 18;
const Couleur kBleu{29, 114, 232};
const Couleur kIndigo{99, 102, 241};

// A plain number with a decimal comma: 2.5 → "2,5".
std::string nombreVirgule(double n) {
  std::string t = formaterNombreSimple(n);
  std::replace(t.begin(), t.end(), '.', ',');
  return t;
}

// Starts a new page when a block of `h` does not fit above the bottom margin.
double placer(DocumentPdf& pdf, double y, double h) {
  // With y = 250, a block of 40 would end at 290 and starts at 20 on a new page instead; one of 29
  // ends exactly at 279 and stays. Call this before the block's first text, since nothing already
  // drawn moves.
  if (y + h <= H - kMargeBas) return y;
  pdf.nouvellePage();
  return 20;
}

// Answers only the height reached by the address on the left. The references on the right have
// fixed baselines, the last at 32, which the minimum of 36 in `parties` clears.
double enTete(DocumentPdf& pdf, const ModelePdfDevis& m) {
  pdf.police(true, 14);
  pdf.texte(m.entreprise.nom, 15, 18);
  pdf.police(false, 8);
  pdf.couleurTexte(Couleur::gris(80));
  double y = 23;
  for (const auto& adresse : m.entreprise.lignesAdresse)
    for (const auto& ligne : pdf.decouper(adresse, W / 2 - 20)) {
      pdf.texte(ligne, 15, y);
      y += 3.5;
    }

  pdf.couleurTexte(Couleur::gris(0));
  pdf.police(true, 18);
  pdf.texte("DEVIS", W - 15, 18, Alignement::Droite);
  pdf.police(false, 10);
  pdf.texte("N° " + m.meta.numero, W - 15, 24, Alignement::Droite);
  pdf.texte("Date : " + m.meta.dateFr, W - 15, 28, Alignement::Droite);
  if (m.meta.validiteJours > 0)
    pdf.texte("Validité : " + std::to_string(m.meta.validiteJours) + " jours", W - 15, 32, Alignement::Droite);
  return y;
}

// The client and site blocks; answers the y where the lines table starts.
double parties(DocumentPdf& pdf, const ModelePdfDevis& m, double finAdresse) {
  // An address of up to three lines ends at 33.5 at most, so the blocks start at 36 + 6 = 42; a
  // fourth line brings it to 37 and pushes them to 43.
  const double p = std::max(finAdresse, 36.0) + 6;
  pdf.police(true, 10);
  pdf.texte("CLIENT", 15, p);
  pdf.texte("CHANTIER", W / 2 + 5, p);

  pdf.police(false, 10);
  pdf.couleurTexte(Couleur::gris(50));
  pdf.texte(m.client.nom, 15, p + 5);
  double yClient = p + 5;
  if (!m.client.adresse.empty())
    for (const auto& ligne : pdf.decouper(m.client.adresse, 80)) {
      yClient += 4;
      pdf.texte(ligne, 15, yClient);
    }
  const auto lignesChantier = pdf.decouper(m.chantier, W / 2 - 25);
  for (std::size_t i = 0; i < lignesChantier.size(); ++i) pdf.texte(lignesChantier[i], W / 2 + 5, p + 5 + 4 * i);
  pdf.couleurTexte(Couleur::gris(0));
  // The lower of the two columns decides. Without a client address and with a site on one line,
  // the client side ends at p + 5 and the site side counts p + 14, so the table starts at p + 18.
  return std::max(yClient, p + 10 + 4 * static_cast<double>(lignesChantier.size())) + 4;
}

// One iterator walks the lots beside the lines and moves on only at a lot's last line, so the lots
// must follow the order of the lines, hold at least one line and not overlap.
double tableauLignes(DocumentPdf& pdf, const ModelePdfDevis& m, double y) {
  Tableau t;
  // The widths add up to 180 mm, the page less its two margins of 15; a wider column must take its
  // room from another.
  t.colonnes = {{"Désignation", 90, Alignement::Gauche},
                {"Qté", 18, Alignement::Droite},
                {"U.", 14, Alignement::Centre},
                {"P.U. HT", 28, Alignement::Droite},
                {"Total HT", 30, Alignement::Droite}};
  t.fondEntete = kBleu;
  t.lignes.reserve(m.lignes.size() + 2 * m.lots.size());
  auto lot = m.lots.begin();
  for (std::size_t k = 0; k < m.lignes.size(); ++k) {
    if (lot != m.lots.end() && lot->debut == k) t.lignes.push_back({lot->titre});
    const auto& l = m.lignes[k];
    t.lignes.push_back(
        {l.designation, nombreVirgule(l.quantite), l.unite, formaterMontant(l.puHt), formaterMontant(l.totalHt)});
    if (lot != m.lots.end() && lot->fin == k + 1) {
      t.lignes.push_back({"Sous-total " + lot->titre, "", "", "", formaterMontant(lot->sousTotalHt)});
      ++lot;
    }
  }
  return pdf.tableau(t, y);
}

// The totals block: labels in one column, amounts right-aligned at the margin. The label column sits
// at its usual place unless the widest amount needs the room, in which case it moves left so that a
// label never touches its amount; the Total TTC band grows with it.
double totaux(DocumentPdf& pdf, const ModelePdfDevis& m, double y) {
  // The 40 mm hold the tallest case: four rows of 5 mm, then the 14 mm answered for the band, 34
  // in all.
  y = placer(pdf, y + 8, 40);
  std::vector<std::pair<std::string, std::string>> rangees;
  if (m.totaux.remisePct > 0) rangees.emplace_back("Total HT avant remise", formaterMontant(m.totaux.totalHtAvantRemise));
  if (m.totaux.remisePct > 0)
    rangees.emplace_back("Remise (" + nombreVirgule(m.totaux.remisePct) + " %)",
                         "− " + formaterMontant(m.totaux.remiseMontant));
  rangees.emplace_back("Total HT", formaterMontant(m.totaux.totalHt));
  rangees.emplace_back("TVA (" + nombreVirgule(m.totaux.tvaPct) + " %)", formaterMontant(m.totaux.tvaMontant));
  const std::pair<std::string, std::string> ttc{"Total TTC", formaterMontant(m.totaux.totalTtc)};

  constexpr double kEcart = 5;   // between a label and its amount
  constexpr double kRetrait = 2;  // of the TTC texts inside their band
  double libelles = 0, montants = 0;
  // Widths depend on the current font: the rows are measured in regular and the Total TTC pair in
  // bold, as they are drawn below.
  pdf.police(false, 10);
  for (const auto& [libelle, montant] : rangees) {
    libelles = std::max(libelles, pdf.largeur(libelle));
    montants = std::max(montants, pdf.largeur(montant));
  }
  pdf.police(true, 10);
  libelles = std::max(libelles, pdf.largeur(ttc.first));
  montants = std::max(montants, pdf.largeur(ttc.second) + kRetrait);
  const double droite = W - 15;
  // With labels of 40 mm and amounts of 30, the column moves from 150 to 195 − 30 − 5 − 40 = 120.
  // It never goes below 20, because the band starts 5 mm to its left and must stay on the margin.
  const double gauche = std::max(15.0 + 5, std::min(W - 60, droite - montants - kEcart - libelles));

  pdf.police(false, 10);
  for (const auto& [libelle, montant] : rangees) {
    pdf.texte(libelle, gauche, y);
    pdf.texte(montant, droite, y, Alignement::Droite);
    y += 5;
  }
  // The band is painted before its two texts, which it would otherwise cover.
  pdf.rectanglePlein(gauche - 5, y - 4, droite - gauche + 5, 8, kBleu);
  pdf.police(true, 10);
  pdf.couleurTexte(Couleur::gris(255));
  pdf.texte(ttc.first, gauche, y + 1);
  pdf.texte(ttc.second, droite - kRetrait, y + 1, Alignement::Droite);
  pdf.couleurTexte(Couleur::gris(0));
  return y + 14;
}

// Each part is skipped when its text is empty and then leaves y unmoved, so no gap shows.
double conditionsEtIban(DocumentPdf& pdf, const ModelePdfDevis& m, double y) {
  if (!m.conditionsPaiement.empty()) {
    y = placer(pdf, y, 20);
    pdf.police(true, 9);
    pdf.texte("Conditions de paiement", 15, y);
    pdf.police(false, 9);
    pdf.couleurTexte(Couleur::gris(60));
    for (const auto& ligne : pdf.decouper(m.conditionsPaiement, W - 30)) {
      y += 4;
      pdf.texte(ligne, 15, y);
    }
    pdf.couleurTexte(Couleur::gris(0));
    y += 8;
  }
  if (!m.iban.empty()) {
    y = placer(pdf, y, 10);
    pdf.police(false, 9);
    pdf.couleurTexte(Couleur::gris(60));
    pdf.texte("IBAN : " + m.iban, 15, y);
    pdf.couleurTexte(Couleur::gris(0));
    y += 8;
  }
  return y;
}

double signature(DocumentPdf& pdf, double y) {
  // The 32 mm asked for are the 4 added here and the 28 answered at the end.
  y = placer(pdf, y, 32) + 4;
  pdf.police(true, 9);
  pdf.texte("Bon pour accord", 15, y);
  pdf.texte("Le client", W / 2 + 5, y);
  pdf.police(false, 8);
  pdf.couleurTexte(Couleur::gris(80));
  pdf.texte("Date et signature de l’entreprise", 15, y + 4);
  pdf.texte("Date, nom et signature", W / 2 + 5, y + 4);
  pdf.couleurTexte(Couleur::gris(0));
  pdf.ligne(15, y + 22, 85, y + 22, Couleur::gris(180));
  pdf.ligne(W / 2 + 5, y + 22, W - 15, y + 22, Couleur::gris(180));
  return y + 28;
}

void mentions(DocumentPdf& pdf, const ModelePdfDevis& m, double y) {
  // An estimate made before wrapping: three notices ask for 26 mm, while a notice on one line
  // takes 4.7 (3.2 + 1.5).
  y = placer(pdf, y, static_cast<double>(m.mentionsLegales.size()) * 6 + 8);
  pdf.police(false, 7);
  pdf.couleurTexte(Couleur::gris(110));
  for (const auto& mention : m.mentionsLegales) {
    for (const auto& ligne : pdf.decouper(mention, W - 30)) {
      pdf.texte(ligne, 15, y);
      y += 3.2;
    }
    y += 1.5;
  }
}

}  // namespace

std::string dessinerPdfDevis(const ModelePdfDevis& m, std::vector<std::string>* avertissements) {
  DocumentPdf pdf;
  double y = parties(pdf, m, enTete(pdf, m));
  y = tableauLignes(pdf, m, y);
  y = totaux(pdf, m, y);
  y = conditionsEtIban(pdf, m, y);
  if (m.zoneSignature) y = signature(pdf, y);
  mentions(pdf, m, y);
  // Asked for after the last drawing, since the warnings build up as texts are drawn, and before
  // `terminer`, which finishes the document.
  if (avertissements) *avertissements = pdf.avertissements();
  return pdf.terminer();
}

std::string genererPdfDevisClient(const Devis& devis, const pricing::IndexMateriaux&, const Parametres& parametres,
                                  std::vector<std::string>* avertissements) {
  return dessinerPdfDevis(modelePdfDevis(devis, parametres), avertissements);
}

std::string genererPdfListeCourses(const Devis& devis, const pricing::IndexMateriaux& materiaux, Horodatage aujourdhui,
                                   std::vector<std::string>* avertissements) {
  const auto besoins = pricing::besoinsMateriaux(devis, materiaux);
  DocumentPdf pdf;
  pdf.police(true, 14);
  pdf.texte("Bordereau d’achats", 15, 18);
  pdf.police(false, 10);
  pdf.texte("Chantier : " + devis.nom_chantier, 15, 25);
  pdf.texte("Devis : " + devis.numero, 15, 30);
  pdf.couleurTexte(Couleur::gris(120));
  pdf.texte("Imprimé le " + dateCourteFr(aujourdhui), W - 15, 18, Alignement::Droite);
  pdf.couleurTexte(Couleur::gris(0));

  Tableau t;
  // These widths also add up to 180 mm.
  t.colonnes = {{"Matériau", 58, Alignement::Gauche}, {"Fournisseur", 36, Alignement::Gauche},
                {"Qté", 20, Alignement::Droite},      {"U.", 12, Alignement::Centre},
                {"PU HT", 26, Alignement::Droite},    {"Total HT", 28, Alignement::Droite}};
  t.fondEntete = kIndigo;
  for (const auto& b : besoins)
    t.lignes.push_back({b.nom, b.fournisseur && !b.fournisseur->empty() ? *b.fournisseur : "—",
                        formaterFixe(b.quantite, 2), b.unite, formaterMontant(b.prix_unitaire_ht),
                        formaterMontant(b.total_ht)});
  pdf.tableau(t, 36);
  if (avertissements) *avertissements = pdf.avertissements();
  return pdf.terminer();
}

}  // namespace merovak::documents
