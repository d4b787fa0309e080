#pragma once
// The bounds a record must respect before it is stored: the page reads "15 %" or "1 200" into
// numbers, the host refuses what no company could mean (a negative rate, a VAT above 100 %, a machine
// without a name). The forms show these messages as the host answers them.
#include "app/core/records.hpp"

namespace merovak {

// Throws `Erreur` naming the field (by its label on the settings page) and the accepted range.
void verifierParametres(const Parametres& parametres);

// The same for records the forms edit, each field named by its label in the form:
// a quote's discount and VAT rate lie in 0–100 %, its name within `kLongueurMaxNom`, and each of its
// lines passes `verifierLigneDevis`;
void verifierDevis(const Devis& devis);
// a quote line's quantity is finite and at least 0, its VAT in 0–100 %, its amounts and hours finite
// within ±`kMontantMax`, its designation within `kLongueurMaxDesignation`, its recipe's components
// pass `verifierComposant`; the message names the line and the field;
void verifierLigneDevis(const LigneDevis& ligne);
// a recipe component's quantity and prices are finite, at least 0, prices within `kMontantMax`;
void verifierComposant(const Composant& composant);
// a quote's, line's or work package's markup percentages lie in 0–1000 %, as the settings' do;
void verifierMarges(const ParametresMarge& marges);
// a material's purchase price lies in 0–`kMontantMax`, its rates are at least 0;
void verifierMateriau(const Materiau& materiau);
// a client has a name within `kLongueurMaxNom`;
void verifierClient(const Client& client);
// a work package's name is within `kLongueurMaxNom` and its components pass `verifierComposant`;
void verifierOuvrage(const Ouvrage& ouvrage);
// a machine has a name, its rates lie in 0–`kMontantMax`, and its working days per month and
// reference rotations are at least 1;
void verifierEngin(const Engin& engin);
// a tool has a name, a cost in 0–`kMontantMax`, and a lifetime or a number of planned uses (neither
// below 0).
void verifierMaterielReutilisable(const MaterielReutilisable& materiel);

}  // namespace merovak
