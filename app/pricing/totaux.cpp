/*
 * Adds up a quote: overall totals, subtotals per branch of the line tree, and the list of
 * materials to supply. Each calculation builds its own `ArbreLignes` over the lines and lets it
 * decide which ones count, so that a grouping line and its phases are not both added. Lines are
 * read as they stand, so they must be priced beforehand. Sums run on unrounded shares, except the
 * quote's cost, which adds line amounts already rounded to cents.
 */
#include "app/pricing/totaux.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "app/core/texte.hpp"
#include "app/pricing/arbre.hpp"
#include "app/pricing/arrondi.hpp"
#include "app/pricing/chaine.hpp"
#include "app/pricing/lignes.hpp"
#include "app/pricing/ouvrages.hpp"
#include "app/pricing/unites.hpp"

namespace merovak::pricing {
// Sub-contracting is set in each case, as 0 when absent, and a line without any breakdown gives
// four zeros.
DebourseSecManuel postesLigne(const LigneDevis& l) {
  if (l.prix_decompose) {
    const auto& d = *l.prix_decompose;
    return {d.cout_matieres_ht, d.cout_main_oeuvre_ht, d.cout_materiel_ht, d.cout_sous_traitance_ht};
  }
  if (l.manuel_ds) {
    DebourseSecManuel m = *l.manuel_ds;
    m.cout_sous_traitance_ht = m.cout_sous_traitance_ht.value_or(0);
    return m;
  }
  return {0, 0, 0, 0};
}

namespace {

// Recomputes hours from the recipe when there is one, because recipe hours count workers and do
// not depend on the hourly rate. Failing that, labour cost over the rate gives them, and 0 without
// a rate.
double heuresLigne(const LigneDevis& l, const Parametres& p) {
  if (l.ouvrage_snapshot) return heuresMainOeuvreOuvrage(*l.ouvrage_snapshot) * l.quantite;
  if (l.manuel_recette && !l.manuel_recette->empty()) return heuresMainOeuvre(*l.manuel_recette) * l.quantite;
  if (l.manuel_ds && p.taux_horaire_moyen > 0)
    return l.manuel_ds->cout_main_oeuvre_ht / p.taux_horaire_moyen * l.quantite;
  return 0;
}

// Returns a pointer into the line, valid as long as the line is, or null without a recipe. The
// snapshot comes first, as in pricing.
const std::vector<Composant>* recetteDeLigne(const LigneDevis& l) {
  if (l.ouvrage_snapshot) return &l.ouvrage_snapshot->composants;
  if (l.manuel_recette && !l.manuel_recette->empty()) return &*l.manuel_recette;
  return nullptr;
}

}  // namespace

TotauxDevis totauxDevis(const Devis& devis, const IndexMateriaux& materiaux, const Parametres& parametres) {
  const ArbreLignes arbre(devis.lignes);
  double cout = 0, heures = 0, matieres = 0;
  for (std::size_t i = 0; i < devis.lignes.size(); ++i) {
    const LigneDevis& l = devis.lignes[i];
    // Cost and the two quantities use different tests: cost follows the lines the tree counts as
    // priced, while materials and hours come from the leaves.
    if (arbre.estChiffree(i)) cout += montantLigne(l);
    if (!arbre.estFeuille(i)) continue;
    if (const auto d = decompositionLigne(l, materiaux, parametres))
      matieres += d->cout_matieres_ht * l.quantite;
    heures += heuresLigne(l, parametres);
  }
  TotauxDevis t;
  t.total_cout_ht = arrondirCentimes(cout);
  // Markups apply to the quote's whole cost, not line by line, so the total can differ from the
  // sum of the lines' selling prices.
  const MargesGlobales m = margesGlobalesDevis(t.total_cout_ht, parametres, devis.pricing);
  t.total_pv_ht = arrondirCentimes(m.prix_vente_ht);
  // With a cost of 1000 and a price of 1320, a 5 % discount leaves 1254.00; VAT at 20 % adds
  // 250.80, for 1504.80 in all. The margin is 254.00, or 20.26 % of the discounted price.
  t.total_vente_ht = arrondirCentimes(t.total_pv_ht * (1 - devis.remise_globale_pct / 100));
  const double tva = tauxTvaDevis(devis, parametres) / 100 * t.total_vente_ht;
  t.total_vente_tva = arrondirCentimes(tva);
  t.total_vente_ttc = arrondirCentimes(t.total_vente_ht + tva);
  const double marge = t.total_vente_ht - t.total_cout_ht;
  t.marge_brute_ht = arrondirCentimes(marge);
  // The test avoids dividing by zero, for instance after a 100 % discount.
  t.marge_pct = t.total_vente_ht > 0 ? arrondirCentimes(marge / t.total_vente_ht * 100) : 0;
  // These three amounts are taken before the discount, so they add up towards `total_pv_ht` and
  // not `total_vente_ht`.
  t.total_frais_chantier = arrondirCentimes(m.frais_chantier_ht);
  t.total_overhead = arrondirCentimes(m.overhead_ht);
  t.total_benefice_aleas = arrondirCentimes(m.benefice_aleas_ht);
  t.heures_main_oeuvre = arrondirCentimes(heures);
  t.cout_materiaux_ht = arrondirCentimes(matieres);
  return t;
}

namespace {

// One priced line's share of the subtotals, before rounding.
TotauxBranche partLigne(const LigneDevis& l, double tauxHoraire) {
  // A quantity that is NaN or infinite counts as 0; otherwise it would spread to the subtotals of
  // every line above.
  const double q = std::isfinite(l.quantite) ? l.quantite : 0;
  const DebourseSecManuel p = postesLigne(l);
  const double mat = p.cout_matieres_ht, mo = p.cout_main_oeuvre_ht, matl = p.cout_materiel_ht,
               st = p.cout_sous_traitance_ht.value_or(0);
  // Hours stored on the line win, even at 0; labour cost over the rate is the fallback.
  const double heures = l.heures_unitaires ? *l.heures_unitaires : tauxHoraire > 0 ? mo / tauxHoraire : 0;
  // Filled by position, so the values must follow the field order of `TotauxBranche`: all are
  // doubles, and a swap would compile. A line without decomposition adds nothing to `pvTotal`.
  return {heures * q, st * q, matl * q, mat * q, mo * q, l.prix_unitaire_ht * q,
          (l.prix_decompose ? l.prix_decompose->prix_vente_ht : 0) * q};
}

void ajouter(TotauxBranche& t, const TotauxBranche& p) {
  t.heuresTotal += p.heuresTotal;
  t.sousTraitanceTotal += p.sousTraitanceTotal;
  t.materielTotal += p.materielTotal;
  t.matieresTotal += p.matieresTotal;
  t.mainOeuvreTotal += p.mainOeuvreTotal;
  t.dsTotal += p.dsTotal;
  t.pvTotal += p.pvTotal;
}

// Called once the sums are complete; rounding earlier would let cent errors pile up.
void arrondir(TotauxBranche& t) {
  for (double* total : {&t.heuresTotal, &t.sousTraitanceTotal, &t.materielTotal, &t.matieresTotal,
                        &t.mainOeuvreTotal, &t.dsTotal, &t.pvTotal})
    *total = arrondirCentimes(*total);
}

}  // namespace

TotauxBranche sousTotauxBranche(const std::vector<LigneDevis>& lignes, std::string_view idBranche,
                                double tauxHoraire) {
  const ArbreLignes arbre(lignes);
  const auto sommet = arbre.indice(idBranche);
  // An unknown id gives a subtotal of zeros, not an error.
  if (!sommet) return {};
  TotauxBranche t;
  for (std::size_t i : arbre.branche(*sommet))
    if (arbre.estChiffree(i)) ajouter(t, partLigne(lignes[i], tauxHoraire));
  arrondir(t);
  return t;
}

// Gives each line the subtotal of its whole branch, at the same index as in `lignes`.
std::vector<TotauxBranche> sousTotauxParBranche(const std::vector<LigneDevis>& lignes, double tauxHoraire) {
  const ArbreLignes arbre(lignes);
  std::vector<TotauxBranche> totaux(lignes.size());
  // Parents before children, then summed from the leaves up: linear even on a deep parent chain.
  std::vector<std::size_t> ordre;
  ordre.reserve(lignes.size());
  for (std::size_t i = 0; i < lignes.size(); ++i)
    if (!arbre.parent(i)) ordre.push_back(i);
  // `ordre` serves as a queue that grows while it is read, hence the index rather than an
  // iterator. Each line's children are appended after it.
  for (std::size_t k = 0; k < ordre.size(); ++k)
    for (std::size_t e : arbre.enfants(ordre[k])) ordre.push_back(e);
  // Each priced line starts with its own share, the others with zeros.
  for (std::size_t i : ordre)
    if (arbre.estChiffree(i)) totaux[i] = partLigne(lignes[i], tauxHoraire);
  // Read backwards, a line comes after all its descendants, so its total is complete when it is
  // added to its parent.
  for (auto k = ordre.rbegin(); k != ordre.rend(); ++k)
    if (const auto p = arbre.parent(*k)) ajouter(totaux[*p], totaux[*k]);
  // Done last, so parents add exact amounts: two children of 0.334 each show 0.33, and their
  // parent 0.67.
  for (auto& t : totaux) arrondir(t);
  return totaux;
}

std::vector<BesoinMateriau> besoinsMateriaux(const Devis& devis, const IndexMateriaux& materiaux) {
  const ArbreLignes arbre(devis.lignes);
  std::vector<BesoinMateriau> besoins;
  // Rows by reference and unit; a material typed without reference by its name, unit and unit
  // price, since nothing else says two typed names are one supply. Different units never merge.
  std::unordered_map<std::string, std::size_t> parCle;
  for (std::size_t i = 0; i < devis.lignes.size(); ++i) {
    const LigneDevis& l = devis.lignes[i];
    // Keeping to leaves prevents a grouping line's recipe from being counted on top of its phases.
    const std::vector<Composant>* recette = arbre.estFeuille(i) ? recetteDeLigne(l) : nullptr;
    if (!recette) continue;
    for (const Composant& c : *recette) {
      if (c.type != TypeComposant::materiau) continue;
      const double quantite = c.quantite * l.quantite;
      // The "r" and "n" prefixes keep a reference and a typed name apart even when their text is
      // the same; the separator stops two neighbouring parts from running into each other.
      std::string cle = (c.ref_id ? "r\x1f" + *c.ref_id : "n\x1f" + c.nom) + "\x1f" + normaliserUnite(c.unite);
      if (!c.ref_id) {
        char prix[32];
        // Seventeen significant digits tell any two different doubles apart, so prices share a row
        // only when they are equal.
        std::snprintf(prix, sizeof prix, "\x1f%.17g", c.prix_unitaire_override.value_or(0));
        cle += prix;
      }
      // The index stored is that of the row appended below, so nothing may be added to `besoins`
      // in between.
      const auto [it, nouveau] = parCle.try_emplace(std::move(cle), besoins.size());
      if (!nouveau) {
        BesoinMateriau& b = besoins[it->second];
        b.quantite += quantite;
        // The first component seen sets the row's name, unit and price. Later ones add quantity,
        // and the total is recomputed at that first price: 2 kg × 10 m² and then 3 kg × 5 m² make
        // 35 kg.
        b.total_ht = b.quantite * b.prix_unitaire_ht;
        continue;
      }
      const auto catalogue = c.ref_id ? materiaux.find(*c.ref_id) : materiaux.end();
      // Null for a typed material and for a reference the catalogue does not hold; name and price
      // then come from the component.
      const Materiau* m = catalogue != materiaux.end() ? &catalogue->second : nullptr;
      BesoinMateriau& b = besoins.emplace_back();
      b.materiau_id = c.ref_id;
      b.nom = m ? m->nom : c.nom;
      b.unite = c.unite;
      b.quantite = quantite;
      b.prix_unitaire_ht = m ? coutUnitaireMateriau(*m, c) : c.prix_unitaire_override.value_or(0);
      b.total_ht = b.prix_unitaire_ht * quantite;
      b.fournisseur = m ? m->fournisseur : std::nullopt;
    }
  }
  // Sort keys are computed once per row and paired with the row's index, so the sort moves light
  // pairs instead of whole rows.
  std::vector<std::pair<std::u32string, std::size_t>> ordre;
  ordre.reserve(besoins.size());
  for (std::size_t i = 0; i < besoins.size(); ++i) ordre.emplace_back(cleTri(besoins[i].nom), i);
  std::sort(ordre.begin(), ordre.end());  // equal names keep their first-seen order through the index
  std::vector<BesoinMateriau> tries;
  tries.reserve(besoins.size());
  for (const auto& [cle, i] : ordre) tries.push_back(std::move(besoins[i]));
  return tries;
}

}  // namespace merovak::pricing
