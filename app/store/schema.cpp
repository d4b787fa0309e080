/*
 * Creates the settings table when absent; running it again leaves existing rows untouched.
 */
#include "app/store/schema.hpp"

namespace merovak::store {

void preparerSchema(Database& db) {
  db.ecrire([](Connexion& cx) {
    cx.exec("CREATE TABLE IF NOT EXISTS kv_settings (cle TEXT PRIMARY KEY NOT NULL, valeur TEXT NOT NULL)");
  });
}

}  // namespace merovak::store
