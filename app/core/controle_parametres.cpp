#include "app/core/controle_parametres.hpp"

#include <cmath>
#include <string>

#include "app/core/erreurs.hpp"
#include "app/core/formats.hpp"
#include "app/core/texte.hpp"

namespace merovak {

namespace {

void borner(double valeur, double min, double max, const char* libelle) {
  if (!std::isfinite(valeur) || valeur < min || valeur > max)
    throw Erreur(std::string("« ") + libelle + " » doit être compris entre " + formaterNombreSimple(min) + " et " +
                 formaterNombreSimple(max) + " (valeur reçue : " + formaterNombreSimple(valeur) + ").");
}

void auMoinsUn(const std::optional<double>& valeur, const char* libelle) {
  if (valeur && !(*valeur >= 1))
    throw Erreur(std::string("« ") + libelle + " » doit être au moins 1 (valeur reçue : " +
                 formaterNombreSimple(*valeur) + ").");
}

bool nomVide(const std::string& nom) { return rogner(nom).empty(); }

}  // namespace

void verifierDevis(const Devis& d) {
  borner(d.remise_globale_pct, 0, 100, "Remise %");
  if (d.tva_pct) borner(*d.tva_pct, 0, 100, "TVA %");
}

void verifierEngin(const Engin& e) {
  if (nomVide(e.nom)) throw Erreur("Le nom de l'engin est obligatoire.");
  if (e.jours_ouvrables_mois)
    auMoinsUn(static_cast<double>(*e.jours_ouvrables_mois), "Jours ouvrables / mois");
  auMoinsUn(e.rotations_jour_reference, "Rotations / jour (référence décharge proche)");
}

void verifierMaterielReutilisable(const MaterielReutilisable& m) {
  if (nomVide(m.nom)) throw Erreur("Le nom du matériel est obligatoire.");
  const bool duree = m.duree_vie_annees && *m.duree_vie_annees > 0;
  const bool utilisations = m.nombre_utilisations && *m.nombre_utilisations > 0;
  if (!duree && !utilisations)
    throw Erreur(
        "Renseignez la durée de vie (années) ou le nombre d'utilisations prévues : au moins l'un des deux est requis.");
}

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
