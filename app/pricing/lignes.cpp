/*
 * Prices quote lines and turns them into work packages and back. A line's source (typed breakdown,
 * own recipe or frozen work package) goes through the decomposition functions, and the resulting
 * direct cost is written back to the line. For a whole quote, `rechiffrerLignes` first prices the
 * lines one by one, then replaces each price line that has children by an aggregate of them. Lines
 * are taken by value or const reference and returned as new ones, so a caller has to store the
 * result.
 */
#include "app/pricing/lignes.hpp"

#include <algorithm>

#include "app/core/identifiants.hpp"
#include "app/core/texte.hpp"
#include "app/pricing/arbre.hpp"
#include "app/pricing/arrondi.hpp"
#include "app/pricing/chaine.hpp"
#include "app/pricing/ouvrages.hpp"

namespace merovak::pricing {
namespace {

// An empty recipe counts as none, so that a line falls through to its typed breakdown instead of
// being priced at 0.
bool aRecette(const LigneDevis& l) { return l.manuel_recette && !l.manuel_recette->empty(); }

// Without an override, an empty set of percentages is passed on, with no field set by the line.
ParametresMarge surcharge(const LigneDevis& l) { return l.pricing_override.value_or(ParametresMarge{}); }

// Works back from labour cost to hours: 90 € at 40 €/h gives 2.25 h. Without a rate above 0 the
// result is absent rather than 0, and the negated test sends a NaN rate the same way.
std::optional<double> heuresDepuisMainOeuvre(double coutMainOeuvre, const Parametres& p) {
  if (!(p.taux_horaire_moyen > 0)) return std::nullopt;
  return arrondirCentimes(coutMainOeuvre / p.taux_horaire_moyen);
}

// Keeps the three cost fields in step: `prix_unitaire_ht` and `cout_unitaire_ht` both hold the
// direct cost, never the selling price, which stays inside the decomposition. Setting one of them
// alone would make line amounts and decomposition disagree.
void fixerCout(LigneDevis& l, const PrixDecompose& d) {
  l.prix_unitaire_ht = d.debourse_sec;
  l.cout_unitaire_ht = d.debourse_sec;
  l.prix_decompose = d;
}

DebourseSecManuel ventilation(double matieres, double mainOeuvre, double materiel, double sousTraitance) {
  // Sub-contracting is kept only when not 0, as the stored line keeps it.
  return {matieres, mainOeuvre, materiel, sousTraitance != 0 ? std::optional(sousTraitance) : std::nullopt};
}

// Work unit for bulking: the line's own unit, whatever the unit of its work package.
ContexteChiffrage contexteLigne(const LigneDevis& l, const ContexteChiffrage& contexte) {
  ContexteChiffrage c = contexte;
  c.uniteOuvrage = l.unite;
  return c;
}

// Dereferences the recipe, so the caller checks `aRecette` first. The temporary package has no
// percentages of its own: the line's override applies directly over the settings.
PrixDecompose depuisRecette(const LigneDevis& l, const IndexMateriaux& materiaux, const Parametres& p,
                            const ContexteChiffrage& contexte) {
  return prixDecomposeOuvrage(recetteManuelle(l.designation, l.unite, *l.manuel_recette), materiaux, p,
                              l.pricing_override, contexteLigne(l, contexte));
}

// The caller makes sure the snapshot is there. Its own percentages still count, below those of the
// line's override.
PrixDecompose depuisSnapshot(const LigneDevis& l, const IndexMateriaux& materiaux, const Parametres& p,
                             const ContexteChiffrage& contexte) {
  return prixDecomposeOuvrage(*l.ouvrage_snapshot, materiaux, p, l.pricing_override,
                              contexteLigne(l, contexte));
}

// Running sums of the four components; sub-contracting is a plain number here, so that it can be
// added without testing for absence.
struct Postes4 {
  double matieres = 0, mainOeuvre = 0, materiel = 0, sousTraitance = 0;
};

// The decomposition comes before the typed breakdown because it is what the last pricing produced.
// A phase with a bare unit price yields zeros here, though its price still enters the unit cost in
// `agreger`.
Postes4 postesDePhase(const LigneDevis& phase) {
  if (phase.prix_decompose) {
    const auto& d = *phase.prix_decompose;
    return {d.cout_matieres_ht, d.cout_main_oeuvre_ht, d.cout_materiel_ht, d.cout_sous_traitance_ht};
  }
  if (phase.manuel_ds) {
    const auto& m = *phase.manuel_ds;
    return {m.cout_matieres_ht, m.cout_main_oeuvre_ht, m.cout_materiel_ht,
            m.cout_sous_traitance_ht.value_or(0)};
  }
  return {};
}

LigneDevis agreger(LigneDevis ligne, const std::vector<const LigneDevis*>& phases, const Parametres& p) {
  ligne.est_ligne_regroupement = true;
  if (phases.empty()) return ligne;
  // One phase in another unit switches all of them to weighting. Units are compared as exact text.
  // When they all match, unit costs are simply added and the phases' quantities play no part.
  const bool memeUnite = std::all_of(phases.begin(), phases.end(),
                                     [&](const LigneDevis* ph) { return ph->unite == ligne.unite; });
  Postes4 somme;
  double cout = 0;
  for (const LigneDevis* ph : phases) {
    // Phases in other units count for their share of the grouping line's quantity; the components
    // follow the same weighting as the unit cost so that both stay equal.
    const double part = memeUnite ? 1 : ligne.quantite > 0 ? ph->quantite / ligne.quantite : ph->quantite;
    // With 50 m² on the grouping line, a phase of 10 h at 40 € has a share of 10 / 50 = 0.2 and
    // adds 8 € per m². A grouping quantity not above 0 would break the division, so the phase's
    // whole quantity is taken instead.
    const Postes4 c = postesDePhase(*ph);
    somme.matieres += c.matieres * part;
    somme.mainOeuvre += c.mainOeuvre * part;
    somme.materiel += c.materiel * part;
    somme.sousTraitance += c.sousTraitance * part;
    cout += (ph->prix_decompose ? ph->prix_decompose->debourse_sec : ph->prix_unitaire_ht) * part;
  }
  const DebourseSecManuel ds =
      ventilation(arrondirCentimes(somme.matieres), arrondirCentimes(somme.mainOeuvre),
                  arrondirCentimes(somme.materiel), arrondirCentimes(somme.sousTraitance));
  double unitaire = arrondirCentimes(cout);
  // Cleared first: if the components add up to nothing, an earlier decomposition must not survive
  // next to the new unit cost.
  ligne.prix_decompose.reset();
  if (ds.cout_matieres_ht + ds.cout_main_oeuvre_ht + ds.cout_materiel_ht +
          ds.cout_sous_traitance_ht.value_or(0) >
      0) {
    ligne.prix_decompose = prixDecomposeDepuisDs(ds, p, surcharge(ligne));
    // The cost from the rounded components replaces the rounded sum of costs, so that unit price
    // and decomposition agree to the cent.
    unitaire = ligne.prix_decompose->debourse_sec;
  }
  ligne.prix_unitaire_ht = unitaire;
  ligne.cout_unitaire_ht = unitaire;
  ligne.manuel_ds = ds;
  // Hours follow the new breakdown now rather than at the next pricing.
  ligne.heures_unitaires = heuresDepuisMainOeuvre(ds.cout_main_oeuvre_ht, p);
  // Drops the other sources, leaving the breakdown just set. A recipe or snapshot left in place
  // would win over it at the next `rechiffrerLigne` and undo the aggregation.
  ligne.ds_saisie_directe = false;
  ligne.manuel_recette.reset();
  ligne.ouvrage_snapshot.reset();
  ligne.ouvrage_id.reset();
  return ligne;
}

// Builds a component that carries its own price as an override and has no catalogue reference.
Composant forfait(TypeComposant type, std::string nom, std::string unite, double quantite, double prix) {
  Composant c;
  c.type = type;
  c.nom = std::move(nom);
  c.unite = std::move(unite);
  c.quantite = quantite;
  c.prix_unitaire_override = prix;
  return c;
}

}  // namespace

double tauxTvaDevis(const Devis& devis, const Parametres& parametres) {
  return devis.tva_pct.value_or(parametres.taux_tva_defaut);
}

double prixVenteUnitaire(const LigneDevis& ligne, const Devis& devis, const Parametres& parametres) {
  // A stored selling price of 0 does not count; the line then falls through to its direct cost.
  if (ligne.prix_decompose && ligne.prix_decompose->prix_vente_ht > 0)
    return arrondirCentimes(ligne.prix_decompose->prix_vente_ht);
  // Run on a cost of 1, the markups come back as a single multiplier: if it were 1.32, a direct
  // cost of 50 € would sell at 66 €.
  if (ligne.prix_unitaire_ht > 0)
    return arrondirCentimes(ligne.prix_unitaire_ht * margesGlobalesDevis(1, parametres, devis.pricing).prix_vente_ht);
  return 0;
}

// For 12.34 € × 2.7 the amount is 33.318, so 33.32. `totauxDevis` adds these rounded amounts,
// which keeps the quote's cost equal to the sum of its line amounts.
double montantLigne(const LigneDevis& ligne) {
  return arrondirCentimes(ligne.prix_unitaire_ht * ligne.quantite);
}

// Name and unit get fallbacks so that a half-filled line can still be priced.
Ouvrage recetteManuelle(std::string_view designation, std::string_view unite,
                        std::vector<Composant> composants) {
  Ouvrage o;
  o.id = "__manuel_recette__";
  o.nom = rogner(designation);
  if (o.nom.empty()) o.nom = "Ligne";
  o.unite = rogner(unite);
  if (o.unite.empty()) o.unite = "u";
  o.composants = std::move(composants);
  o.cree_le = 0;
  return o;
}

LigneDevis rechiffrerLigne(LigneDevis ligne, const IndexMateriaux& materiaux, const Parametres& parametres,
                           const ContexteChiffrage& contexte) {
  const double taux = parametres.taux_horaire_moyen;
  // Direct entry is tested first, so a typed breakdown holds even when the line also has a recipe
  // or a snapshot.
  if (ligne.ds_saisie_directe && ligne.manuel_ds) {
    // Typed hours drive the labour cost; the hours themselves stay as typed.
    if (ligne.heures_unitaires && taux > 0)
      ligne.manuel_ds->cout_main_oeuvre_ht = arrondirCentimes(*ligne.heures_unitaires * taux);
    fixerCout(ligne, prixDecomposeDepuisDs(*ligne.manuel_ds, parametres, surcharge(ligne)));
    return ligne;
  }
  PrixDecompose d;
  // Past direct entry, a snapshot wins over recipe and breakdown, and a recipe over the breakdown.
  // The recipe's result is copied into `manuel_ds`, so the stored breakdown follows the recipe.
  if (!ligne.ouvrage_snapshot && aRecette(ligne)) {
    d = depuisRecette(ligne, materiaux, parametres, contexte);
    ligne.manuel_ds =
        ventilation(d.cout_matieres_ht, d.cout_main_oeuvre_ht, d.cout_materiel_ht, d.cout_sous_traitance_ht);
  } else if (!ligne.ouvrage_snapshot && ligne.manuel_ds) {
    d = prixDecomposeDepuisDs(*ligne.manuel_ds, parametres, surcharge(ligne));
  } else if (!ligne.ouvrage_snapshot) {
    return ligne;
  } else {
    d = depuisSnapshot(ligne, materiaux, parametres, contexte);
  }
  fixerCout(ligne, d);
  // Overwrites the unit hours, and clears them when there is no hourly rate. Direct entry has
  // returned earlier, which is what protects typed hours.
  ligne.heures_unitaires = heuresDepuisMainOeuvre(d.cout_main_oeuvre_ht, parametres);
  return ligne;
}

LigneDevis agregerLigneRegroupement(LigneDevis ligne, const std::vector<LigneDevis>& phases,
                                    const Parametres& parametres) {
  std::vector<const LigneDevis*> lignesPrix;
  for (const auto& ph : phases)
    if (estLignePrix(ph)) lignesPrix.push_back(&ph);
  return agreger(std::move(ligne), lignesPrix, parametres);
}

std::vector<LigneDevis> rechiffrerLignes(const std::vector<LigneDevis>& lignes,
                                         const IndexMateriaux& materiaux, const Parametres& parametres,
                                         const ContexteChiffrage& contexte) {
  // The tree works with positions in `lignes`; `chiffrees` keeps the same size and order, so one
  // index serves for both.
  const ArbreLignes arbre(lignes);
  std::vector<LigneDevis> chiffrees;
  chiffrees.reserve(lignes.size());
  for (std::size_t i = 0; i < lignes.size(); ++i) {
    // Such a root gets its cost from its children in the second pass, so pricing it from its own
    // source would be wasted.
    const bool racineAvecEnfants = !arbre.parent(i) && !arbre.enfants(i).empty();
    if (estLignePrix(lignes[i]) && !racineAvecEnfants)
      chiffrees.push_back(rechiffrerLigne(lignes[i], materiaux, parametres, contexte));
    else
      chiffrees.push_back(lignes[i]);
  }
  // Aggregated apart, so that every grouping line sees its phases as priced in the first pass.
  std::vector<std::pair<std::size_t, LigneDevis>> regroupements;
  // Holds pointers into `chiffrees`, which no longer grows from here on. Results are set aside in
  // `regroupements`, as writing them back during the loop would change phases that other groups
  // still read.
  std::vector<const LigneDevis*> phases;
  for (std::size_t i = 0; i < lignes.size(); ++i) {
    if (!estLignePrix(lignes[i]) || arbre.enfants(i).empty()) continue;
    phases.clear();
    for (std::size_t e : arbre.enfants(i))
      if (estLignePrix(chiffrees[e])) phases.push_back(&chiffrees[e]);
    regroupements.emplace_back(i, agreger(chiffrees[i], phases, parametres));
  }
  for (auto& [i, ligne] : regroupements) chiffrees[i] = std::move(ligne);
  return chiffrees;
}

// The quantity is stored but has no effect on the unit cost. Line and package share the same unit,
// so a later repricing applies the same bulking factor.
LigneDevis ligneDepuisOuvrage(const Ouvrage& ouvrage, double quantite, const IndexMateriaux& materiaux,
                              const Parametres& parametres, std::int64_t ordre) {
  const PrixDecompose d = prixDecomposeOuvrage(ouvrage, materiaux, parametres);
  LigneDevis l;
  l.id = nouvelIdentifiant();
  l.ouvrage_id = ouvrage.id;
  l.ouvrage_snapshot = ouvrage;
  l.designation = ouvrage.nom;
  l.unite = ouvrage.unite;
  l.quantite = quantite;
  fixerCout(l, d);
  l.tva = ouvrage.tva.value_or(parametres.taux_tva_defaut);
  l.ordre = ordre;
  return l;
}

// Rebuilds components from whichever source the line has; with neither recipe nor breakdown the
// draft has none. Labour of 90 € at 40 €/h becomes 2.25 h at 40 €, or 90 h at 1 € without a rate.
// Amounts not above 0 are left out.
Ouvrage brouillonOuvrageDepuisLigne(const LigneDevis& ligne, const Parametres& parametres) {
  Ouvrage o;
  o.id = "";
  o.nom = rogner(ligne.designation);
  if (o.nom.empty()) o.nom = "Nouvel ouvrage";
  o.unite = rogner(ligne.unite);
  if (o.unite.empty()) o.unite = "u";
  o.tva = ligne.tva;
  o.pricing = ligne.pricing_override;
  o.cree_le = 0;
  if (aRecette(ligne)) {
    o.composants = *ligne.manuel_recette;
  } else if (ligne.manuel_ds) {
    const DebourseSecManuel& ds = *ligne.manuel_ds;
    // Hours at the hourly rate, or at 1 €/h without a rate, so that the labour cost is kept either way.
    const double taux = parametres.taux_horaire_moyen > 0 ? parametres.taux_horaire_moyen : 1;
    // The lumps for materials, equipment and sub-contracting are all `materiel` components, so a
    // later costing adds them up in one bucket.
    if (ds.cout_matieres_ht > 0)
      o.composants.push_back(
          forfait(TypeComposant::materiel, "Matériaux (agrégé)", "forfait", 1, ds.cout_matieres_ht));
    if (ds.cout_main_oeuvre_ht > 0)
      o.composants.push_back(
          forfait(TypeComposant::main_oeuvre, "Main d’œuvre", "h", ds.cout_main_oeuvre_ht / taux, taux));
    if (ds.cout_materiel_ht > 0)
      o.composants.push_back(forfait(TypeComposant::materiel, "Matériel", "forfait", 1, ds.cout_materiel_ht));
    if (ds.cout_sous_traitance_ht.value_or(0) > 0)
      o.composants.push_back(
          forfait(TypeComposant::materiel, "Sous-traitance", "forfait", 1, *ds.cout_sous_traitance_ht));
  }
  return o;
}

std::optional<std::string> ouvrageCatalogueDeLigne(const LigneDevis& ligne) {
  if (ligne.ouvrage_id) return ligne.ouvrage_id;
  // An empty id is what a draft carries before it is stored, so it points to no catalogue entry.
  if (ligne.ouvrage_snapshot && !ligne.ouvrage_snapshot->id.empty() &&
      !ligne.ouvrage_snapshot->id.starts_with("snap-ouv:"))
    return ligne.ouvrage_snapshot->id;
  return std::nullopt;
}

std::optional<PrixDecompose> decompositionLigne(const LigneDevis& ligne, const IndexMateriaux& materiaux,
                                                const Parametres& parametres) {
  // The stored decomposition is returned without comparing it with the current settings: after a
  // change of rates, reprice the lines before reading totals. The fallbacks below compute with an
  // empty context.
  if (ligne.prix_decompose) return ligne.prix_decompose;
  if (ligne.ouvrage_snapshot) return depuisSnapshot(ligne, materiaux, parametres, {});
  if (aRecette(ligne)) return depuisRecette(ligne, materiaux, parametres, {});
  if (ligne.manuel_ds) return prixDecomposeDepuisDs(*ligne.manuel_ds, parametres, surcharge(ligne));
  return std::nullopt;
}

}  // namespace merovak::pricing
