/*
 * Builds the start page figures in one pass over the quotes, then picks the latest ones. Each
 * quote is priced once; its totals are kept at the quote's own index, feed the two sums and are
 * read again for the latest list.
 */
#include "app/analytics/tableau_de_bord.hpp"

#include <algorithm>

#include "app/core/texte.hpp"
#include "app/pricing/totaux.hpp"

namespace merovak::analytics {

TableauDeBord tableauDeBord(const std::vector<Devis>& devis, const Parametres& parametres,
                            const CompteursCatalogue& catalogue) {
  TableauDeBord t;
  t.nb_ouvrages = catalogue.ouvrages;
  t.nb_materiaux = catalogue.materiaux;
  t.nb_engins = catalogue.engins;
  t.nb_materiels = catalogue.materiels;
  t.nb_clients = catalogue.clients;
  t.nb_devis = static_cast<std::int64_t>(devis.size());

  const pricing::IndexMateriaux aucunMateriau;
  std::vector<pricing::TotauxDevis> totaux;
  totaux.reserve(devis.size());
  double volume = 0, marge = 0;
  for (const Devis& d : devis) {
    totaux.push_back(pricing::totauxDevis(d, aucunMateriau, parametres));
    volume += totaux.back().total_vente_ht;
    marge += totaux.back().marge_brute_ht;
    t.statuts.compter(d.statut);
  }
  // Each total is in cents already; rounding the sums drops the doubles' drift.
  t.volume_devis = r2(volume);
  t.marge_brute = r2(marge);

  // Indexes are sorted, not quotes, so each one still leads to the matching entry of `totaux`.
  std::vector<std::size_t> ordre(devis.size());
  for (std::size_t i = 0; i < ordre.size(); ++i) ordre[i] = i;
  // With three quotes, `n` is 3 and the sort stays within the list.
  const std::size_t n = std::min(kDerniersDevis, ordre.size());
  std::partial_sort(ordre.begin(), ordre.begin() + static_cast<std::ptrdiff_t>(n), ordre.end(),
                    [&](std::size_t a, std::size_t b) {
                      if (devis[a].modifie_le != devis[b].modifie_le) return devis[a].modifie_le > devis[b].modifie_le;
                      // Quotes changed at the same moment keep their incoming order, which the
                      // partial sort alone would not guarantee.
                      return a < b;
                    });
  for (std::size_t k = 0; k < n; ++k) {
    const Devis& d = devis[ordre[k]];
    t.derniers_devis.push_back({d.id, d.nom_chantier, d.numero, d.statut, totaux[ordre[k]].total_vente_ht,
                                totaux[ordre[k]].marge_pct});
  }

  // A name made only of blanks does not count as filled in.
  t.premiers_pas.parametres = !rogner(parametres.nom_entreprise).empty() && parametres.taux_horaire_moyen > 0;
  t.premiers_pas.materiaux = catalogue.materiaux > 0;
  t.premiers_pas.ouvrages = catalogue.ouvrages > 0;
  // Any quote completes this step, even a draft.
  t.premiers_pas.devis = !devis.empty();
  return t;
}

}  // namespace merovak::analytics
