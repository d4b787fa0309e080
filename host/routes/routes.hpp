#pragma once
// One registration function per module; `enregistrerRoutes` calls them all.
namespace merovak::host {

class Application;

void enregistrerRoutes(Application& app);

void enregistrerRoutesNoyau(Application& app);
void enregistrerRoutesRepo(Application& app);
void enregistrerRoutesSauvegardes(Application& app);
void enregistrerRoutesPricing(Application& app);
void enregistrerRoutesDevis(Application& app);
void enregistrerRoutesCatalogues(Application& app);
void enregistrerRoutesLiensCatalogue(Application& app);
void enregistrerRoutesIa(Application& app);
void enregistrerRoutesDocuments(Application& app);
void enregistrerRoutesTelechargements(Application& app);

}  // namespace merovak::host
