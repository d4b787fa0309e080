#include "app/pricing/totaux.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "app/core/texte.hpp"
#include "app/pricing/arbre.hpp"
#include "app/pricing/arrondi.hpp"
#include "app/pricing/chaine.hpp"
#include "app/pricing/lignes.hpp"
#include "app/pricing/ouvrages.hpp"

namespace merovak::pricing {
namespace {

double heuresLigne(const LigneDevis& l, const Parametres& p) {
  if (l.ouvrage_snapshot) return heuresMainOeuvreOuvrage(*l.ouvrage_snapshot) * l.quantite;
  if (l.manuel_recette && !l.manuel_recette->empty()) return heuresMainOeuvre(*l.manuel_recette) * l.quantite;
  if (l.manuel_ds && p.taux_horaire_moyen > 0)
    return l.manuel_ds->cout_main_oeuvre_ht / p.taux_horaire_moyen * l.quantite;
  return 0;
}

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
    if (arbre.estChiffree(i)) cout += montantLigne(l);
    if (!arbre.estFeuille(i)) continue;
    if (const auto d = decompositionLigne(l, materiaux, parametres))
      matieres += d->cout_matieres_ht * l.quantite;
    heures += heuresLigne(l, parametres);
  }
  TotauxDevis t;
  t.total_cout_ht = arrondirCentimes(cout);
  const MargesGlobales m = margesGlobalesDevis(t.total_cout_ht, parametres, devis.pricing);
  t.total_pv_ht = arrondirCentimes(m.prix_vente_ht);
  t.total_vente_ht = arrondirCentimes(t.total_pv_ht * (1 - devis.remise_globale_pct / 100));
  const double tva = tauxTvaDevis(devis, parametres) / 100 * t.total_vente_ht;
  t.total_vente_tva = arrondirCentimes(tva);
  t.total_vente_ttc = arrondirCentimes(t.total_vente_ht + tva);
  const double marge = t.total_vente_ht - t.total_cout_ht;
  t.marge_brute_ht = arrondirCentimes(marge);
  t.marge_pct = t.total_vente_ht > 0 ? arrondirCentimes(marge / t.total_vente_ht * 100) : 0;
  t.total_frais_chantier = arrondirCentimes(m.frais_chantier_ht);
  t.total_overhead = arrondirCentimes(m.overhead_ht);
  t.total_benefice_aleas = arrondirCentimes(m.benefice_aleas_ht);
  t.heures_main_oeuvre = arrondirCentimes(heures);
  t.cout_materiaux_ht = arrondirCentimes(matieres);
  return t;
}

TotauxBranche sousTotauxBranche(const std::vector<LigneDevis>& lignes, std::string_view idBranche,
                                double tauxHoraire) {
  const ArbreLignes arbre(lignes);
  const auto sommet = arbre.indice(idBranche);
  if (!sommet) return {};
  TotauxBranche t;
  for (std::size_t i : arbre.branche(*sommet)) {
    if (!arbre.estChiffree(i)) continue;
    const LigneDevis& l = lignes[i];
    const double q = std::isfinite(l.quantite) ? l.quantite : 0;
    double mat = 0, mo = 0, matl = 0, st = 0;
    if (l.prix_decompose) {
      mat = l.prix_decompose->cout_matieres_ht;
      mo = l.prix_decompose->cout_main_oeuvre_ht;
      matl = l.prix_decompose->cout_materiel_ht;
      st = l.prix_decompose->cout_sous_traitance_ht;
    } else if (l.manuel_ds) {
      mat = l.manuel_ds->cout_matieres_ht;
      mo = l.manuel_ds->cout_main_oeuvre_ht;
      matl = l.manuel_ds->cout_materiel_ht;
      st = l.manuel_ds->cout_sous_traitance_ht.value_or(0);
    }
    const double heures = l.heures_unitaires ? *l.heures_unitaires : tauxHoraire > 0 ? mo / tauxHoraire : 0;
    t.heuresTotal += heures * q;
    t.sousTraitanceTotal += st * q;
    t.materielTotal += matl * q;
    t.matieresTotal += mat * q;
    t.mainOeuvreTotal += mo * q;
    t.dsTotal += l.prix_unitaire_ht * q;
    t.pvTotal += (l.prix_decompose ? l.prix_decompose->prix_vente_ht : 0) * q;
  }
  for (double* total : {&t.heuresTotal, &t.sousTraitanceTotal, &t.materielTotal, &t.matieresTotal,
                        &t.mainOeuvreTotal, &t.dsTotal, &t.pvTotal})
    *total = arrondirCentimes(*total);
  return t;
}

std::vector<BesoinMateriau> besoinsMateriaux(const Devis& devis, const IndexMateriaux& materiaux) {
  const ArbreLignes arbre(devis.lignes);
  std::vector<BesoinMateriau> lignes;
  std::unordered_map<std::string, std::size_t> parCle;
  for (std::size_t i = 0; i < devis.lignes.size(); ++i) {
    const LigneDevis& l = devis.lignes[i];
    const std::vector<Composant>* recette = arbre.estFeuille(i) ? recetteDeLigne(l) : nullptr;
    if (!recette) continue;
    for (const Composant& c : *recette) {
      if (c.type != TypeComposant::materiau) continue;
      const double quantite = c.quantite * l.quantite;
      std::string cle = c.ref_id ? *c.ref_id : "nom:" + c.nom;
      if (const auto it = parCle.find(cle); it != parCle.end()) {
        BesoinMateriau& b = lignes[it->second];
        b.quantite += quantite;
        b.total_ht = b.quantite * b.prix_unitaire_ht;
        continue;
      }
      const auto catalogue = c.ref_id ? materiaux.find(*c.ref_id) : materiaux.end();
      const Materiau* m = catalogue != materiaux.end() ? &catalogue->second : nullptr;
      BesoinMateriau b;
      b.materiau_id = c.ref_id;
      b.nom = m ? m->nom : c.nom;
      b.unite = c.unite;
      b.quantite = quantite;
      b.prix_unitaire_ht =
          m ? coutUnitaireMateriau(materiauAvecSurcharges(*m, c)) : c.prix_unitaire_override.value_or(0);
      b.total_ht = b.prix_unitaire_ht * quantite;
      b.fournisseur = m ? m->fournisseur : std::nullopt;
      parCle.emplace(std::move(cle), lignes.size());
      lignes.push_back(std::move(b));
    }
  }
  std::stable_sort(lignes.begin(), lignes.end(), [](const BesoinMateriau& a, const BesoinMateriau& b) {
    return comparerTexte(a.nom, b.nom) < 0;
  });
  return lignes;
}

}  // namespace merovak::pricing
