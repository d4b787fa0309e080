/*
 * Prices one recipe component and creates blank ones. `coutComposant` scales the quantity, then
 * branches on the type: labour uses an hourly rate, equipment tries several price sources in turn,
 * and material uses its override or the catalogue. The tool and machine helpers return an empty
 * optional for "no price", which lets the next source be tried. Nothing is rounded here, though
 * machine prices arrive already rounded from `coutUnitaireEngin`.
 */
#include "app/pricing/composants.hpp"

#include "app/core/identifiants.hpp"
#include "app/pricing/engins.hpp"
#include "app/pricing/outils.hpp"
#include "app/pricing/unites.hpp"

namespace merovak::pricing {
namespace {

std::optional<double> prixOutil(const Composant& c, const ContexteChiffrage& contexte) {
  if (!c.materiel_reutilisable_id || !contexte.materielsReutilisablesIndex) return std::nullopt;
  const auto it = contexte.materielsReutilisablesIndex->find(*c.materiel_reutilisable_id);
  if (it == contexte.materielsReutilisablesIndex->end()) return std::nullopt;
  // The component's own mode goes before the tool's default; with neither, the tool gives no price
  // and the machine is tried.
  const auto mode = c.mode_calcul_materiel ? c.mode_calcul_materiel : modeCalculParDefaut(it->second);
  if (!mode) return std::nullopt;
  return coutOutil(it->second, *mode, c.marge_materiel_pct.value_or(0));
}

std::optional<double> prixEngin(const Composant& c, const ContexteChiffrage& contexte) {
  if (!c.engin_id || !contexte.enginsIndex) return std::nullopt;
  const auto it = contexte.enginsIndex->find(*c.engin_id);
  if (it == contexte.enginsIndex->end()) return std::nullopt;
  return coutUnitaireEngin(it->second, c.conditions_engin);
}

// A 0 from the override or the tool is a present value and ends the search; an empty result moves
// on.
double prixEquipement(const Composant& c, const ContexteChiffrage& contexte) {
  if (c.prix_unitaire_override) return *c.prix_unitaire_override;
  if (const auto outil = prixOutil(c, contexte)) return *outil;
  return prixEngin(c, contexte).value_or(0);
}

// Only materials are bulked; labour and equipment never are.
double quantiteAvecFacteur(const Composant& c, double facteur) {
  return c.type == TypeComposant::materiau ? c.quantite * facteur : c.quantite;
}

// Transport and handling add up on the purchase price, and losses then apply to that sum. For 100
// with 5 %, 3 % and 10 %: 100 × 1.08 × 1.10 = 118.8. A missing percentage counts as 0.
double coutMateriau(double prix, std::optional<double> transport, std::optional<double> manutention,
                    std::optional<double> pertes) {
  const double t = transport.value_or(0), m = manutention.value_or(0), l = pertes.value_or(0);
  return prix * (1 + t / 100 + m / 100) * (1 + l / 100);
}

}  // namespace

double quantiteEffective(const Composant& composant, std::string_view uniteOuvrage) {
  return quantiteAvecFacteur(composant, facteurFoisonnement(uniteOuvrage));
}

// Works on a copy, so the catalogue record stays unchanged. An override of 0 is present and
// replaces the material's value.
Materiau materiauAvecSurcharges(const Materiau& materiau, const Composant& composant) {
  Materiau m = materiau;
  if (composant.prix_achat_ht_override) m.prix_achat_ht = *composant.prix_achat_ht_override;
  if (composant.frais_transport_pct_override) m.frais_transport_pct = composant.frais_transport_pct_override;
  if (composant.frais_manutention_pct_override)
    m.frais_manutention_pct = composant.frais_manutention_pct_override;
  if (composant.pertes_pct_override) m.pertes_pct = composant.pertes_pct_override;
  return m;
}

double coutUnitaireMateriau(const Materiau& materiau) {
  return coutMateriau(materiau.prix_achat_ht, materiau.frais_transport_pct, materiau.frais_manutention_pct,
                      materiau.pertes_pct);
}

// Must apply the same overrides as `materiauAvecSurcharges`; a new override belongs in both.
double coutUnitaireMateriau(const Materiau& m, const Composant& c) {
  return coutMateriau(
      c.prix_achat_ht_override.value_or(m.prix_achat_ht),
      c.frais_transport_pct_override ? c.frais_transport_pct_override : m.frais_transport_pct,
      c.frais_manutention_pct_override ? c.frais_manutention_pct_override : m.frais_manutention_pct,
      c.pertes_pct_override ? c.pertes_pct_override : m.pertes_pct);
}

double coutComposant(const Composant& composant, const IndexMateriaux& materiaux,
                     const Parametres& parametres, const ContexteChiffrage& contexte) {
  return coutComposant(composant, materiaux, parametres, contexte,
                       facteurFoisonnement(contexte.uniteOuvrage.value_or("u")));
}

double coutComposant(const Composant& composant, const IndexMateriaux& materiaux,
                     const Parametres& parametres, const ContexteChiffrage& contexte, double facteur) {
  const double q = quantiteAvecFacteur(composant, facteur);
  switch (composant.type) {
    case TypeComposant::main_oeuvre:
      // The rate multiplies hours and workers: 30 × 2 h × 3 workers = 180. One worker is assumed
      // when the number is absent.
      return composant.prix_unitaire_override.value_or(parametres.taux_horaire_moyen) * q *
             composant.effectif_travailleurs.value_or(1);
    case TypeComposant::materiel:
    case TypeComposant::engin:
      return prixEquipement(composant, contexte) * q;
    // Returns before the override is looked at, so an unknown type costs 0 even with a price set.
    case TypeComposant::inconnu:
      return 0;
    case TypeComposant::materiau:
      break;
  }
  // The override stands for the full unit cost, so no transport, handling or losses are added, but
  // the bulked quantity still applies: 10 × (2 × 1.25) = 25.
  if (composant.prix_unitaire_override) return *composant.prix_unitaire_override * q;
  if (!composant.ref_id) return 0;
  const auto it = materiaux.find(*composant.ref_id);
  if (it == materiaux.end()) return 0;
  return coutUnitaireMateriau(it->second, composant) * q;
}

Composant nouveauComposant(TypeComposant type) {
  Composant c;
  c.type = type;
  c.quantite = 1;
  c.localId = nouvelIdentifiant();
  // Material and unknown types get neither a name nor a role here; those fields keep the defaults
  // of the record.
  switch (type) {
    case TypeComposant::engin:
      c.nom = "Engin / véhicule";
      c.unite = "rotation";
      c.materiel_role = RoleMateriel::location;
      break;
    case TypeComposant::main_oeuvre:
      c.nom = "Main d’œuvre";
      c.unite = "h";
      c.effectif_travailleurs = 1;
      break;
    case TypeComposant::materiel:
      c.nom = "Matériel";
      c.unite = "u";
      c.materiel_role = RoleMateriel::autre;
      break;
    case TypeComposant::materiau:
    case TypeComposant::inconnu:
      c.unite = "u";
      break;
  }
  return c;
}

}  // namespace merovak::pricing
