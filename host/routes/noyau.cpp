// Commands of the application core: identity, boot state, key-value settings, bus relay, zoom.
#include <cmath>

#include "app/db/preferences.hpp"
#include "host/application.hpp"
#include "app/core/arguments.hpp"
#include "host/routes/routes.hpp"

namespace merovak::host {

using nlohmann::json;

void enregistrerRoutesNoyau(Application& app) {
  Pont& pont = app.pont();

  pont.enregistrer("app/info", [&app](const json&) -> Reponse {
    return json{{"produit", Identite::produit},
                {"version", Identite::version},
                {"mode", nomMode(app.reglages().mode)},
                // The banner checks for updates only where the maker's key lets them be verified.
                {"misesAJour", app.reglages().mode != Mode::Web && !app.configuration().clePubliqueMiseAJour.empty()}};
  });

  pont.enregistrer("boot/etat", [&app](const json&) -> Reponse { return app.demarrage().json(); });
  pont.enregistrer("boot/relancer", [&app](const json&) -> Reponse { return app.relancerDemarrage(); });

  // Registered as a read, with a handler that takes no arguments and rereads the base on each
  // call.
  pont.enregistrerLecture("prefs", [&app] { return json(db::lirePreferences(app.base())); });
  pont.enregistrer("prefs/set", [&app](const json& args) -> Reponse {
    std::string cle = Arguments(args).requis<std::string>("cle");
    // Only the key must be non-empty; an empty value is accepted and stored.
    if (cle.empty()) throw Erreur("La clé d'une préférence ne peut pas être vide.");
    db::ecrirePreference(app.base(), cle, Arguments(args).requis<std::string>("valeur"));
    // Signalled after the write, so whoever rereads on the signal finds the new value.
    app.signalerTables({"kv_settings"});
    return nullptr;
  });
  pont.enregistrer("prefs/remove", [&app](const json& args) -> Reponse {
    db::supprimerPreference(app.base(), Arguments(args).requis<std::string>("cle"));
    app.signalerTables({"kv_settings"});
    return nullptr;
  });

  pont.enregistrer("bus/publier", [&app](const json& args) -> Reponse {
    std::string canal = Arguments(args).requis<std::string>("canal");
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test: "merovak:x" passes, "x-merovak:" does not.
    if (canal.rfind("merovak:", 0) != 0) throw Erreur("Canal inconnu : " + canal + ".");
    // A page that learnt of a deletion tells the host too, so its own later writes are refused.
    if (const auto& m = Arguments(args).brut("message");
        canal == kCanalProjetsSupprimes && m.is_object() && m.value("type", "") == "projet-supprime" &&
        m.contains("id") && m["id"].is_string())
      app.graphe().recevoirProjetSupprime(m["id"].get<std::string>());
    // Any channel with the prefix is relayed as it came; the deletion above is recorded first, so
    // the host already knows of it when the others hear.
    app.pont().evenements().publier("bus", {{"canal", canal}, {"message", Arguments(args).brut("message")}},
                                    Arguments(args).requis<std::string>("client"));
    return nullptr;
  });

  // What follows acts on the native window, so in web mode the command is not registered at all.
  if (app.reglages().mode == Mode::Web) return;

  pont.enregistrer("native/set_webview_zoom", [&app](const json& args) -> Reponse {
    double f = Arguments(args).requis<double>("facteur");
    // NaN compares false with both bounds and would slip through the range test alone, hence
    // `isfinite`. The bounds 0.25 and 5 are themselves accepted.
    if (!std::isfinite(f) || f < 0.25 || f > 5) throw Erreur("Facteur de zoom invalide.");
    app.appliquerZoom(f);
    return json{{"facteur", f}};
  });
}

}  // namespace merovak::host
