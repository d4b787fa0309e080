// Catalogue data shared by the screens: the glossary of pricing terms, the materials import template.
#include "app/catalogues/glossaire.hpp"
#include "host/application.hpp"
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
}

}  // namespace merovak::host
