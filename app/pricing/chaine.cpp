#include "app/pricing/chaine.hpp"

#include "app/core/formats.hpp"
#include "app/pricing/arrondi.hpp"

namespace merovak::pricing {
namespace {

struct Taux {
  double fc, fop, fg, ba;
};

Taux resoudreTaux(const ParametresMarge& s, const Parametres& p) {
  return {s.frais_chantier_pct.value_or(p.frais_chantier_pct_defaut),
          s.frais_operation_pct.value_or(p.frais_operation_pct_defaut),
          s.frais_generaux_pct.value_or(p.frais_generaux_pct_defaut),
          s.benefice_aleas_pct.value_or(p.benefice_aleas_pct_defaut)};
}

// Two decimals, decimal comma, no grouping: the numbers of a step's formula.
std::string deuxDecimales(double valeur) {
  std::string texte = formaterFixe(valeur, 2);
  if (const auto point = texte.find('.'); point != std::string::npos) texte[point] = ',';
  return texte;
}

EtapeCalcul etape(std::string id, std::string label, std::optional<std::string> relation, std::string formule,
                  double montant) {
  return {std::move(id), std::move(label), std::move(relation), std::move(formule),
          arrondirCentimes(montant)};
}

}  // namespace

ResultatDecomposition decomposerPrix(const PostesCout& postes, const ParametresMarge& surcharges,
                                     const Parametres& parametres, OptionsDecomposition options) {
  const Taux t = resoudreTaux(surcharges, parametres);
  // In this order and unrounded, so every caller gets the same doubles.
  const double d = postes.materiaux + postes.mainOeuvre + postes.materiel + postes.autres;
  const double fc = t.fc / 100 * d;
  const double oh = d * ((t.fop + t.fg) / 100);
  const double cp = d + fc;
  const double cr = cp + oh;
  const double ba = t.ba / 100 * cr;
  const double mb = fc + oh + ba;
  const double pv = d + mb;
  const double k = d > 0 ? pv / d : 0;

  ResultatDecomposition r;
  r.detail = postes;
  PrixDecompose& p = r.prixDecompose;
  p.cout_matieres_ht = arrondirCentimes(postes.materiaux);
  p.cout_main_oeuvre_ht = arrondirCentimes(postes.mainOeuvre);
  p.cout_materiel_ht = arrondirCentimes(postes.materiel);
  p.cout_sous_traitance_ht = 0;
  p.debourse_sec = arrondirCentimes(d);
  p.frais_chantier_pct = t.fc;
  p.frais_chantier_ht = arrondirCentimes(fc);
  p.cout_production = arrondirCentimes(cp);
  p.frais_operation_pct = t.fop;
  p.frais_generaux_pct = t.fg;
  p.overhead_ht = arrondirCentimes(oh);
  p.cout_revient = arrondirCentimes(cr);
  p.benefice_aleas_pct = t.ba;
  p.benefice_aleas_ht = arrondirCentimes(ba);
  p.prix_vente_ht = arrondirCentimes(pv);
  p.coefficient_k = arrondirCentimes(k);

  if (!options.etapesAgreges) {
    // Only an exact 0 is skipped: a credit still shows.
    if (postes.materiaux != 0)
      r.etapes.push_back(
          etape("mat", "Matériaux", {}, deuxDecimales(postes.materiaux) + " €", postes.materiaux));
    if (postes.mainOeuvre != 0)
      r.etapes.push_back(
          etape("mo", "Main d'œuvre", {}, deuxDecimales(postes.mainOeuvre) + " €", postes.mainOeuvre));
    if (postes.materiel != 0)
      r.etapes.push_back(
          etape("matl", "Matériel", {}, deuxDecimales(postes.materiel) + " €", postes.materiel));
  }
  r.etapes.push_back(etape("ds", "Déboursé Sec (D.S)", "EstLaSommeDe", deuxDecimales(d) + " €", d));
  r.etapes.push_back(
      etape("mb", "Marge brute (F.C + overhead + B&a)", "estComposeDe", deuxDecimales(mb) + " €", mb));
  r.etapes.push_back(etape("pv", "Prix de Vente HT (P.V.H.T)", "estComposeDe",
                           deuxDecimales(d) + " + " + deuxDecimales(mb) + " = " + deuxDecimales(pv) + " €",
                           pv));
  return r;
}

PrixDecompose prixDecomposeDepuisPostes(double materiaux, double mainOeuvre, double materiel,
                                        const ParametresMarge& surcharges, const Parametres& parametres,
                                        double sousTraitance) {
  PrixDecompose p =
      decomposerPrix({materiaux, mainOeuvre, materiel + sousTraitance, 0}, surcharges, parametres, {true})
          .prixDecompose;
  p.cout_matieres_ht = arrondirCentimes(materiaux);
  p.cout_main_oeuvre_ht = arrondirCentimes(mainOeuvre);
  p.cout_materiel_ht = arrondirCentimes(materiel);
  p.cout_sous_traitance_ht = arrondirCentimes(sousTraitance);
  p.debourse_sec = arrondirCentimes(materiaux + mainOeuvre + materiel + sousTraitance);
  return p;
}

PrixDecompose prixDecomposeDepuisDs(const DebourseSecManuel& ds, const Parametres& parametres,
                                    const ParametresMarge& surcharges) {
  return prixDecomposeDepuisPostes(ds.cout_matieres_ht, ds.cout_main_oeuvre_ht, ds.cout_materiel_ht,
                                   surcharges, parametres, ds.cout_sous_traitance_ht.value_or(0));
}

MargesGlobales margesGlobalesDevis(double debourseSec, const Parametres& parametres,
                                   const std::optional<ParametresMarge>& pricing) {
  const PrixDecompose p = decomposerPrix(PostesCout::depuisDebourseSec(debourseSec),
                                         pricing.value_or(ParametresMarge{}), parametres, {true})
                              .prixDecompose;
  return {p.frais_chantier_ht, p.overhead_ht, p.benefice_aleas_ht, p.prix_vente_ht};
}

Parametres parametresEffectifs(const Parametres& parametres, const std::optional<ParametresMarge>& pricing) {
  if (!pricing) return parametres;
  Parametres effectifs = parametres;
  if (pricing->frais_chantier_pct) effectifs.frais_chantier_pct_defaut = *pricing->frais_chantier_pct;
  if (pricing->frais_operation_pct) effectifs.frais_operation_pct_defaut = *pricing->frais_operation_pct;
  if (pricing->frais_generaux_pct) effectifs.frais_generaux_pct_defaut = *pricing->frais_generaux_pct;
  if (pricing->benefice_aleas_pct) effectifs.benefice_aleas_pct_defaut = *pricing->benefice_aleas_pct;
  return effectifs;
}

}  // namespace merovak::pricing
