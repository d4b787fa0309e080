// Commands of the AI assistant (settings, back-ends, model pull) and the three native commands of
// the local runtime manager.
#include "app/ai/backends.hpp"
#include "app/ai/reglages.hpp"
#include "app/db/preferences.hpp"
#include "host/application.hpp"
#include "app/core/arguments.hpp"
#include "host/routes/routes.hpp"

namespace merovak::host {

using nlohmann::json;

namespace {

// The stored settings' text. A store that could not be opened reads as nothing stored: the
// settings fall back to their defaults rather than lock the assistant out.
std::optional<std::string> reglagesStockes(Application& app) {
  try {
    return db::lirePreference(app.base(), ai::kCleReglagesIa);
  } catch (const Erreur&) {
    return std::nullopt;
  }
}

// The `reglages` argument read with the record's rules, or the effective settings when absent.
ai::ReglagesIa reglagesDemandes(Application& app, const json& args) {
  const std::string url = app.runtime().configuration().url();
  ai::ReglagesIa r;
  if (auto it = args.find("reglages"); it != args.end() && !it->is_null()) {
    if (!it->is_object()) throw Erreur("L'argument reglages doit être un objet.");
    r = ai::lireReglagesIa(*it, url);
  } else {
    r = ai::reglagesIaEffectifs(reglagesStockes(app), app.reglages().mode != Mode::Web, url);
  }
  return r;
}

void verifierUrl(Application& app, const std::string& url) {
  ai::verifierUrlOllama(url, app.configuration().hotesIaAutorises);
}

std::string modeleDemande(const json& args) {
  std::string modele = Arguments(args).requis<std::string>("modele");
  if (modele.find_first_not_of(" \t") == std::string::npos)
    throw Erreur("Choisissez un modèle à télécharger.");
  return modele;
}

}  // namespace

void enregistrerRoutesIa(Application& app) {
  Pont& pont = app.pont();
  const bool hote = app.reglages().mode != Mode::Web;
  const std::string urlRuntime = app.runtime().configuration().url();

  pont.enregistrer("ai/modelesLocaux", [](const json&) -> Reponse { return ai::MODELES_LOCAUX; });
  pont.enregistrer("ai/libelleBackendIa", [](const json& args) -> Reponse {
    return ai::libelleBackendIa(Arguments(args).requis<std::string>("kind"));
  });
  // Inside the host the settings read are the effective ones: no remote back-end to offer there.
  pont.enregistrer("ai/lireReglagesIa", [&app, hote, urlRuntime](const json&) -> Reponse {
    return ai::reglagesIaEffectifs(reglagesStockes(app), hote, urlRuntime);
  });
  pont.enregistrer("ai/reglagesIaEffectifs", [&app, hote, urlRuntime](const json&) -> Reponse {
    return ai::reglagesIaEffectifs(reglagesStockes(app), hote, urlRuntime);
  });
  pont.enregistrer("ai/enregistrerReglagesIa", [&app, hote, urlRuntime](const json& args) -> Reponse {
    const json& partiel = Arguments(args).brut("partiel");
    if (hote && partiel.is_object() && partiel.value("kind", json()) == "cloud")
      throw Erreur("Le service IA distant (Mistral) n’est pas disponible dans l’application de bureau : "
                   "l’assistant utilise l’IA locale.");
    // A forbidden address is refused before anything is stored.
    if (partiel.is_object() && partiel.contains("ollamaBaseUrl") && partiel["ollamaBaseUrl"].is_string())
      verifierUrl(
          app,
          ai::lireReglagesIa(json{{"ollamaBaseUrl", partiel["ollamaBaseUrl"]}}, urlRuntime).ollamaBaseUrl);
    auto r = ai::enregistrerReglagesIa(app.base(), partiel, urlRuntime);
    app.signalerTables({"kv_settings"});
    if (hote) r.kind = "ollama";
    return r;
  });

  pont.enregistrer("ai/ping", [&app](const json& args) -> Reponse {
    auto r = reglagesDemandes(app, args);
    verifierUrl(app, r.ollamaBaseUrl);
    return ai::BackendOllama(r.ollamaBaseUrl, r.ollamaModel).ping();
  });
  pont.enregistrer("ai/analyserChantier", [&app](const json& args) -> Reponse {
    std::string description = Arguments(args).requis<std::string>("description");
    if (description.find_first_not_of(" \t\r\n") == std::string::npos)
      throw Erreur("Décrivez le chantier avant de lancer l’analyse.");
    auto r = reglagesDemandes(app, args);
    if (r.kind == "ollama") verifierUrl(app, r.ollamaBaseUrl);
    auto backend = ai::creerBackendIa(r, app.configuration().urlProxyIa);
    return backend->analyserChantier(description);
  });
  // The first-run gate and the model selector always use this host's runtime.
  pont.enregistrer("ai/modeleInstalle", [urlRuntime](const json& args) -> Reponse {
    return ai::modeleInstalle(Arguments(args).requis<std::string>("modele"), urlRuntime);
  });
  pont.enregistrer("ai/telechargerModele", [&app, urlRuntime](const json& args) -> Reponse {
    std::string modele = modeleDemande(args);
    ai::ProgressionModele derniere;
    derniere.percent = -1;
    ai::telechargerModele(modele, urlRuntime, [&](const ai::ProgressionModele& p) {
      // The runtime reports every network chunk; the pages need a change of figure or of step.
      if (p.percent == derniere.percent && p.status == derniere.status && p.total == derniere.total) return;
      derniere = p;
      json evenement = p;
      evenement["tache"] = "modele";
      evenement["modele"] = modele;
      app.pont().evenements().publier("progress", evenement);
    });
    return nullptr;
  });

  if (!hote) return;

  pont.enregistrer("native/ensure_ollama_running",
                   [&app](const json&) -> Reponse { return app.runtime().ensure_ollama_running(); });
  pont.enregistrer("native/ollama_runtime_info",
                   [&app](const json&) -> Reponse { return app.runtime().ollama_runtime_info(); });
  pont.enregistrer("native/install_ollama_runtime",
                   [&app](const json&) -> Reponse { return app.runtime().install_ollama_runtime(); });
}

}  // namespace merovak::host
