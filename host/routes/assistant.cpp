// Commands `assistant/*`: the quote assistant's analysis, recipe resolution, the user's corrections
// and the lines of "Ajouter au devis" (inserted into the quote's editing session when the call names
// it). The page holds the proposals; every command reads the catalogue and the settings from the
// host's own tables.
#include "app/ai/assistant.hpp"
#include "app/core/arguments.hpp"
#include "app/repo/depots.hpp"
#include "app/repo/parametres.hpp"
#include "app/sessions/operations.hpp"
#include "app/sessions/registre.hpp"
#include "host/application.hpp"
#include "host/routes/recherche.hpp"
#include "host/routes/routes.hpp"

namespace merovak::host {

using nlohmann::json;

namespace {

ai::PropositionIa proposition(const json& args) { return Arguments(args).requis<ai::PropositionIa>("proposition"); }

// Position sent by the page, zero allowed. Only the sign is checked here; the upper bound depends
// on the proposal, which this helper does not see.
std::size_t rang(const json& args) {
  const auto r = Arguments(args).requis<std::int64_t>("rang");
  // Must come before the cast: -1 converted to std::size_t would become the largest index instead
  // of an error.
  if (r < 0) throw Erreur("Argument « rang » invalide : un nombre positif est attendu.");
  return static_cast<std::size_t>(r);
}

}  // namespace

// The handlers keep a reference to app, so app must outlive their registration. No proposal is
// kept between calls: the editing commands take the whole proposal in and return the changed one.
void enregistrerRoutesAssistant(Application& app) {
  Pont& pont = app.pont();

  // Runs the plain analysis command, then turns the intentions it returns into proposals matched
  // against the catalogue and priced with the average hourly rate.
  pont.enregistrer("assistant/analyser", [&app](const json& args) -> Reponse {
    const std::string description = Arguments(args).requis<std::string>("description");
    // A blank description gives an empty result here, whereas ai/analyserChantier throws on it;
    // returning early also avoids calling the back-end.
    if (description.find_first_not_of(" \t\r\n") == std::string::npos)
      return json{{"resume", ""}, {"propositions", json::array()}};
    json demande{{"description", description}};
    // Forwarded only when sent: without it, the analysis command falls back to the effective
    // stored settings.
    if (args.contains("reglages")) demande["reglages"] = args["reglages"];
    // The same back-end choice and address checks as the plain analysis command.
    const json analyse = std::get<json>(app.pont().executer("ai/analyserChantier", demande));
    // A reply without `intentions` throws, while a missing `resume` just becomes an empty text
    // below.
    const auto intentions = analyse.at("intentions").get<std::vector<ai::IntentionChiffrage>>();
    const double taux = repo::lireParametres(app.base()).taux_horaire_moyen;
    return json{{"resume", analyse.value("resume", "")},
                {"propositions", ai::proposer(intentions, indexCatalogue(app), taux)}};
  });

  pont.enregistrer("assistant/quantiteChantier", [](const json& args) -> Reponse {
    return json(ai::quantiteChantier(Arguments(args).requis<ai::IntentionChiffrage>("intention")));
  });
  pont.enregistrer("assistant/ratiosReferentiel", [](const json& args) -> Reponse {
    return json(ai::ratiosReferentiel(Arguments(args).requis<ai::IntentionChiffrage>("intention")));
  });
  // Resolves a bare list of suggested components, with no proposal around it; the two commands
  // after it work on one component of a proposal, found by `rang`.
  pont.enregistrer("assistant/resoudreRecette", [&app](const json& args) -> Reponse {
    const auto composants = Arguments(args).requis<std::vector<ai::ComposantSuggere>>("composants");
    const auto index = indexCatalogue(app);
    return json(ai::resoudreRecette(composants, {index, repo::lireParametres(app.base()).taux_horaire_moyen}));
  });

  pont.enregistrer("assistant/choisirArticle", [&app](const json& args) -> Reponse {
    const auto index = indexCatalogue(app);
    const ai::ContexteRecette contexte{index, repo::lireParametres(app.base()).taux_horaire_moyen};
    return json(ai::choisirArticle(proposition(args), rang(args), Arguments(args).requis<std::string>("id"), contexte));
  });
  pont.enregistrer("assistant/modifierComposant", [&app](const json& args) -> Reponse {
    const auto index = indexCatalogue(app);
    const ai::ContexteRecette contexte{index, repo::lireParametres(app.base()).taux_horaire_moyen};
    const Arguments a(args);
    // Both changes are optional: a field left out of the call reaches modifierComposant as an
    // empty optional, so quantity and unit can be sent separately or together.
    return json(ai::modifierComposant(proposition(args), rang(args), a.optionnel<double>("quantite"),
                                      a.optionnel<std::string>("unite"), contexte));
  });
  // Like the quantity command below, works from the sent proposition alone: neither the catalogue
  // nor the settings are read.
  pont.enregistrer("assistant/modifierUnite", [](const json& args) -> Reponse {
    return json(ai::modifierUniteProposition(proposition(args), Arguments(args).requis<std::string>("unite")));
  });
  pont.enregistrer("assistant/modifierQuantite", [](const json& args) -> Reponse {
    return json(ai::modifierQuantiteProposition(proposition(args), Arguments(args).requis<double>("quantite")));
  });
  pont.enregistrer("assistant/choisirOuvrage", [&app](const json& args) -> Reponse {
    // A missing `id` is passed on as an empty string rather than refused, unlike in choisirArticle
    // where it is required.
    return json(ai::choisirOuvrage(proposition(args), Arguments(args).ou<std::string>("id", ""),
                                   repo::lister<Ouvrage>(app.base())));
  });

  pont.enregistrer("assistant/ajouterAuDevis", [&app](const json& args) -> Reponse {
    const Arguments a(args);
    const auto propositions = a.requis<std::vector<ai::PropositionIa>>("propositions");
    // Settings sent by the page win over the stored ones, which are read in either case because
    // the default is evaluated before the call.
    const Parametres parametres = a.ou<Parametres>("parametres", repo::lireParametres(app.base()));
    // Checked before any work package is stored: lines meant for a quote no editor holds would be lost.
    const auto projetId = a.optionnel<std::string>("projetId");
    if (projetId && !app.sessions().estOuverte(*projetId)) throw Erreur(sessions::kTexteSansSession);
    const auto index = indexCatalogue(app);
    // Called back to store a work package in the catalogue; it hands back the record as the
    // repository returns it.
    const ai::ContexteLignes contexte{parametres, index, [&app](Ouvrage o) {
                                        return repo::enregistrer<Ouvrage>(app.graphe(), std::move(o));
                                      }};
    auto lignes = ai::ajouterAuDevis(propositions, contexte);
    // The lines are copied into the reply before the insertion below moves them away; swapping the
    // two steps would return an empty list.
    json reponse{{"lignes", lignes}};
    if (projetId) {
      // Every page showing the quote gets the patch on the event stream.
      const sessions::InsererLignes insertion{std::move(lignes), std::nullopt};
      auto patch = app.sessions().appliquerSiOuverte(app.base(), *projetId, {insertion});
      // Checked again because the session may have ended since the first check; an empty patch
      // means nothing was inserted.
      if (!patch) throw Erreur(sessions::kTexteSansSession);
      reponse["patch"] = std::move(*patch);
    }
    return reponse;
  });
}

}  // namespace merovak::host
