// The user's corrections of a proposal, and the lines "Ajouter au devis" builds.
#include "app/ai/assistant.hpp"
#include "app/core/erreurs.hpp"
#include "app/core/identifiants.hpp"
#include "app/core/texte.hpp"
#include "app/pricing/lignes.hpp"
#include "app/pricing/unites.hpp"

namespace merovak::ai {

using nlohmann::json;

namespace {

// Returns a reference into the proposal itself, so what a caller writes through it lands in the
// result. A proposal without a recipe and a rank equal to the size both throw: with 3 components,
// ranks 0 to 2 pass and 3 fails.
ComposantResolu& composantDe(PropositionIa& p, std::size_t rang) {
  if (!p.recette || rang >= p.recette->composants.size())
    throw Erreur("Composant introuvable dans la recette de la proposition.");
  return p.recette->composants[rang];
}

// Moves the components out and replaces the whole balance with the one rebuilt from them, so a
// reference taken from composantDe must not be used after this call. Without a recipe nothing
// happens.
void recalculer(PropositionIa& p, const ContexteRecette& contexte) {
  if (p.recette) p.recette = bilanRecette(std::move(p.recette->composants), contexte);
}

}  // namespace

// Works on its own copy of the proposal, so a throw leaves the caller's object as it was. The id
// is looked up among materials, then machines, then reusable equipment, and the first match
// decides which reference field is set.
PropositionIa choisirArticle(PropositionIa p, std::size_t rang, const std::string& id,
                             const ContexteRecette& contexte) {
  ComposantResolu& r = composantDe(p, rang);
  Composant& c = r.composant;
  // The old warning concerned the previous article; compterEn sets a new one only when the
  // conversion fails.
  r.avertissementUnite.reset();
  // The user's choice stands; a quantity that cannot be counted in the article's unit stays as
  // typed, with the warning.
  auto compterEn = [&](const auto& article) {
    // The conversion needs the component's former unit, so it must run before c.unite is
    // overwritten below. When it yields nothing, 12 stays 12 but is now labelled with the
    // article's unit, and the warning records both units.
    if (auto q = pricing::quantiteEnUniteArticle(c.quantite, c.unite, article.unite, article.nom))
      c.quantite = *q;
    else
      r.avertissementUnite = avertissementUnite(article.nom, article.unite, c.unite);
    c.nom = article.nom;
    c.unite = article.unite;
    r.matchCatalogue = json(article);
  };
  if (const Materiau* m = contexte.index.getMateriauById(id)) {
    c.ref_id = m->id;
    compterEn(*m);
  } else if (auto e = contexte.index.enginsParId().find(id); e != contexte.index.enginsParId().end()) {
    c.engin_id = e->second.id;
    compterEn(e->second);
  } else if (auto o = contexte.index.materielsParId().find(id); o != contexte.index.materielsParId().end()) {
    // Reusable equipment does not go through compterEn: the component keeps its quantity and unit,
    // and no unit warning can arise.
    c.materiel_reutilisable_id = o->second.id;
    c.nom = o->second.nom;
    r.matchCatalogue = json(o->second);
  } else {
    throw Erreur("Article introuvable dans le catalogue.");
  }
  // Cleared before the balance is rebuilt, so that bilanRecette receives the component as
  // resolved.
  r.nonResolu = false;
  recalculer(p, contexte);
  return p;
}

// An empty optional leaves that value alone. A new unit does not convert the quantity: 5 stays 5
// under the new unit unless a quantity comes with it.
PropositionIa modifierComposant(PropositionIa p, std::size_t rang, std::optional<double> quantite,
                                std::optional<std::string> unite, const ContexteRecette& contexte) {
  ComposantResolu& r = composantDe(p, rang);
  // The suggested components run parallel to the recipe by rank, but the list may be shorter; the
  // pointer is then null and only the recipe changes.
  ComposantSuggere* suggere = rang < p.composantsEffectifs.size() ? &p.composantsEffectifs[rang] : nullptr;
  if (quantite) {
    // Zero is accepted. The check comes before both writes, so the recipe and the suggestion
    // receive the same value or none.
    if (*quantite < 0) throw Erreur("La quantité doit être positive ou nulle.");
    r.composant.quantite = *quantite;
    if (suggere) suggere->quantite = *quantite;
  }
  if (unite) {
    r.composant.unite = *unite;
    if (suggere) suggere->unite = *unite;
  }
  recalculer(p, contexte);
  return p;
}

// Both copies are needed because ajouterAuDevis reads the intention's unit for a recipe line and
// the manual entry's unit for a manual one.
PropositionIa modifierUniteProposition(PropositionIa p, const std::string& unite) {
  p.intention.unite = unite;
  p.manuel.unite = unite;
  return p;
}

// The intention holds the one quantity that ajouterAuDevis uses in all three modes, so the recipe
// needs no new calculation here.
PropositionIa modifierQuantiteProposition(PropositionIa p, double quantite) {
  if (quantite < 0) throw Erreur("La quantité doit être positive ou nulle.");
  p.intention.quantite = quantite;
  return p;
}

PropositionIa choisirOuvrage(PropositionIa p, const std::string& id, const std::vector<Ouvrage>& ouvrages) {
  // An empty id withdraws the choice but leaves the mode and the selection as they are. A proposal
  // still in catalogue mode then adds no line to the quote.
  if (id.empty()) {
    p.ouvrage.reset();
    return p;
  }
  auto it = std::find_if(ouvrages.begin(), ouvrages.end(), [&](const Ouvrage& o) { return o.id == id; });
  if (it == ouvrages.end()) throw Erreur("Ouvrage introuvable dans le catalogue.");
  p.ouvrage = *it;
  p.mode = "catalogue";
  p.selectionne = true;
  return p;
}

// Goes through the proposals in order and builds at most one line for each selected one. A
// selected proposal that fits no branch is passed over. ordre advances only with a line, so if the
// second of three proposals is unselected, the lines are numbered 0 and 1.
std::vector<LigneDevis> ajouterAuDevis(const std::vector<PropositionIa>& propositions, const ContexteLignes& contexte) {
  const Parametres& parametres = contexte.parametres;
  const auto& materiaux = contexte.catalogue.materiauxParId();
  const pricing::ContexteChiffrage chiffrage{std::nullopt, &contexte.catalogue.enginsParId(),
                                             &contexte.catalogue.materielsParId()};
  // A work package is priced as the catalogue holds it, not as the page sent it back; every one is
  // found before anything is stored.
  std::vector<const Ouvrage*> duCatalogue(propositions.size(), nullptr);
  for (std::size_t k = 0; k < propositions.size(); ++k) {
    const auto& p = propositions[k];
    if (!p.selectionne || p.mode != "catalogue" || !p.ouvrage) continue;
    duCatalogue[k] = contexte.catalogue.getOuvrageById(p.ouvrage->id);
    if (!duCatalogue[k]) throw Erreur("Ouvrage introuvable dans le catalogue.");
  }
  std::vector<LigneDevis> lignes;
  std::int64_t ordre = 0;
  for (std::size_t k = 0; k < propositions.size(); ++k) {
    const auto& p = propositions[k];
    if (!p.selectionne) continue;
    const double quantite = p.intention.quantite.value_or(1);
    const std::string unite = p.intention.unite.value_or("u").empty() ? "u" : *p.intention.unite;

    if (p.mode == "recette" && p.recette) {
      std::vector<Composant> composants;
      for (const auto& r : p.recette->composants) composants.push_back(r.composant);
      if (p.garder_catalogue) {
        Ouvrage o;
        o.nom = p.intention.description_libre.empty() ? "Ouvrage" : p.intention.description_libre;
        o.unite = unite;
        // Copied, not moved, because the quote line below takes the same components.
        o.composants = composants;
        contexte.enregistrerOuvrage(std::move(o));
      }
      LigneDevis l;
      l.id = nouvelIdentifiant();
      l.designation = p.intention.description_libre;
      l.unite = unite;
      l.quantite = quantite;
      l.manuel_recette = std::move(composants);
      // The prices start at zero, and the line that is kept is the one rechiffrerLigne returns.
      l.prix_unitaire_ht = 0;
      l.cout_unitaire_ht = 0;
      l.tva = parametres.taux_tva_defaut;
      l.ordre = ordre++;
      lignes.push_back(pricing::rechiffrerLigne(std::move(l), materiaux, parametres, chiffrage));
    } else if (duCatalogue[k]) {
      // The pointer is set only for a selected proposal in catalogue mode, so testing it also
      // tests the mode.
      lignes.push_back(pricing::ligneDepuisOuvrage(*duCatalogue[k], quantite, materiaux, parametres, ordre++));
    } else if (p.mode == "manuel" && !rogner(p.manuel.designation).empty()) {
      const SaisieManuelle& m = p.manuel;
      if (m.ajouter_au_catalogue) {
        Ouvrage o;
        o.nom = m.designation;
        o.unite = m.unite;
        o.tva = parametres.taux_tva_defaut;
        // Keeps the first five keywords at most: 8 give 5 tags and 3 give 3. Without the minimum,
        // the end iterator would run past a shorter list.
        o.tags = std::vector<std::string>(p.intention.mots_cles.begin(),
                                          p.intention.mots_cles.begin() +
                                              static_cast<std::ptrdiff_t>(std::min<std::size_t>(5, p.intention.mots_cles.size())));
        if (m.heures_mo > 0) {
          Composant c;
          c.type = TypeComposant::main_oeuvre;
          c.nom = "Main d’œuvre";
          c.unite = "h";
          c.quantite = m.heures_mo;
          o.composants.push_back(c);
        }
        if (m.cout_materiaux > 0) {
          Composant c;
          c.type = TypeComposant::materiau;
          c.nom = "Fournitures";
          // A quantity of 1 in the work package's own unit, so the material cost entered is the
          // cost of one unit.
          c.unite = m.unite;
          c.quantite = 1;
          c.prix_unitaire_override = m.cout_materiaux;
          o.composants.push_back(c);
        }
        const Ouvrage enregistre = contexte.enregistrerOuvrage(std::move(o));
        LigneDevis l = pricing::ligneDepuisOuvrage(enregistre, quantite, materiaux, parametres, ordre++);
        // The line is built from the record the save returned; the user's own wording and unit are
        // then put back on it.
        l.designation = m.designation;
        l.unite = m.unite;
        lignes.push_back(std::move(l));
      } else {
        LigneDevis l;
        l.id = nouvelIdentifiant();
        l.designation = m.designation;
        l.unite = m.unite;
        l.quantite = quantite;
        // Labour is entered in hours and stored as money: 2 h at an average rate of 40 gives 80.
        l.manuel_ds = DebourseSecManuel{m.cout_materiaux, m.heures_mo * parametres.taux_horaire_moyen, 0, std::nullopt};
        l.prix_unitaire_ht = 0;
        l.cout_unitaire_ht = 0;
        l.tva = parametres.taux_tva_defaut;
        l.ordre = ordre++;
        lignes.push_back(pricing::rechiffrerLigne(std::move(l), {}, parametres));
      }
    }
  }
  // Every branch that saves a work package also adds a line, so reaching this error means nothing
  // was stored.
  if (lignes.empty()) throw Erreur(kAucuneLigneValide);
  return lignes;
}

}  // namespace merovak::ai
