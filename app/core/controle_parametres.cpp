/*
 * Checks records field by field and throws an Erreur with a French message at the first value out
 * of bounds, so a record with several bad fields reports one at a time. Small helpers hold the
 * range tests and build the messages; the public functions apply them with the field labels.
 * Checks nest: a quote checks its lines, and a line checks its margins and the components of its
 * recipes. Records are only read, and returning normally is the sign of success.
 */
#include "app/core/controle_parametres.hpp"

#include <cmath>
#include <cstdio>
#include <utility>
#include <string>

#include "app/core/erreurs.hpp"
#include "app/core/formats.hpp"
#include "app/core/limites.hpp"
#include "app/core/texte.hpp"

namespace merovak {

namespace {

// A received value as typed; a huge one in exponent form rather than three hundred digits.
std::string recue(double valeur) {
  // 2e20 is shown as "2e+20", while 1200 stays "1200". NaN and the infinities skip this branch and
  // get their text from formaterNombreSimple. Six significant digits, a sign and an exponent fit
  // well within 32 characters.
  if (std::isfinite(valeur) && std::abs(valeur) >= 1e15) {
    char t[32];
    std::snprintf(t, sizeof t, "%g", valeur);
    return t;
  }
  return formaterNombreSimple(valeur);
}

// Both bounds are accepted. The isfinite test is needed because comparisons with NaN are false, so
// NaN would pass the other two. With bounds 0 and 100, a rate of 100 passes and 120 is refused
// with "entre 0 et 100 (valeur reçue : 120)".
void borner(double valeur, double min, double max, const char* libelle) {
  if (!std::isfinite(valeur) || valeur < min || valeur > max)
    throw Erreur(std::string("« ") + libelle + " » doit être compris entre " + formaterNombreSimple(min) + " et " +
                 formaterNombreSimple(max) + " (valeur reçue : " + recue(valeur) + ").");
}

// For quantities: there is no ceiling besides being finite, unlike positif.
void auMoinsZero(double valeur, const char* libelle) {
  if (!std::isfinite(valeur) || valeur < 0)
    throw Erreur(std::string("« ") + libelle + " » doit être un nombre positif ou nul (valeur reçue : " + recue(valeur) +
                 ").");
}

void auMoinsUn(const std::optional<double>& valeur, const char* libelle) {
  // An absent value passes. The negated comparison also refuses NaN, which a plain "less than 1"
  // would let through.
  if (valeur && !(*valeur >= 1))
    throw Erreur(std::string("« ") + libelle + " » doit être au moins 1 (valeur reçue : " +
                 formaterNombreSimple(*valeur) + ").");
}

bool nomVide(const std::string& nom) { return rogner(nom).empty(); }

// Amounts may be negative here, down to -kMontantMax; positif is the variant that starts at 0. A
// quote line's unit price uses this one, a component's price the other.
void montant(double valeur, const char* libelle) { borner(valeur, -kMontantMax, kMontantMax, libelle); }
void positif(double valeur, double max, const char* libelle) { borner(valeur, 0, max, libelle); }

// The ceiling is 1000 and not 100, so a 150 % markup is accepted. An absent percentage passes.
void pourcentage(const std::optional<double>& valeur, const char* libelle) {
  if (valeur) borner(*valeur, 0, 1000, libelle);
}

// The line's checks, with the line named in front of the field's message.
void verifierChampsLigne(const LigneDevis& l) {
  verifierLongueur(l.designation, kLongueurMaxDesignation, "Désignation");
  auMoinsZero(l.quantite, "Quantité");
  borner(l.tva, 0, 100, "TVA %");
  montant(l.prix_unitaire_ht, "Prix unitaire HT");
  if (l.cout_unitaire_ht) montant(*l.cout_unitaire_ht, "Coût unitaire HT");
  if (l.heures_unitaires) positif(*l.heures_unitaires, kMontantMax, "Heures / unité");
  if (const auto& m = l.manuel_ds) {
    montant(m->cout_matieres_ht, "Matériaux (€/u)");
    montant(m->cout_main_oeuvre_ht, "Main-d'œuvre (€/u)");
    montant(m->cout_materiel_ht, "Matériel (€/u)");
    if (m->cout_sous_traitance_ht) montant(*m->cout_sous_traitance_ht, "Sous-traitance (€/u)");
  }
  if (l.pricing_override) verifierMarges(*l.pricing_override);
  // The manual recipe and the work package snapshot are checked independently, so a line that has
  // both must pass on both.
  if (l.manuel_recette)
    for (const auto& c : *l.manuel_recette) verifierComposant(c);
  if (l.ouvrage_snapshot)
    for (const auto& c : l.ouvrage_snapshot->composants) verifierComposant(c);
}

}  // namespace

void verifierDevis(const Devis& d) {
  borner(d.remise_globale_pct, 0, 100, "Remise %");
  if (d.tva_pct) borner(*d.tva_pct, 0, 100, "TVA %");
  verifierLongueur(d.nom_chantier, kLongueurMaxNom, "Nom du chantier");
  if (d.pricing) verifierMarges(*d.pricing);
  // Lines go through verifierLigneDevis and not verifierChampsLigne, so a failure says which line
  // it comes from.
  for (const auto& l : d.lignes) verifierLigneDevis(l);
}

void verifierLigneDevis(const LigneDevis& l) {
  try {
    verifierChampsLigne(l);
  } catch (const Erreur& e) {
    // The line is named by its number, or by the start of its designation when the number is
    // absent or empty; the cut keeps an overlong designation from filling the message. With both
    // empty, the message goes out unprefixed. Number "2.1" with quantity -3 gives "Ligne « 2.1 » :
    // « Quantité » doit être un nombre positif ou nul (valeur reçue : -3)."
    const std::string nom = l.numero && !l.numero->empty() ? *l.numero : l.designation.substr(0, 60);
    throw Erreur(nom.empty() ? std::string(e.what()) : "Ligne « " + nom + " » : " + e.what());
  }
}

void verifierComposant(const Composant& c) {
  verifierLongueur(c.nom, kLongueurMaxNom, "Nom du composant");
  auMoinsZero(c.quantite, "Quantité du composant");
  // Both overrides are optional and share one test: absent passes, present must lie between 0 and
  // kMontantMax.
  for (const auto& [prix, libelle] : {std::pair{c.prix_unitaire_override, "Prix unitaire du composant"},
                                      std::pair{c.prix_achat_ht_override, "Prix d'achat du composant"}})
    if (prix) positif(*prix, kMontantMax, libelle);
  if (c.effectif_travailleurs) positif(*c.effectif_travailleurs, kMontantMax, "Effectif");
  pourcentage(c.frais_transport_pct_override, "Frais de transport (%)");
  pourcentage(c.frais_manutention_pct_override, "Frais de manutention (%)");
  pourcentage(c.pertes_pct_override, "Pertes (%)");
  pourcentage(c.marge_materiel_pct, "Marge matériel (%)");
}

void verifierMateriau(const Materiau& m) {
  verifierLongueur(m.nom, kLongueurMaxNom, "Nom du matériau");
  positif(m.prix_achat_ht, kMontantMax, "Prix d'achat HT");
  pourcentage(m.frais_transport_pct, "Frais de transport (%)");
  pourcentage(m.frais_manutention_pct, "Frais de manutention (%)");
  pourcentage(m.pertes_pct, "Pertes (%)");
  if (m.tva) borner(*m.tva, 0, 100, "TVA %");
}

void verifierClient(const Client& c) {
  // Tested before the length so that a missing name gets its own message. Engins and reusable
  // equipment follow the same order.
  if (nomVide(c.nom)) throw Erreur("Le nom du client est obligatoire.");
  verifierLongueur(c.nom, kLongueurMaxNom, "Nom du client");
}

void verifierOuvrage(const Ouvrage& o) {
  verifierLongueur(o.nom, kLongueurMaxNom, "Nom de l'ouvrage");
  // Messages from components leave here unchanged; only verifierLigneDevis adds a prefix.
  for (const auto& c : o.composants) verifierComposant(c);
  if (o.tva) borner(*o.tva, 0, 100, "TVA %");
  if (o.pricing) verifierMarges(*o.pricing);
}

void verifierEngin(const Engin& e) {
  if (nomVide(e.nom)) throw Erreur("Le nom de l'engin est obligatoire.");
  verifierLongueur(e.nom, kLongueurMaxNom, "Nom de l'engin");
  positif(e.cout_unitaire_ht, kMontantMax, "Coût unitaire HT");
  if (e.amortissement_mensuel_ht) positif(*e.amortissement_mensuel_ht, kMontantMax, "Amortissement mensuel HT");
  // The test on the optional comes first because the value is dereferenced for the cast. The
  // rotations below need none, as auMoinsUn accepts an absent value.
  if (e.jours_ouvrables_mois)
    auMoinsUn(static_cast<double>(*e.jours_ouvrables_mois), "Jours ouvrables / mois");
  auMoinsUn(e.rotations_jour_reference, "Rotations / jour (référence décharge proche)");
}

void verifierMaterielReutilisable(const MaterielReutilisable& m) {
  if (nomVide(m.nom)) throw Erreur("Le nom du matériel est obligatoire.");
  verifierLongueur(m.nom, kLongueurMaxNom, "Nom du matériel");
  positif(m.cout_achat_ht, kMontantMax, "Coût d'achat HT");
  if (m.duree_vie_annees) positif(*m.duree_vie_annees, kMontantMax, "Durée de vie (années)");
  if (m.nombre_utilisations) positif(static_cast<double>(*m.nombre_utilisations), kMontantMax, "Nombre d'utilisations prévues");
  // Zero passes the range checks above but does not count as filled in. 5 years with 0 uses is
  // accepted; 0 years with no number of uses is refused. Negative values never get here, having
  // already failed their range check.
  const bool duree = m.duree_vie_annees && *m.duree_vie_annees > 0;
  const bool utilisations = m.nombre_utilisations && *m.nombre_utilisations > 0;
  if (!duree && !utilisations)
    throw Erreur(
        "Renseignez la durée de vie (années) ou le nombre d'utilisations prévues : au moins l'un des deux est requis.");
}

void verifierMarges(const ParametresMarge& m) {
  pourcentage(m.frais_chantier_pct, "F.C — Frais Chantier (%)");
  pourcentage(m.frais_operation_pct, "F.op — Frais Opération (%)");
  pourcentage(m.frais_generaux_pct, "F.G — Frais Généraux (%)");
  pourcentage(m.benefice_aleas_pct, "B&a — Bénéfice & Aléas (%)");
}

// Optional settings are checked only when present. The ceilings differ by field: 365 for the
// payment delay, 5 for the retention.
void verifierParametres(const Parametres& p) {
  borner(p.taux_horaire_moyen, 0, 10000, "Taux horaire interne (€/h)");
  borner(p.taux_tva_defaut, 0, 100, "TVA défaut (%)");
  borner(p.frais_chantier_pct_defaut, 0, 1000, "F.C — Frais Chantier (%)");
  borner(p.frais_operation_pct_defaut, 0, 1000, "F.op — Frais Opération (%)");
  borner(p.frais_generaux_pct_defaut, 0, 1000, "F.G — Frais Généraux (%)");
  borner(p.benefice_aleas_pct_defaut, 0, 1000, "B&a — Bénéfice & Aléas (%)");
  borner(p.marge_defaut_materiaux, 0, 1000, "Marge matériaux par défaut (%)");
  if (p.delai_paiement_jours) borner(static_cast<double>(*p.delai_paiement_jours), 0, 365, "Délai de paiement (jours)");
  if (p.taux_penalites_retard) borner(*p.taux_penalites_retard, 0, 100, "Taux des pénalités de retard (%)");
  if (p.retenue_garantie_pct_defaut) borner(*p.retenue_garantie_pct_defaut, 0, 5, "Retenue de garantie par défaut (%)");
}

}  // namespace merovak
