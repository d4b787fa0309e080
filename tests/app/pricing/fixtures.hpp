/*
 * Builds the machine-independent records that the pricing tests share: markups, recipe components,
 * catalogue materials, work packages and quote lines. Each builder fills a few fields and leaves
 * the others at their record defaults, so expected values in the tests also depend on those
 * defaults. The quote lines come out unpriced; a test prices them or sets a price itself.
 */
#pragma once
// Small builders for pricing tests: records with only the fields a case needs.
#include <optional>
#include <string>

#include "app/core/records.hpp"

namespace merovak::pricing::test {

// Short mark for an absent optional, so that table rows stay readable.
inline constexpr std::nullopt_t _ = std::nullopt;

// An absent percentage falls back to the next settings, whereas 0 is a real markup of nothing.
inline ParametresMarge marge(std::optional<double> fc, std::optional<double> fop, std::optional<double> fg,
                             std::optional<double> ba) {
  ParametresMarge m;
  m.frais_chantier_pct = fc;
  m.frais_operation_pct = fop;
  m.frais_generaux_pct = fg;
  m.benefice_aleas_pct = ba;
  return m;
}

// The quantity is hours per unit of work. With a crew size the hours are multiplied: 1.5 h with 2
// workers counts as 3 h.
inline Composant mainOeuvre(double heures, std::optional<double> effectif = std::nullopt) {
  Composant c;
  c.type = TypeComposant::main_oeuvre;
  c.nom = "Maçon";
  c.unite = "h";
  c.quantite = heures;
  c.effectif_travailleurs = effectif;
  return c;
}

// Takes its price from the catalogue through ref_id; the name set here serves when the catalogue
// has no such entry.
inline Composant materiau(const std::string& refId, double quantite) {
  Composant c;
  c.type = TypeComposant::materiau;
  c.nom = "Matériau " + refId;
  c.quantite = quantite;
  c.ref_id = refId;
  return c;
}

inline Composant materiauParNom(const std::string& nom, double quantite, std::optional<double> prix) {
  Composant c;
  c.type = TypeComposant::materiau;
  c.nom = nom;
  c.quantite = quantite;
  c.prix_unitaire_override = prix;
  return c;
}

inline Materiau materiauCatalogue(const std::string& id, double prix,
                                  std::optional<double> transport = std::nullopt,
                                  std::optional<double> manutention = std::nullopt,
                                  std::optional<double> pertes = std::nullopt) {
  Materiau m;
  m.id = id;
  m.nom = "Catalogue " + id;
  m.unite = "sac";
  m.prix_achat_ht = prix;
  m.frais_transport_pct = transport;
  m.frais_manutention_pct = manutention;
  m.pertes_pct = pertes;
  return m;
}

inline Ouvrage ouvrage(const std::string& id, const std::string& unite, std::vector<Composant> composants) {
  Ouvrage o;
  o.id = id;
  o.nom = "Ouvrage " + id;
  o.unite = unite;
  o.composants = std::move(composants);
  return o;
}

}  // namespace merovak::pricing::test

namespace merovak::pricing::test {

inline LigneDevis lot(const std::string& id) {
  LigneDevis l;
  l.id = id;
  l.designation = "Lot " + id;
  l.type_ligne = TypeLigne::section;
  return l;
}

// A price line with a typed breakdown, optionally under a parent.
inline LigneDevis ligneDs(const std::string& id, double quantite, DebourseSecManuel ds,
                          std::optional<std::string> parent = std::nullopt, const std::string& unite = "u") {
  // The breakdown is given in the order materials, labour, equipment, sub-contracting.
  // prix_unitaire_ht is not derived from it here.
  LigneDevis l;
  l.id = id;
  l.designation = "Ligne " + id;
  l.type_ligne = TypeLigne::prestation;
  l.unite = unite;
  l.quantite = quantite;
  l.manuel_ds = ds;
  l.ligne_parent_id = std::move(parent);
  return l;
}

}  // namespace merovak::pricing::test
