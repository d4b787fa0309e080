// Quote structure: the pure operations on a quote's lines, one command each, and its categories.
#include <set>

#include "app/core/horloge.hpp"
#include "app/core/identifiants.hpp"
#include "app/quotes/affichage.hpp"
#include "app/quotes/categories.hpp"
#include "app/quotes/deplacement.hpp"
#include "app/quotes/phases.hpp"
#include "app/quotes/structure.hpp"
#include "app/quotes/suivi.hpp"
#include "host/application.hpp"
#include "app/core/arguments.hpp"
#include "host/routes/routes.hpp"

namespace merovak::host {

using nlohmann::json;
using namespace merovak::quotes;

namespace {

// These helpers parse the request anew on each call and raise when the argument is missing or
// malformed, so handlers use the result without further checks.
Lignes lignesDe(const json& a) { return Arguments(a).requis<std::vector<LigneDevis>>("lignes"); }
LigneDevis ligneDe(const json& a) { return Arguments(a).requis<LigneDevis>("ligne"); }

std::set<std::string> ouvertesDe(const json& a) {
  std::set<std::string> ouvertes;
  // No list means that no line is open. Being a set, the result also drops repeated ids.
  if (!a.contains("ouvertes")) return ouvertes;
  const auto& v = a["ouvertes"];
  if (!v.is_array()) throw Erreur("L'argument ouvertes doit être une liste d'identifiants.");
  for (const auto& e : v) {
    if (!e.is_string()) throw Erreur("L'argument ouvertes doit être une liste d'identifiants.");
    ouvertes.insert(e.get<std::string>());
  }
  return ouvertes;
}

// The quote's `categories_devis`; absent or empty, the default list applies.
std::vector<CategorieDevis> categoriesDe(const json& a) {
  if (!a.contains("categories")) return categoriesParDefaut();
  return categoriesDevis(Arguments(a).requis<std::vector<CategorieDevis>>("categories"));
}

int profondeurDe(const json& a) {
  auto p = Arguments(a).requis<std::int64_t>("profondeur");
  // Tested on the 64-bit value, before narrowing, so that an oversized number can't wrap into the
  // accepted range.
  if (p < 0 || p > 1000) throw Erreur("L'argument profondeur doit être un entier entre 0 et 1000.");
  return static_cast<int>(p);
}

// Accepts just the two directions: 0 or a step of 2 raises instead of being clamped.
int sensDe(const json& a) {
  auto sens = Arguments(a).requis<std::int64_t>("sens");
  if (sens != 1 && sens != -1) throw Erreur("L'argument sens doit valoir 1 ou -1.");
  return static_cast<int>(sens);
}

// Missing ids are written as explicit nulls, so the page finds the same three keys in each answer.
json enJson(const LotAssure& r) {
  return {{"lignes", r.lignes},
          {"parentInsertion", r.parentInsertion ? json(*r.parentInsertion) : json(nullptr)},
          {"lotCree", r.lotCree ? json(*r.lotCree) : json(nullptr)}};
}

// Keeps the order of the displayed lines. The depth and parent travel with each row, so the page
// doesn't have to rebuild the tree.
json enJson(const std::vector<LigneAffichee>& lignes) {
  json sortie = json::array();
  for (const auto& l : lignes)
    sortie.push_back({{"ligne", l.ligne},
                      {"profondeur", l.profondeur},
                      {"aEnfants", l.aEnfants},
                      {"parentId", l.parentId ? json(*l.parentId) : json(nullptr)},
                      {"nbEnfants", l.nbEnfants}});
  return sortie;
}

}  // namespace

// No handler here uses `app`: each computes from the lines in its request and answers the result,
// leaving the store and any open session unchanged. Keeping the answer is up to the caller.
void enregistrerRoutesDevis(Application& app) {
  Pont& pont = app.pont();
  // Handlers that may create lines capture this generator by value, because they run long after
  // this function has returned.
  const SourceIdentifiants ids = [] { return nouvelIdentifiant(); };
  // Adds the "quotes/" prefix. It holds `pont` by reference, but is only called during
  // registration.
  auto route = [&pont](const std::string& nom, Commande c) { pont.enregistrer("quotes/" + nom, std::move(c)); };

  route("normaliserLots", [ids](const json& a) -> Reponse {
    return json(normaliserLots(lignesDe(a), Arguments(a).requis<double>("tva"), ids));
  });
  route("parentInsertion", [](const json& a) -> Reponse {
    // Null when the lines offer no parent to insert under; `assurerLot` is the command that can
    // also create one.
    auto p = parentInsertion(lignesDe(a));
    return p ? json(*p) : json(nullptr);
  });
  route("assurerLot", [ids](const json& a) -> Reponse {
    return enJson(assurerLot(lignesDe(a), Arguments(a).requis<double>("tva"), ids));
  });
  route("renumeroter", [](const json& a) -> Reponse { return json(renumeroter(lignesDe(a))); });
  route("numeroNouveauLot", [](const json& a) -> Reponse { return json(numeroNouveauLot(lignesDe(a))); });
  route("numeroNouvelleSousPartie", [](const json& a) -> Reponse {
    return json(numeroNouvelleSousPartie(lignesDe(a), Arguments(a).requis<std::string>("id")));
  });
  route("numeroNouvelleLigne", [](const json& a) -> Reponse {
    return json(numeroNouvelleLigne(lignesDe(a), Arguments(a).requis<std::string>("id")));
  });
  route("ordreSuivant", [](const json& a) -> Reponse { return json(ordreSuivant(lignesDe(a))); });
  route("deplacerLigne", [](const json& a) -> Reponse {
    // `sensDe` lets through only 1 and -1, so a call moves the line by one step in either
    // direction.
    return json(deplacerLigne(lignesDe(a), Arguments(a).requis<std::string>("id"), sensDe(a)));
  });
  route("peutMonter", [](const json& a) -> Reponse { return json(peutMonter(lignesDe(a), Arguments(a).requis<std::string>("id"))); });
  route("peutDescendre", [](const json& a) -> Reponse {
    return json(peutDescendre(lignesDe(a), Arguments(a).requis<std::string>("id")));
  });
  route("deposerAvant", [](const json& a) -> Reponse {
    return json(deposerAvant(lignesDe(a), Arguments(a).requis<std::string>("id"), Arguments(a).requis<std::string>("cible")));
  });
  route("supprimerBranche", [](const json& a) -> Reponse {
    return json(supprimerBranche(lignesDe(a), Arguments(a).requis<std::string>("id")));
  });
  route("convertirEnRegroupement", [](const json& a) -> Reponse { return json(convertirEnRegroupement(ligneDe(a))); });
  route("copierEnPhase", [ids](const json& a) -> Reponse {
    LigneDevis ligne = ligneDe(a);
    // Without `parent`, the copy goes under the line it was copied from: copying line "A" gives a
    // phase whose parent is "A".
    std::string parent = a.contains("parent") ? Arguments(a).requis<std::string>("parent") : ligne.id;
    // A caller may choose the id itself, for instance to know it before the answer; otherwise a
    // fresh one is made.
    std::string id = a.contains("id") ? Arguments(a).requis<std::string>("id") : ids();
    return json(copierEnPhase(ligne, parent, Arguments(a).requis<std::int64_t>("ordre"), id));
  });
  route("ajouterPhase", [ids](const json& a) -> Reponse {
    auto r = ajouterPhase(lignesDe(a), Arguments(a).requis<std::string>("id"), ids);
    // The lines are answered even when no phase was added; a null `phase` is how the caller learns
    // of it.
    return json{{"lignes", r.lignes}, {"phase", r.phase ? json(*r.phase) : json(nullptr)}};
  });
  route("ligneAContenu", [](const json& a) -> Reponse { return json(ligneAContenu(ligneDe(a))); });
  route("nettoyerRegroupements", [](const json& a) -> Reponse { return json(nettoyerRegroupements(lignesDe(a))); });
  route("lignesAffichees", [](const json& a) -> Reponse { return enJson(lignesAffichees(lignesDe(a), ouvertesDe(a))); });
  route("indentationLigne", [](const json& a) -> Reponse {
    // Takes the whole list besides the line, since the indentation can depend on the neighbours;
    // the depth is supplied by the caller, as `lignesAffichees` reports it.
    return json(indentationLigne(lignesDe(a), ligneDe(a), profondeurDe(a)));
  });
  route("couleurLigne", [](const json& a) -> Reponse {
    auto c = couleurLigne(ligneDe(a), lignesDe(a), categoriesDe(a));
    // Null means that no colour applies, which leaves the choice of a default to the page.
    return c ? json(*c) : json(nullptr);
  });
  route("categoriesParDefaut", [](const json&) -> Reponse { return json(categoriesParDefaut()); });
  // Without `categories`, the new one is added to the default list, and the answer is that whole
  // list, not just the addition.
  route("ajouterCategorie", [](const json& a) -> Reponse { return json(ajouterCategorie(categoriesDe(a), maintenant())); });
  // Follow-up: a gap shown on screen, and the fields the editor stores with each save.
  route("ecartSuivi", [](const json& a) -> Reponse {
    const Arguments args(a);
    // `reel` may be absent, as the actual figure is not known until the work is done, while
    // `prevu` is required. A gap that can't be computed answers null.
    auto e = ecartPct(args.optionnel<double>("reel"), args.requis<double>("prevu"));
    return e ? json(*e) : json(nullptr);
  });
  route("champsSuivi", [](const json& a) -> Reponse {
    const Arguments args(a);
    const auto c = champsSuivi(args.requis<Devis>("devis"), args.requis<double>("totalVenteHt"),
                               args.requis<double>("heuresPrevues"));
    json r{{"saison", code(c.saison)}};
    // Unlike the null answers above, a gap that can't be computed is left out, so a reader must
    // test for the key. `saison` is present in every answer.
    if (c.ecart_prix_pct) r["ecart_prix_pct"] = *c.ecart_prix_pct;
    if (c.ecart_heures_pct) r["ecart_heures_pct"] = *c.ecart_heures_pct;
    return r;
  });

  route("supprimerCategorie", [](const json& a) -> Reponse {
    // Starts from the default list too when no categories are sent, so a default category can be
    // removed from a quote that has no list of its own.
    return json(supprimerCategorie(categoriesDe(a), Arguments(a).requis<std::string>("id")));
  });
}

}  // namespace merovak::host
