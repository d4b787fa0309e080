/*
 * Turns direct costs and percentages into a selling price. The public pricing functions all go
 * through `calculer`, which works on unrounded doubles, and then `arrondir`, which rounds every
 * amount at the end. They differ in what they feed in and keep: a trace of steps, subcontracting
 * shown apart, or only the overall margins. Percentages come from the overrides first, then from
 * the settings' defaults.
 */
#include "app/pricing/chaine.hpp"

#include "app/core/formats.hpp"
#include "app/pricing/arrondi.hpp"

namespace merovak::pricing {
namespace {

// Percentages, not fractions: 10 stands for 10 %.
struct Taux {
  double fc, fop, fg, ba;
};

// Only an absent override falls back to the default; an override of 0 stays 0.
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

// Takes the unrounded amount and rounds it here, so callers must not round first.
EtapeCalcul etape(std::string id, std::string label, std::optional<std::string> relation, std::string formule,
                  double montant) {
  return {std::move(id), std::move(label), std::move(relation), std::move(formule),
          arrondirCentimes(montant)};
}

// The chain's amounts, unrounded, computed in this order so that every caller gets the same doubles.
struct Montants {
  Taux taux;
  double d, fc, oh, cp, cr, ba, mb, pv, k;
};

// With a direct cost of 100 and rates fc 10, fop 5, fg 5, ba 10: fc is 10 and oh 10, both taken on
// the direct cost; cp is 110, cr 120, ba 12 (10 % of cr, not of d), mb 32, pv 132 and k 1.32.
Montants calculer(const PostesCout& postes, const ParametresMarge& surcharges, const Parametres& parametres) {
  Montants m;
  m.taux = resoudreTaux(surcharges, parametres);
  m.d = postes.materiaux + postes.mainOeuvre + postes.materiel + postes.autres;
  m.fc = m.taux.fc / 100 * m.d;
  m.oh = m.d * ((m.taux.fop + m.taux.fg) / 100);
  m.cp = m.d + m.fc;
  m.cr = m.cp + m.oh;
  m.ba = m.taux.ba / 100 * m.cr;
  m.mb = m.fc + m.oh + m.ba;
  m.pv = m.d + m.mb;
  // A zero or negative direct cost gives a coefficient of 0 rather than a division by zero or a
  // meaningless ratio.
  m.k = m.d > 0 ? m.pv / m.d : 0;
  return m;
}

// Each amount is rounded from its own unrounded value, so rounded parts need not add up to the
// rounded total: materials 0.004 and labour 0.004 show as 0 each, their sum 0.008 as 0.01.
PrixDecompose arrondir(const PostesCout& postes, const Montants& m) {
  PrixDecompose p;
  p.cout_matieres_ht = arrondirCentimes(postes.materiaux);
  p.cout_main_oeuvre_ht = arrondirCentimes(postes.mainOeuvre);
  p.cout_materiel_ht = arrondirCentimes(postes.materiel);
  // The cost posts have no separate subcontracting amount at this point;
  // `prixDecomposeDepuisPostes` fills it in afterwards.
  p.cout_sous_traitance_ht = 0;
  p.debourse_sec = arrondirCentimes(m.d);
  p.frais_chantier_pct = m.taux.fc;
  p.frais_chantier_ht = arrondirCentimes(m.fc);
  p.cout_production = arrondirCentimes(m.cp);
  p.frais_operation_pct = m.taux.fop;
  p.frais_generaux_pct = m.taux.fg;
  p.overhead_ht = arrondirCentimes(m.oh);
  p.cout_revient = arrondirCentimes(m.cr);
  p.benefice_aleas_pct = m.taux.ba;
  p.benefice_aleas_ht = arrondirCentimes(m.ba);
  p.prix_vente_ht = arrondirCentimes(m.pv);
  p.coefficient_k = arrondirCentimes(m.k);
  return p;
}

}  // namespace

ResultatDecomposition decomposerPrix(const PostesCout& postes, const ParametresMarge& surcharges,
                                     const Parametres& parametres, OptionsDecomposition options) {
  const Montants m = calculer(postes, surcharges, parametres);
  ResultatDecomposition r;
  r.detail = postes;
  r.prixDecompose = arrondir(postes, m);
  // The option drops only the steps per cost post; the direct cost, margin and price steps always
  // follow, in that order.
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
  r.etapes.push_back(etape("ds", "Déboursé Sec (D.S)", "EstLaSommeDe", deuxDecimales(m.d) + " €", m.d));
  r.etapes.push_back(
      etape("mb", "Marge brute (F.C + overhead + B&a)", "estComposeDe", deuxDecimales(m.mb) + " €", m.mb));
  r.etapes.push_back(
      etape("pv", "Prix de Vente HT (P.V.H.T)", "estComposeDe",
            deuxDecimales(m.d) + " + " + deuxDecimales(m.mb) + " = " + deuxDecimales(m.pv) + " €", m.pv));
  return r;
}

PrixDecompose prixDecomposeDepuisPostes(double materiaux, double mainOeuvre, double materiel,
                                        const ParametresMarge& surcharges, const Parametres& parametres,
                                        double sousTraitance) {
  // The chain's own trace is not wanted here: only its amounts.
  const PostesCout postes{materiaux, mainOeuvre, materiel + sousTraitance, 0};
  PrixDecompose p = arrondir(postes, calculer(postes, surcharges, parametres));
  p.cout_matieres_ht = arrondirCentimes(materiaux);
  p.cout_main_oeuvre_ht = arrondirCentimes(mainOeuvre);
  p.cout_materiel_ht = arrondirCentimes(materiel);
  p.cout_sous_traitance_ht = arrondirCentimes(sousTraitance);
  p.debourse_sec = arrondirCentimes(materiaux + mainOeuvre + materiel + sousTraitance);
  return p;
}

PrixDecompose prixDecomposeDepuisDs(const DebourseSecManuel& ds, const Parametres& parametres,
                                    const ParametresMarge& surcharges) {
  // An absent subcontracting cost counts as 0.
  return prixDecomposeDepuisPostes(ds.cout_matieres_ht, ds.cout_main_oeuvre_ht, ds.cout_materiel_ht,
                                   surcharges, parametres, ds.cout_sous_traitance_ht.value_or(0));
}

MargesGlobales margesGlobalesDevis(double debourseSec, const Parametres& parametres,
                                   const std::optional<ParametresMarge>& pricing) {
  const PostesCout postes = PostesCout::depuisDebourseSec(debourseSec);
  // Without quote percentages an empty set of overrides is used, so the defaults apply to all four
  // rates.
  const PrixDecompose p = arrondir(postes, calculer(postes, pricing.value_or(ParametresMarge{}), parametres));
  return {p.frais_chantier_ht, p.overhead_ht, p.benefice_aleas_ht, p.prix_vente_ht};
}

// Writes the quote's percentages over the defaults in a copy, leaving the caller's settings
// untouched. Passing the result on as the settings lets a line's own overrides still win, since
// `resoudreTaux` looks at them first: line, then quote, then settings.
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
