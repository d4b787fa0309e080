/*
 * Reads and writes text settings in `kv_settings`, which `preparerSchema` must have created; reads
 * go through `lire` and changes through `ecrire`, so a change made inside a caller's `ecrire`
 * commits or rolls back with it.
 */
#include "app/db/preferences.hpp"

namespace merovak::db {

std::map<std::string, std::string> lirePreferences(Database& db) {
  return db.lire([](Connexion& cx) {
    std::map<std::string, std::string> res;
    auto st = cx.prepare("SELECT cle, valeur FROM kv_settings");
    while (st.step()) res.emplace(st.text(0), st.text(1));
    return res;
  });
}

std::optional<std::string> lirePreference(Database& db, const std::string& cle) {
  return db.lire([&](Connexion& cx) -> std::optional<std::string> {
    auto st = cx.prepare("SELECT valeur FROM kv_settings WHERE cle = ?");
    st.bind(1, cle);
    // An empty stored text comes back as a value; only a missing key gives nullopt.
    if (st.step()) return st.text(0);
    return std::nullopt;
  });
}

void ecrirePreference(Database& db, const std::string& cle, const std::string& valeur) {
  db.ecrire([&](Connexion& cx) {
    cx.prepare("INSERT INTO kv_settings (cle, valeur) VALUES (?, ?) ON CONFLICT(cle) DO UPDATE SET valeur = excluded.valeur")
        .bind(1, cle)
        .bind(2, valeur)
        .run();
  });
}

void supprimerPreference(Database& db, const std::string& cle) {
  // An absent key matches no row, and nothing changes.
  db.ecrire([&](Connexion& cx) { cx.prepare("DELETE FROM kv_settings WHERE cle = ?").bind(1, cle).run(); });
}

}  // namespace merovak::db
