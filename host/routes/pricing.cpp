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

// The command as the engine runs it, with the host's materials when the page sends none.
Commande routePricing(Application& app, const pricing::CommandePricing& commande) {
  auto executer = commande.executer;
  if (!kAvecMateriaux.contains(commande.nom)) return executer;
  return [executer, &app](const nlohmann::json& args) -> Reponse {
    if (!args.is_object() || args.contains("materiaux")) return executer(args);
    nlohmann::json complets = args;
    nlohmann::json liste = nlohmann::json::array();
    for (const auto& [_, m] : app.catalogue().lire(app.base())->materiaux) liste.push_back(m);
    complets["materiaux"] = std::move(liste);
    return executer(complets);
  };
}

// `totauxDevis` also takes a quote named by id, priced from what the host holds, nothing copied.
Commande totauxParIdentifiant(Application& app, Commande parDevis) {
  return [parDevis = std::move(parDevis), &app](const nlohmann::json& args) -> Reponse {
    if (!args.is_object() || args.contains("devis") || !args.contains("projetId")) return parDevis(args);
    const Arguments a(args);
    return nlohmann::json(pricing::totauxDevis(devisDemande(app, a), *materiauxDemandes(app, a), parametresDemandes(app, a)));
  };
}

}  // namespace

void enregistrerRoutesPricing(Application& app) {
  for (const auto& commande : pricing::commandesPricing()) {
    auto route = routePricing(app, commande);
    if (commande.nom == "totauxDevis") route = totauxParIdentifiant(app, std::move(route));
    app.pont().enregistrer("pricing/" + std::string(commande.nom), std::move(route));
  }
}

}  // namespace merovak::host
