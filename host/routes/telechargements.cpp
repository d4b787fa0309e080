// Native window downloads: the host runs a document command and saves its file in the user's
// Downloads folder itself, because the web view has no save dialog of its own.
#include "host/application.hpp"
#include "app/core/arguments.hpp"
#include "host/routes/routes.hpp"
#include "host/telechargements.hpp"

namespace merovak::host {

using nlohmann::json;

void enregistrerRoutesTelechargements(Application& app) {
  if (app.reglages().mode == Mode::Web) return;
  Pont& pont = app.pont();

  pont.enregistrer("native/enregistrer_telechargement", [&app](const json& args) -> Reponse {
    const std::string commande = Arguments(args).requis<std::string>("commande");
    if (commande.rfind("native/", 0) == 0) throw Erreur("La commande " + commande + " ne produit pas de fichier.");
    const json arguments = args.value("arguments", json::object());
    if (!arguments.is_object()) throw Erreur("L'argument arguments doit être un objet.");

    Reponse r = app.pont().executer(commande, arguments);
    auto* fichier = std::get_if<FichierReponse>(&r);
    if (!fichier) throw Erreur("La commande " + commande + " ne produit pas de fichier.");
    const auto dossier = app.reglages().dossierTelechargements.empty() ? dossierTelechargementsUtilisateur()
                                                                       : app.reglages().dossierTelechargements;
    const auto chemin = enregistrerTelechargement(dossier, fichier->nom, fichier->octets);
    json reponse{{"chemin", chemin.string()}, {"nom", chemin.filename().string()}};
    if (!fichier->avertissements.empty()) reponse["avertissements"] = fichier->avertissements;
    return reponse;
  });
}

}  // namespace merovak::host
