/*
 * Creates or upgrades the database by replaying an ordered list of versions. The version stored in
 * the file's `user_version` decides where the replay starts: each later entry runs its SQL, then,
 * on a file that already held data, a step that converts the stored records. The new number is
 * written last, in the same transaction as the changes, so the number and the tables move
 * together. The steps of versions 3 and 4 come from the caller, the others from the list itself.
 */
#include "app/db/schema.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "app/core/erreurs.hpp"
#include "app/core/horloge.hpp"
#include "app/db/app_meta.hpp"

namespace merovak::db {

namespace {

using nlohmann::json;

// Version 2: the four markup defaults, where absent; B&a follows the former materials margin.
void etapeVersion2MajorationsParDefaut(Connexion& cx) {
  // The rows are gathered first, so the SELECT is finished and its statement destroyed before the
  // same table is updated.
  std::vector<std::pair<std::int64_t, json>> lignes;
  for (auto st = cx.prepare("SELECT id, doc FROM parametres"); st.step();)
    lignes.emplace_back(st.int64(0), json::parse(st.text(1)));
  for (auto& [id, doc] : lignes) {
    // A key holding null counts as absent, while a stored 0 is kept. `contains` must come first:
    // on a mutable object, `doc[cle]` would add a missing key with a null value.
    auto absent = [&](const char* cle) { return !doc.contains(cle) || doc[cle].is_null(); };
    // A missing or non-numeric margin counts as 30.
    double marge = doc.contains("marge_defaut_materiaux") && doc["marge_defaut_materiaux"].is_number()
                       ? doc["marge_defaut_materiaux"].get<double>()
                       : 30.0;
    if (absent("frais_chantier_pct_defaut")) doc["frais_chantier_pct_defaut"] = 12;
    if (absent("frais_operation_pct_defaut")) doc["frais_operation_pct_defaut"] = 4;
    if (absent("frais_generaux_pct_defaut")) doc["frais_generaux_pct_defaut"] = 8;
    // The margin less 14 points, but at least 8: a margin of 30 gives 16, while 20 would give 6
    // and so becomes 8. The floor takes over below a margin of 22.
    if (absent("benefice_aleas_pct_defaut")) doc["benefice_aleas_pct_defaut"] = std::max(marge - 14, 8.0);
    cx.prepare("UPDATE parametres SET doc = ? WHERE id = ?").bind(1, doc.dump()).bind(2, id).run();
  }
}

// Version 6: the graph is to be resynchronised from the tables at the next start.
void etapeVersion6DrapeauPhase5(Connexion& cx) { ecrireMeta(cx, kMetaPhase5, maintenant()); }

// One entry of the upgrade chain. Entries are run in the order of the array, so they must stand in
// ascending `numero`. A null `etape` means that the schema text is all there is to do, except for
// versions 3 and 4, whose steps are supplied at run time.
struct Version {
  int numero;
  // Schema change, also run for a fresh file. Once released, a version's text never changes.
  std::string_view schema;
  // Upgrade step, only for a file that existed at the previous version.
  void (*etape)(Connexion&);
};

// Record tables: the record's JSON in `doc`, one column per indexed field.
constexpr Version kVersions[] = {
    {1, R"sql(
      CREATE TABLE parametres (id INTEGER PRIMARY KEY, doc TEXT NOT NULL);
      CREATE TABLE clients (id TEXT PRIMARY KEY NOT NULL, doc TEXT NOT NULL, nom TEXT, cree_le INTEGER);
      CREATE INDEX clients_nom ON clients (nom);
      CREATE INDEX clients_cree_le ON clients (cree_le);
      CREATE TABLE materiaux (id TEXT PRIMARY KEY NOT NULL, doc TEXT NOT NULL, nom TEXT, ref TEXT,
                              fournisseur TEXT, cree_le INTEGER);
      CREATE INDEX materiaux_nom ON materiaux (nom);
      CREATE INDEX materiaux_ref ON materiaux (ref);
      CREATE INDEX materiaux_fournisseur ON materiaux (fournisseur);
      CREATE INDEX materiaux_cree_le ON materiaux (cree_le);
      CREATE TABLE ouvrages (id TEXT PRIMARY KEY NOT NULL, doc TEXT NOT NULL, nom TEXT, code TEXT,
                             cree_le INTEGER);
      CREATE INDEX ouvrages_nom ON ouvrages (nom);
      CREATE INDEX ouvrages_code ON ouvrages (code);
      CREATE INDEX ouvrages_cree_le ON ouvrages (cree_le);
      CREATE TABLE projets (id TEXT PRIMARY KEY NOT NULL, doc TEXT NOT NULL, numero TEXT, nom_chantier TEXT,
                            statut TEXT, client_id TEXT, modifie_le INTEGER);
      CREATE INDEX projets_numero ON projets (numero);
      CREATE INDEX projets_nom_chantier ON projets (nom_chantier);
      CREATE INDEX projets_statut ON projets (statut);
      CREATE INDEX projets_client_id ON projets (client_id);
      CREATE INDEX projets_modifie_le ON projets (modifie_le);
    )sql",
     nullptr},
    // New index columns take the values the stored records already hold.
    {2, R"sql(
      ALTER TABLE clients ADD COLUMN type_client TEXT;
      ALTER TABLE clients ADD COLUMN region TEXT;
      UPDATE clients SET type_client = json_extract(doc, '$.type_client'), region = json_extract(doc, '$.region');
      CREATE INDEX clients_type_client ON clients (type_client);
      CREATE INDEX clients_region ON clients (region);
      ALTER TABLE projets ADD COLUMN region TEXT;
      ALTER TABLE projets ADD COLUMN date_envoi INTEGER;
      ALTER TABLE projets ADD COLUMN date_facturation INTEGER;
      UPDATE projets SET region = json_extract(doc, '$.region'), date_envoi = json_extract(doc, '$.date_envoi'),
                         date_facturation = json_extract(doc, '$.date_facturation');
      CREATE INDEX projets_region ON projets (region);
      CREATE INDEX projets_date_envoi ON projets (date_envoi);
      CREATE INDEX projets_date_facturation ON projets (date_facturation);
    )sql",
     etapeVersion2MajorationsParDefaut},
    {3, R"sql(
      CREATE TABLE rdf_quads (id INTEGER PRIMARY KEY AUTOINCREMENT, subject TEXT NOT NULL, predicate TEXT NOT NULL,
                              object TEXT NOT NULL, objectTerm TEXT NOT NULL, datatype TEXT, lang TEXT,
                              graph TEXT NOT NULL DEFAULT '');
      CREATE INDEX rdf_quads_subject ON rdf_quads (subject);
      CREATE INDEX rdf_quads_predicate ON rdf_quads (predicate);
      CREATE INDEX rdf_quads_object ON rdf_quads (object);
    )sql",
     nullptr},
    {4, "", nullptr},
    // The two compound indexes serve every lookup by subject, subject+predicate and predicate+object;
    // the single-column ones would only slow the writes.
    {5, R"sql(
      CREATE INDEX rdf_quads_subject_predicate ON rdf_quads (subject, predicate);
      CREATE INDEX rdf_quads_predicate_object ON rdf_quads (predicate, object);
      DROP INDEX rdf_quads_subject;
      DROP INDEX rdf_quads_predicate;
      DROP INDEX rdf_quads_object;
      CREATE TABLE rdf_change_log (id INTEGER PRIMARY KEY AUTOINCREMENT, at INTEGER NOT NULL, kind TEXT NOT NULL,
                                   tripleCount INTEGER NOT NULL, note TEXT);
      CREATE INDEX rdf_change_log_at ON rdf_change_log (at);
      CREATE INDEX rdf_change_log_kind ON rdf_change_log (kind);
    )sql",
     nullptr},
    // `value` has no declared type: it keeps whatever kind of value was written.
    {6, "CREATE TABLE app_meta (key TEXT PRIMARY KEY NOT NULL, value);", etapeVersion6DrapeauPhase5},
    {7, R"sql(
      CREATE TABLE engins (id TEXT PRIMARY KEY NOT NULL, doc TEXT NOT NULL, nom TEXT, famille TEXT, cree_le INTEGER);
      CREATE INDEX engins_nom ON engins (nom);
      CREATE INDEX engins_famille ON engins (famille);
      CREATE INDEX engins_cree_le ON engins (cree_le);
    )sql",
     nullptr},
    {8, R"sql(
      CREATE TABLE materiels_reutilisables (id TEXT PRIMARY KEY NOT NULL, doc TEXT NOT NULL, nom TEXT,
                                            fournisseur TEXT, cree_le INTEGER);
      CREATE INDEX materiels_reutilisables_nom ON materiels_reutilisables (nom);
      CREATE INDEX materiels_reutilisables_fournisseur ON materiels_reutilisables (fournisseur);
      CREATE INDEX materiels_reutilisables_cree_le ON materiels_reutilisables (cree_le);
    )sql",
     nullptr},
    {9, R"sql(
      CREATE TABLE drawing_documents (id TEXT PRIMARY KEY NOT NULL, doc TEXT NOT NULL, projet_id TEXT,
                                      modifie_le INTEGER);
      CREATE INDEX drawing_documents_projet_id ON drawing_documents (projet_id);
      CREATE INDEX drawing_documents_modifie_le ON drawing_documents (modifie_le);
      CREATE TABLE drawing_blobs (id TEXT PRIMARY KEY NOT NULL, mime TEXT NOT NULL, bytes BLOB NOT NULL,
                                  cree_le INTEGER NOT NULL);
      CREATE INDEX drawing_blobs_cree_le ON drawing_blobs (cree_le);
    )sql",
     nullptr},
    {10, R"sql(
      CREATE TABLE local_backups (id INTEGER PRIMARY KEY AUTOINCREMENT, cree_le INTEGER NOT NULL,
                                  origine TEXT NOT NULL, triples INTEGER NOT NULL, contenu TEXT NOT NULL);
      CREATE INDEX local_backups_cree_le ON local_backups (cree_le);
    )sql",
     nullptr},
    {11, R"sql(
      CREATE TABLE factures (id TEXT PRIMARY KEY NOT NULL, doc TEXT NOT NULL, numero TEXT, projet_id TEXT,
                             statut TEXT, type TEXT, date_emission INTEGER);
      CREATE UNIQUE INDEX factures_numero ON factures (numero);
      CREATE INDEX factures_projet_id ON factures (projet_id);
      CREATE INDEX factures_statut ON factures (statut);
      CREATE INDEX factures_type ON factures (type);
      CREATE INDEX factures_date_emission ON factures (date_emission);
    )sql",
     nullptr},
};
// A new version needs both a new entry at the end of the list and a higher `kVersionSchema`; one
// without the other stops the build. Only the number of entries is compared, which matches the
// last version as long as they run from 1 without gaps.
static_assert(std::size(kVersions) == kVersionSchema);

int versionDuFichier(Connexion& cx) {
  auto st = cx.prepare("PRAGMA user_version");
  st.step();
  return static_cast<int>(st.int64(0));
}

// Every version after `depart`: its schema change, and its upgrade step unless the file is fresh.
// Versions 3 and 4 take their steps from `graphe`.
void monterDepuis(Connexion& cx, int depart, const EtapesGraphe& graphe) {
  // A fresh file has no records to convert, but it still goes through each version's SQL in turn:
  // the single-column indexes on `rdf_quads` are created by version 3 and dropped again by version
  // 5.
  const bool neuve = depart == 0;
  for (const auto& v : kVersions) {
    // A file at version 5 skips entries 1 to 5 and runs 6 to 11.
    if (v.numero <= depart) continue;
    try {
      // The schema goes first because a step may use what it creates: version 6 writes its flag
      // into the `app_meta` table made just before. Version 4 has no schema text, so only its step
      // does any work.
      cx.exec(v.schema);
      auto etape = v.numero == 3 ? graphe.version3 : v.numero == 4 ? graphe.version4 : v.etape;
      // Without its step, version 3 or 4 would leave existing records without their graph form, so
      // the upgrade stops here. A file already at version 4 or later does not reach this check,
      // and a fresh one passes it.
      if (!neuve && (v.numero == 3 || v.numero == 4) && !etape)
        throw Erreur("étape de mise à jour du graphe absente");
      if (!neuve && etape) etape(cx);
    } catch (const std::exception& e) {
      // `depart` is the version the file really keeps, because this exception leaves `ecrire` and
      // undoes the earlier steps too. If version 7 fails on a file that started at 4, the message
      // names 7 as the target and 4 as the version kept, although 5 and 6 had already run.
      throw Erreur(neuve ? "Création de la base de données locale impossible : " + std::string(e.what())
                         : "Mise à jour de la base de données locale vers la version " +
                               std::to_string(v.numero) + " impossible, elle reste en version " +
                               std::to_string(depart) + " : " + e.what());
    }
  }
  cx.exec("PRAGMA user_version = " + std::to_string(kVersionSchema));
}

}  // namespace

void preparerSchema(Database& db, const EtapesGraphe& graphe) {
  // The version is read inside the write transaction: BEGIN IMMEDIATE already holds the write
  // lock, so no other connection can upgrade the file between this read and the steps that depend
  // on it.
  db.ecrire([&graphe](Connexion& cx) {
    const int depart = versionDuFichier(cx);
    // An equal version passes both tests and leaves the versioned tables untouched.
    if (depart > kVersionSchema)
      throw Erreur("La base de données locale est en version " + std::to_string(depart) +
                   ", plus récente que celle que ce programme sait ouvrir (" +
                   std::to_string(kVersionSchema) + ") : mettez Merovak à jour.");
    if (depart < kVersionSchema) monterDepuis(cx, depart, graphe);
    // This table stands outside the version list and is checked at each call, so a file already at
    // the current version gets it too. Changing its columns here would not alter a table that
    // exists.
    cx.exec("CREATE TABLE IF NOT EXISTS kv_settings (cle TEXT PRIMARY KEY NOT NULL, valeur TEXT NOT NULL)");
  });
}

}  // namespace merovak::db
