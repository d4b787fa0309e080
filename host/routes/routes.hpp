#pragma once
// One registration function per module; `enregistrerRoutes` calls them all.
namespace merovak::host {

class Application;

void enregistrerRoutes(Application& app);

void enregistrerRoutesNoyau(Application& app);
void enregistrerRoutesParametres(Application& app);
void enregistrerRoutesPricing(Application& app);
void enregistrerRoutesDevis(Application& app);
void enregistrerRoutesCatalogues(Application& app);
void enregistrerRoutesIa(Application& app);

}  // namespace merovak::host
