/*
 * Writes the statistics records as JSON objects, one way only. The library finds these overloads
 * through the namespace of the type, so a record nested in another, such as the status counts or
 * the remarks, is converted by its own overload. They must therefore stay in this namespace.
 * Figures go out as computed, without rounding here.
 */
#include "app/analytics/json.hpp"

#include "app/core/codes.hpp"

namespace merovak::analytics {

using nlohmann::json;

// Used for the `statuts` member of both the dashboard and the global statistics, so a key changed
// here changes in both.
void to_json(json& j, const ComptesStatuts& s) {
  j = {{"brouillon", s.brouillon}, {"envoye", s.envoye}, {"accepte", s.accepte},
       {"refuse", s.refuse},       {"facture", s.facture}};
}

void to_json(json& j, const TableauDeBord& t) {
  // `DevisRecent` has no overload of its own, so its entries are built by hand. Starting from an
  // explicit array makes a store without quotes give [] and not null.
  json derniers = json::array();
  for (const DevisRecent& d : t.derniers_devis)
    derniers.push_back({{"id", d.id},
                        {"nom_chantier", d.nom_chantier},
                        {"numero", d.numero},
                        {"statut", code(d.statut)},
                        {"total_vente_ht", d.total_vente_ht},
                        {"marge_pct", d.marge_pct}});
  const PremiersPas& p = t.premiers_pas;
  // `derniers` is moved into the result and must not be used after this statement. `faits` is
  // worked out from the four flags beside it: settings and one quote done give 2.
  j = {{"volume_devis", t.volume_devis},
       {"marge_brute", t.marge_brute},
       {"nb_ouvrages", t.nb_ouvrages},
       {"nb_materiaux", t.nb_materiaux},
       {"nb_engins", t.nb_engins},
       {"nb_materiels", t.nb_materiels},
       {"nb_clients", t.nb_clients},
       {"nb_devis", t.nb_devis},
       {"statuts", t.statuts},
       {"derniers_devis", std::move(derniers)},
       {"premiers_pas",
        {{"parametres", p.parametres},
         {"materiaux", p.materiaux},
         {"ouvrages", p.ouvrages},
         {"devis", p.devis},
         {"faits", p.faits()}}}};
}

// The last three members are derived from `statuts` at writing time, so they agree with the
// counts. Two drafts, three sent, four accepted, one refused and one invoiced give a total of 11,
// with 5 `gagnes` and 9 `decides`.
void to_json(json& j, const StatistiquesGlobales& g) {
  j = {{"acceptance_rate", g.acceptance_rate},
       {"volume", g.volume},
       {"marge_moyenne", g.marge_moyenne},
       {"ecart_moyen", g.ecart_moyen},
       {"statuts", g.statuts},
       {"total", g.statuts.total()},
       {"gagnes", g.statuts.gagnes()},
       {"decides", g.statuts.decides()}};
}

void to_json(json& j, const StatistiquesOuvrage& o) {
  j = {{"ouvrage_id", o.ouvrage_id},
       {"nom", o.nom},
       {"count_devis", o.count_devis},
       {"prix_moyen", o.prix_moyen},
       {"prix_min", o.prix_min},
       {"prix_max", o.prix_max},
       {"prix_median", o.prix_median},
       {"acceptance_rate", o.acceptance_rate},
       {"marge_moyenne", o.marge_moyenne},
       {"ecart_moyen", o.ecart_moyen},
       {"evolution_30j_pct", o.evolution_30j_pct},
       {"derniere_utilisation", o.derniere_utilisation}};
}

void to_json(json& j, const Repartition& r) {
  j = {{"cle", r.cle},
       {"count", r.count},
       {"prix_moyen", r.prix_moyen},
       {"prix_median", r.prix_median},
       {"acceptance_rate", r.acceptance_rate},
       {"marge_moyenne", r.marge_moyenne}};
}

// `code` turns the level into its text; the library would otherwise write a plain enum as its
// number.
void to_json(json& j, const Insight& i) { j = {{"niveau", code(i.niveau)}, {"title", i.title}, {"detail", i.detail}}; }

// The members are converted by the overloads for their own types, and lists keep the order they
// have in the record.
void to_json(json& j, const Tendances& t) {
  j = {{"global", t.global},       {"ouvrages", t.ouvrages},   {"parRegion", t.parRegion},
       {"parSegment", t.parSegment}, {"parSaison", t.parSaison}, {"insights", t.insights}};
}

void to_json(json& j, const PointMensuel& p) { j = {{"mois", p.mois}, {"prix_moyen", p.prix_moyen}, {"count", p.count}}; }

// For bands built by `tranchesPrix`, `count` less `acceptes` and `refuses` leaves the offers still
// waiting for an answer.
void to_json(json& j, const TranchePrix& t) {
  j = {{"label", t.label},
       {"count", t.count},
       {"acceptes", t.acceptes},
       {"refuses", t.refuses},
       {"acceptance_rate", t.acceptance_rate}};
}

}  // namespace merovak::analytics
