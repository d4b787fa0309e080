/*
 * Declares the entry point that registers the host's commands and the per-module functions it
 * calls, each of which adds its handlers to the given application.
 */
#pragma once
// One registration function per module; `enregistrerRoutes` calls them all.
namespace merovak::host {

// A forward declaration is enough, since only references are passed; the modules include the full
// definition themselves.
class Application;

void enregistrerRoutes(Application& app);

// A new module needs its declaration here and its call in `enregistrerRoutes`.
void enregistrerRoutesNoyau(Application& app);
void enregistrerRoutesRepo(Application& app);
void enregistrerRoutesSauvegardes(Application& app);
void enregistrerRoutesPricing(Application& app);
void enregistrerRoutesDevis(Application& app);
void enregistrerRoutesCatalogues(Application& app);
void enregistrerRoutesLiensCatalogue(Application& app);
void enregistrerRoutesIa(Application& app);
void enregistrerRoutesDocuments(Application& app);
void enregistrerRoutesFactures(Application& app);
// Registers nothing when the host runs in `Mode::Web`.
void enregistrerRoutesTelechargements(Application& app);
void enregistrerRoutesSessions(Application& app);
void enregistrerRoutesMiseAJour(Application& app);
void enregistrerRoutesProcessus(Application& app);
void enregistrerRoutesAnalyses(Application& app);
void enregistrerRoutesConformite(Application& app);
void enregistrerRoutesPlans(Application& app);
void enregistrerRoutesRecherche(Application& app);
void enregistrerRoutesAssistant(Application& app);
void enregistrerRoutesInterne(Application& app);

}  // namespace merovak::host
