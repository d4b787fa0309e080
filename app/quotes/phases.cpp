/*
 * Splits a price line into phases by turning it into a grouping line with child lines.
 * ajouterPhase drives the work: it counts the children, has copierEnPhase hand existing content to
 * a first phase, empties the parent through convertirEnRegroupement, then appends a new empty
 * phase and renumbers. nettoyerRegroupements handles the way back, once a grouping line has no
 * price line left under it. No price is calculated here.
 */
#include "app/quotes/phases.hpp"

#include <algorithm>

namespace merovak::quotes {

namespace {

std::string rogner(const std::string& texte) {
  constexpr const char* kBlancs = " \t\n\r\f\v";
  auto debut = texte.find_first_not_of(kBlancs);
  if (debut == std::string::npos) return {};
  return texte.substr(debut, texte.find_last_not_of(kBlancs) - debut + 1);
}

// A missing subcontracting amount counts as 0, so a breakdown left at its zero defaults is not
// content.
bool montantsSaisis(const DebourseSecManuel& ds) {
  return ds.cout_matieres_ht != 0 || ds.cout_main_oeuvre_ht != 0 || ds.cout_materiel_ht != 0 ||
         ds.cout_sous_traitance_ht.value_or(0) != 0;
}

}  // namespace

bool ligneAContenu(const LigneDevis& l) {
  if (!estLignePrix(l)) return false;
  // An empty line is created with zero amounts: those are no content.
  return l.ouvrage_snapshot.has_value() || (l.manuel_recette && !l.manuel_recette->empty()) ||
         (l.manuel_ds && montantsSaisis(*l.manuel_ds)) || l.prix_unitaire_ht > 0;
}

// Starts from a blank line and copies field by field: a field added to LigneDevis is lost in the
// move unless it is added here too. The grouping flag and `mode_ordonnancement` are deliberately
// absent from the list, so the phase starts without them.
LigneDevis copierEnPhase(const LigneDevis& l, const std::string& parentId, std::int64_t ordre, std::string id) {
  LigneDevis p;
  p.id = std::move(id);
  p.type_ligne = TypeLigne::prestation;
  p.ligne_parent_id = parentId;
  p.ordre = ordre;
  p.designation = rogner(l.designation);
  if (p.designation.empty()) p.designation = "Phase 1";
  p.unite = l.unite;
  p.quantite = l.quantite;
  p.prix_unitaire_ht = l.prix_unitaire_ht;
  p.cout_unitaire_ht = l.cout_unitaire_ht;
  p.tva = l.tva;
  p.ouvrage_id = l.ouvrage_id;
  p.ouvrage_snapshot = l.ouvrage_snapshot;
  p.manuel_recette = l.manuel_recette;
  p.manuel_ds = l.manuel_ds;
  p.prix_decompose = l.prix_decompose;
  p.pricing_override = l.pricing_override;
  p.ds_saisie_directe = l.ds_saisie_directe;
  // The grouping line drops its hours: typed hours would be lost if the phase did not take them.
  p.heures_unitaires = l.heures_unitaires;
  p.notes = l.notes;
  p.numero = l.numero;
  p.categorie_id = l.categorie_id;
  return p;
}

// Id, parent, `ordre`, designation, unit, quantity and VAT stay, so the line keeps its place and
// its children.
LigneDevis convertirEnRegroupement(LigneDevis l) {
  l.est_ligne_regroupement = true;
  l.ouvrage_id.reset();
  l.ouvrage_snapshot.reset();
  l.manuel_recette.reset();
  l.manuel_ds.reset();
  l.prix_decompose.reset();
  l.pricing_override.reset();
  l.heures_unitaires.reset();
  l.ds_saisie_directe = false;
  l.prix_unitaire_ht = 0;
  l.cout_unitaire_ht = 0;
  return l;
}

Lignes nettoyerRegroupements(Lignes lignes) {
  Arbre arbre(lignes);
  std::vector<std::size_t> aNettoyer;
  for (std::size_t i = 0; i < lignes.size(); ++i) {
    if (!estLignePrix(lignes[i]) || !lignes[i].est_ligne_regroupement.value_or(false)) continue;
    const auto& enfants = arbre.enfants(i);
    // Only direct children count; a group whose children are all of other kinds loses its flag as
    // well.
    if (std::none_of(enfants.begin(), enfants.end(), [&](std::size_t e) { return estLignePrix(lignes[e]); }))
      aNettoyer.push_back(i);
  }
  for (std::size_t i : aNettoyer) lignes[i].est_ligne_regroupement.reset();
  return lignes;
}

PhaseAjoutee ajouterPhase(Lignes lignes, const std::string& id, const SourceIdentifiants& ids) {
  PhaseAjoutee r;
  std::size_t n = 0;
  std::optional<std::size_t> p;
  {
    // The tree lives only in this block, before the list changes. The position `p` stays valid
    // afterwards because lines are only appended.
    Arbre arbre(lignes);
    p = arbre.indice(id);
    if (p) n = arbre.enfants(*p).size();
  }
  if (!p || !estLignePrix(lignes[*p])) {
    r.lignes = std::move(lignes);
    return r;
  }
  // A copy, not a reference: push_back may reallocate the vector, and the original content is
  // still read after the line has been emptied.
  const LigneDevis ligne = lignes[*p];
  bool contenuDeplace = n == 0 && ligneAContenu(ligne);
  if (contenuDeplace) lignes.push_back(copierEnPhase(ligne, ligne.id, ordreSuivant(lignes), ids()));
  lignes[*p] = convertirEnRegroupement(ligne);
  // Counts the phases including the new one. Childless with content: 0 + 1 + 1 = 2, named "Phase
  // 2"; childless and empty: 1, "Phase 1"; two children already: 3, "Phase 3".
  std::size_t phases = n + (contenuDeplace ? 1 : 0) + 1;
  LigneDevis phase;
  phase.id = ids();
  phase.type_ligne = TypeLigne::prestation;
  phase.ligne_parent_id = ligne.id;
  phase.designation = "Phase " + std::to_string(contenuDeplace ? 2 : n + 1);
  phase.unite = ligne.unite == "m3" && phases >= 2 ? "m3 foisonné" : ligne.unite;
  phase.quantite = ligne.quantite;
  phase.manuel_ds = DebourseSecManuel{};
  phase.tva = ligne.tva;
  // Taken after the moved content was appended, so the new phase sorts behind it.
  phase.ordre = ordreSuivant(lignes);
  if (n > 0 || contenuDeplace) phase.mode_ordonnancement = ModeOrdonnancement::sequential;
  r.phase = phase.id;
  lignes.push_back(std::move(phase));
  r.lignes = renumeroter(std::move(lignes));
  return r;
}

}  // namespace merovak::quotes
