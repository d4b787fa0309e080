#pragma once
// The bounds a record must respect before it is stored: the page reads "15 %" or "1 200" into
// numbers, the host refuses what no company could mean (a negative rate, a VAT above 100 %, a machine
// without a name). The forms show these messages as the host answers them.
#include "app/core/records.hpp"

namespace merovak {

// Throws `Erreur` naming the field (by its label on the settings page) and the accepted range.
void verifierParametres(const Parametres& parametres);

// The same for records the forms edit, each field named by its label in the form:
// a quote's discount and VAT rate lie in 0–100 %;
void verifierDevis(const Devis& devis);
// a machine has a name, and its working days per month and reference rotations are at least 1;
void verifierEngin(const Engin& engin);
// a tool has a name and a lifetime or a number of planned uses.
void verifierMaterielReutilisable(const MaterielReutilisable& materiel);

}  // namespace merovak
