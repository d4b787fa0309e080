#pragma once
// One registration function per module; `enregistrerRoutes` calls them all.
namespace merovak::host {

class Application;

void enregistrerRoutes(Application& app);

void enregistrerRoutesNoyau(Application& app);

}  // namespace merovak::host
