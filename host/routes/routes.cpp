#include "host/routes/routes.hpp"

namespace merovak::host {

void enregistrerRoutes(Application& app) { enregistrerRoutesNoyau(app); }

}  // namespace merovak::host
