#pragma once
// Local backups: the backup text (graph export, plan files, carried preferences), the automatic
// backups kept in `local_backups`, and restore.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/records.hpp"
#include "app/graph/commit.hpp"

namespace merovak::backup {

inline constexpr std::string_view kVersionOntologie = "2.13.0-besoin-v2-closed";
inline constexpr Horodatage kIntervalleDemarrage = 86'400'000;
inline constexpr Horodatage kIntervalleApresMutation = 600'000;
inline constexpr std::size_t kSauvegardesAutoGardees = 5;

// One N-Triples line, without line feed.
std::string ligneStatement(const graph::Quad& q);
void ajouterLigneStatement(std::string& out, const graph::Quad& q);
// Header, prefixes, the sorted statement lines, then the end line "# merovak-fin-export: N triplets
// sha256=…" (the number of statement lines and the SHA-256 of them, each ended by a line feed).
std::string exporterGrapheTurtleV2(db::Database& db);
// The same text for these statements.
std::string exporterQuads(const graph::Quads& quads);

struct TexteSauvegarde {
  std::string texte;
  std::int64_t triples = 0;
};
// The graph export, then the plan files, then the `merovak*` preferences.
TexteSauvegarde construireSauvegarde(db::Database& db);
// The same, read from a snapshot on a connection of its own: writers are not held while it runs.
TexteSauvegarde construireSauvegardeInstantanee(db::Database& db);
// "merovak-sauvegarde-AAAAMMJJ-HHMM.ttl" at that local time.
std::string nomFichierSauvegarde(Horodatage quand);

struct SauvegardeInterne {
  std::int64_t id = 0;
  Horodatage cree_le = 0;
  std::string origine;  // "auto" or "pre-restore"
  std::int64_t triples = 0;
  std::string contenu;
};
// `contenu` is the full backup text (plan files kept once for all rows are put back in it), left
// empty unless asked for.
std::optional<SauvegardeInterne> dernierBackupInterne(db::Database& db, bool avecContenu = true);
// Adds a row and answers its id; for "auto" also stores the time. Each origin keeps its five most
// recent rows. The text is read from a snapshot without holding writers; plan files are stored once
// for all rows.
std::int64_t sauvegardeInterne(db::Database& db, std::string_view origine, Horodatage quand);
// An "auto" backup when the graph has statements and `intervalle` has passed since the last one.
bool sauvegardeAutoSiIntervalle(db::Database& db, Horodatage intervalle, Horodatage quand);
inline bool sauvegardeAutoSiBesoin(db::Database& db, Horodatage quand) {
  return sauvegardeAutoSiIntervalle(db, kIntervalleDemarrage, quand);
}
inline bool sauvegardeAutoApresMutation(db::Database& db, Horodatage quand) {
  return sauvegardeAutoSiIntervalle(db, kIntervalleApresMutation, quand);
}

struct ResultatRestauration {
  std::size_t triples = 0, projets = 0, clients = 0, materiaux = 0, ouvrages = 0;
  std::vector<std::string> warnings;
};
// Keeps a "pre-restore" copy, replaces graph, tables and plan files in one transaction, writes the
// carried preferences, then makes an "auto" backup. Refused with nothing changed (not even the copy):
// a text with this program's header whose end line is missing or does not match its statements
// (truncated or altered), a plan file that is not valid base64, a graph that does not validate.
ResultatRestauration restaurerDepuisTurtle(graph::ServiceGraphe& graphe, std::string_view texte);
// The most recent internal backup that restores, newest first whatever its origin; those passed over
// are named in the warnings. Raises "Aucune sauvegarde locale disponible." when there is none, and
// the newest one's error when none restores.
ResultatRestauration restaurerDernierBackupInterne(graph::ServiceGraphe& graphe);

}  // namespace merovak::backup
