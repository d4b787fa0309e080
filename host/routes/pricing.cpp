// The pricing engine's operations, each as POST /api/pricing/<nom>.
#include "app/pricing/commandes.hpp"
#include "host/application.hpp"
#include "host/routes/routes.hpp"

namespace merovak::host {

void enregistrerRoutesPricing(Application& app) {
  for (const auto& commande : pricing::commandesPricing()) {
    auto executer = commande.executer;
    app.pont().enregistrer("pricing/" + std::string(commande.nom),
                           [executer](const nlohmann::json& args) -> Reponse { return executer(args); });
  }
}

}  // namespace merovak::host
