#pragma once
// The `app_meta` table: application flags and counters, each an integer under a text key.
//
// These run on a connection so that callers can group them with other writes in one transaction.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/db/database.hpp"

namespace merovak::db {

// Present while the phase 5 resynchronisation of the graph is pending.
inline constexpr std::string_view kMetaPhase5 = "phase5_resync_rdf_from_projections";
// The purge of the former supplier catalogue has run.
inline constexpr std::string_view kMetaPurgePointP = "purge_pointp_normandie_done";
// Time of the last automatic backup.
inline constexpr std::string_view kMetaDerniereSauvegardeAuto = "last_auto_backup_at";
// Last quote number given in a calendar year: "devis_seq_2026".
std::string cleSequenceDevis(int annee);

// Nothing when the key is missing or its value is not a number.
std::optional<std::int64_t> lireMeta(Connexion& cx, std::string_view cle);
void ecrireMeta(Connexion& cx, std::string_view cle, std::int64_t valeur);
void supprimerMeta(Connexion& cx, std::string_view cle);

}  // namespace merovak::db
