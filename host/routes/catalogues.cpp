// Catalogue data shared by the screens: the glossary of pricing terms, the materials import template,
// and the imports of materials and work packages from the user's files.
#include "app/catalogues/glossaire.hpp"
#include "app/catalogues/imports.hpp"
#include "app/core/arguments.hpp"
#include "app/repo/depots.hpp"
#include "host/application.hpp"
#include "host/routes/fichier_televerse.hpp"
#include "host/routes/routes.hpp"

namespace merovak::host {

using nlohmann::json;

void enregistrerRoutesCatalogues(Application& app) {
  app.pont().enregistrer("catalogues/glossaire", [](const json&) -> Reponse { return json(catalogues::glossaire()); });

  // The materials import template: byte-order mark, three lines, no final line feed.
  app.pont().enregistrer("catalogues/modeleImportMateriaux", [](const json&) -> Reponse {
    return FichierReponse{"\xEF\xBB\xBF"
                          "nom,unite,prix_achat_ht,fournisseur,ref\n"
                          "Ciment CPJ 45 sac 35 kg,sac,6.50,Négociant,CIM-35\n"
                          "Placo BA13 2.5m,u,4.20,Négociant,BA13",
                          "text/csv;charset=utf-8;", "modele-import-materiaux.csv"};
  });

  // Batches of 120, one commit each; after each, a `progress` event {tache, idImport, percent}.
  app.pont().enregistrer("catalogues/importerMateriaux", [&app](const json& args) -> Reponse {
    const auto fichier = lireFichierTeleverse(args);
    const auto idImport = Arguments(args).ou<std::string>("idImport", "");
    const auto r = catalogues::importerMateriaux(
        fichier.octets, fichier.nom, [&app](std::vector<Materiau> lot) { repo::enregistrerTous(app.graphe(), std::move(lot)); },
        [&app, &idImport](int pourcent) {
          app.pont().evenements().publier("progress",
                                          {{"tache", "import-materiaux"}, {"idImport", idImport}, {"percent", pourcent}});
        });
    return json{{"importes", r.importes}, {"rejets", r.rejets}};
  });

  // Fresh identifiers every time: importing a file twice adds its work packages twice.
  app.pont().enregistrer("catalogues/importerOuvrages", [&app](const json& args) -> Reponse {
    const auto fichier = lireFichierTeleverse(args);
    auto conversion = catalogues::lireOuvragesAplat(fichier.octets);
    const auto n = conversion.ouvrages.size();
    if (n > 0) repo::enregistrerTous(app.graphe(), std::move(conversion.ouvrages));
    return json{{"importes", n}, {"rejets", conversion.rejets}};
  });
}

}  // namespace merovak::host
