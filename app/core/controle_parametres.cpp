#include "app/core/controle_parametres.hpp"

#include <cmath>
#include <string>

#include "app/core/erreurs.hpp"
#include "app/core/formats.hpp"

namespace merovak {

namespace {

void borner(double valeur, double min, double max, const char* libelle) {
  if (!std::isfinite(valeur) || valeur < min || valeur > max)
    throw Erreur(std::string("« ") + libelle + " » doit être compris entre " + formaterNombreSimple(min) + " et " +
                 formaterNombreSimple(max) + " (valeur reçue : " + formaterNombreSimple(valeur) + ").");
}

}  // namespace

void verifierParametres(const Parametres& p) {
  borner(p.taux_horaire_moyen, 0, 10000, "Taux horaire interne (€/h)");
  borner(p.taux_tva_defaut, 0, 100, "TVA défaut (%)");
  borner(p.frais_chantier_pct_defaut, 0, 1000, "F.C — Frais Chantier (%)");
  borner(p.frais_operation_pct_defaut, 0, 1000, "F.op — Frais Opération (%)");
  borner(p.frais_generaux_pct_defaut, 0, 1000, "F.G — Frais Généraux (%)");
  borner(p.benefice_aleas_pct_defaut, 0, 1000, "B&a — Bénéfice & Aléas (%)");
  borner(p.marge_defaut_materiaux, 0, 1000, "Marge matériaux par défaut (%)");
}

}  // namespace merovak
