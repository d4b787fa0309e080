/*
 * Reads, upserts and deletes single app_meta rows, preparing a fresh statement on the caller's
 * connection for each call.
 */
#include "app/db/app_meta.hpp"

#include <cmath>

namespace merovak::db {

std::string cleSequenceDevis(int annee) { return "devis_seq_" + std::to_string(annee); }

std::optional<std::int64_t> lireMeta(Connexion& cx, std::string_view cle) {
  auto st = cx.prepare("SELECT value, typeof(value) FROM app_meta WHERE key = ?");
  st.bind(1, cle);
  if (!st.step()) return std::nullopt;
  std::string type = st.text(1);
  if (type == "integer") return st.int64(0);
  // The bound sits just under 2⁶³ (about 9.223e18), beyond which the cast would be undefined. The
  // fraction is dropped: 2.9 reads as 2.
  if (type == "real" && std::fabs(st.real(0)) < 9.2e18) return static_cast<std::int64_t>(st.real(0));
  return std::nullopt;
}

void ecrireMeta(Connexion& cx, std::string_view cle, std::int64_t valeur) {
  cx.prepare(
        "INSERT INTO app_meta (key, value) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET value = "
        "excluded.value")
      .bind(1, cle)
      .bind(2, valeur)
      .run();
}

void supprimerMeta(Connexion& cx, std::string_view cle) {
  cx.prepare("DELETE FROM app_meta WHERE key = ?").bind(1, cle).run();
}

}  // namespace merovak::db
