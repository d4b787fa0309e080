/*
 * Turns a quote's priced lines into full-price billing lines, sorted by `ordre`, with equal orders
 * kept in quote order. Blank names and units get a placeholder.
 */
#include "app/invoices/base_devis.hpp"

#include <algorithm>

#include "app/documents/modele_devis.hpp"
#include "app/pricing/arbre.hpp"
#include "app/pricing/arrondi.hpp"

namespace merovak::invoices {

std::vector<LigneBase> baseFacturation(const Devis& devis, const Parametres& parametres) {
  const pricing::ArbreLignes arbre(devis.lignes);
  std::vector<const LigneDevis*> chiffrees;
  for (std::size_t i = 0; i < devis.lignes.size(); ++i)
    if (arbre.estChiffree(i)) chiffrees.push_back(&devis.lignes[i]);
  std::stable_sort(chiffrees.begin(), chiffrees.end(),
                   [](const LigneDevis* a, const LigneDevis* b) { return a->ordre < b->ordre; });
  const double coefficient = 1 - devis.remise_globale_pct / 100;
  std::vector<LigneBase> res;
  for (const LigneDevis* l : chiffrees) {
    LigneBase b;
    b.ligne_devis_id = l->id;
    b.designation = l->designation.empty() ? "—" : l->designation;
    b.unite = l->unite.empty() ? "u" : l->unite;
    b.quantite = l->quantite;
    // The discounted unit price is rounded before it is multiplied, so the amount matches the
    // price shown: 10.55 less 5 % is 10.0225, billed 10.02, and three units make 30.06, not 30.07.
    b.prix_unitaire_ht = pricing::arrondirCentimes(documents::prixUnitaireClient(*l, devis, parametres) * coefficient);
    b.tva = l->tva;
    b.montant_ht = pricing::arrondirCentimes(b.prix_unitaire_ht * b.quantite);
    res.push_back(std::move(b));
  }
  return res;
}

}  // namespace merovak::invoices
