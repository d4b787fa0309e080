// The pricing engine's operations, each as POST /api/pricing/<nom>.
#include <set>
#include <string_view>

#include "app/pricing/commandes.hpp"
#include "app/pricing/json.hpp"
#include "app/pricing/totaux.hpp"
#include "host/application.hpp"
#include "host/routes/devis_demande.hpp"
#include "host/routes/routes.hpp"

namespace merovak::host {

namespace {

// Commands that read the materials index: without a `materiaux` argument they use the host's own.
const std::set<std::string_view> kAvecMateriaux{
    "coutComposant",  "sommesParPoste",   "prixDecomposeOuvrage", "debourseSecOuvrage", "prixVenteOuvrage",
    "rechiffrerLigne", "rechiffrerLignes", "ligneDepuisOuvrage",   "totauxDevis",        "besoinsMateriaux"};

}  // namespace

void enregistrerRoutesPricing(Application& app) {
  for (const auto& commande : pricing::commandesPricing()) {
    auto executer = commande.executer;
    const bool materiaux = kAvecMateriaux.contains(commande.nom);
    app.pont().enregistrer("pricing/" + std::string(commande.nom),
                           [executer, materiaux, nom = commande.nom, &app](const nlohmann::json& args) -> Reponse {
                             if (!materiaux || !args.is_object() || args.contains("materiaux")) return executer(args);
                             // A quote named by id is priced from what the host holds, nothing copied.
                             if (nom == "totauxDevis" && !args.contains("devis") && args.contains("projetId")) {
                               const Arguments a(args);
                               return nlohmann::json(pricing::totauxDevis(devisDemande(app, a), *materiauxDemandes(app, a),
                                                                          parametresDemandes(app, a)));
                             }
                             nlohmann::json complets = args;
                             nlohmann::json liste = nlohmann::json::array();
                             for (const auto& [_, m] : app.catalogue().lire(app.base())->materiaux) liste.push_back(m);
                             complets["materiaux"] = std::move(liste);
                             return executer(complets);
                           });
  }
}

}  // namespace merovak::host
