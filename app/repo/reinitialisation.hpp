#pragma once
// Wiping the user's data.
#include "app/db/database.hpp"

namespace merovak::graph {
class ServiceGraphe;
}

namespace merovak::repo {

// Empties the twelve data tables in one transaction, without the graph write service. `local_backups`
// is kept, so a backup taken before the wipe can still be restored; `kv_settings` is kept too.
void effacerToutesLesDonnees(db::Database& db);

// `effacerToutesLesDonnees` then `assurerParametres`; what the wipe did stays if the second fails.
void reinitialiserToutesLesDonnees(graph::ServiceGraphe& graphe);

}  // namespace merovak::repo
