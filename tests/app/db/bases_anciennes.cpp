/*
 * Builds database files laid out as a given schema version left them, and turns the layout of an
 * open database into text that can be compared. The layouts are cumulative: a file of version n is
 * made by running scripts 1 to n in order, each on the result of the one before, and then stamping
 * n in SQLite's user_version. The description is read back from SQLite's own catalogue, so it
 * shows what a file really contains, whichever route created it. The tables are left empty; tests
 * insert their own rows.
 */
#include "tests/app/db/bases_anciennes.hpp"

#include <set>

namespace merovak::test {

namespace {
// What each version added to the layout of the previous one (index = version).
constexpr std::string_view kAjouts[] = {
    "",
    R"sql(
      CREATE TABLE parametres (id INTEGER PRIMARY KEY, doc TEXT NOT NULL);
      CREATE TABLE clients (id TEXT PRIMARY KEY NOT NULL, doc TEXT NOT NULL, nom TEXT, cree_le INTEGER);
      CREATE INDEX clients_nom ON clients (nom);
      CREATE INDEX clients_cree_le ON clients (cree_le);
      CREATE TABLE materiaux (id TEXT PRIMARY KEY NOT NULL, doc TEXT NOT NULL, nom TEXT, ref TEXT, fournisseur TEXT,
                              cree_le INTEGER);
      CREATE INDEX materiaux_nom ON materiaux (nom);
      CREATE INDEX materiaux_ref ON materiaux (ref);
      CREATE INDEX materiaux_fournisseur ON materiaux (fournisseur);
      CREATE INDEX materiaux_cree_le ON materiaux (cree_le);
      CREATE TABLE ouvrages (id TEXT PRIMARY KEY NOT NULL, doc TEXT NOT NULL, nom TEXT, code TEXT, cree_le INTEGER);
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
    R"sql(
      ALTER TABLE clients ADD COLUMN type_client TEXT;
      ALTER TABLE clients ADD COLUMN region TEXT;
      CREATE INDEX clients_type_client ON clients (type_client);
      CREATE INDEX clients_region ON clients (region);
      ALTER TABLE projets ADD COLUMN region TEXT;
      ALTER TABLE projets ADD COLUMN date_envoi INTEGER;
      ALTER TABLE projets ADD COLUMN date_facturation INTEGER;
      CREATE INDEX projets_region ON projets (region);
      CREATE INDEX projets_date_envoi ON projets (date_envoi);
      CREATE INDEX projets_date_facturation ON projets (date_facturation);
    )sql",
    R"sql(
      CREATE TABLE rdf_quads (id INTEGER PRIMARY KEY AUTOINCREMENT, subject TEXT NOT NULL, predicate TEXT NOT NULL,
                              object TEXT NOT NULL, objectTerm TEXT NOT NULL, datatype TEXT, lang TEXT,
                              graph TEXT NOT NULL DEFAULT '');
      CREATE INDEX rdf_quads_subject ON rdf_quads (subject);
      CREATE INDEX rdf_quads_predicate ON rdf_quads (predicate);
      CREATE INDEX rdf_quads_object ON rdf_quads (object);
    )sql", "",
    R"sql(
      CREATE INDEX rdf_quads_subject_predicate ON rdf_quads (subject, predicate);
      CREATE INDEX rdf_quads_predicate_object ON rdf_quads (predicate, object);
      DROP INDEX rdf_quads_subject;
      DROP INDEX rdf_quads_predicate;
      DROP INDEX rdf_quads_object;
      CREATE TABLE rdf_change_log (id INTEGER PRIMARY KEY AUTOINCREMENT, at INTEGER NOT NULL, kind TEXT NOT NULL,
                                   tripleCount INTEGER NOT NULL, note TEXT);
      CREATE INDEX rdf_change_log_at ON rdf_change_log (at);
      CREATE INDEX rdf_change_log_kind ON rdf_change_log (kind);
    )sql", "CREATE TABLE app_meta (key TEXT PRIMARY KEY NOT NULL, value);",
    R"sql(
      CREATE TABLE engins (id TEXT PRIMARY KEY NOT NULL, doc TEXT NOT NULL, nom TEXT, famille TEXT, cree_le INTEGER);
      CREATE INDEX engins_nom ON engins (nom);
      CREATE INDEX engins_famille ON engins (famille);
      CREATE INDEX engins_cree_le ON engins (cree_le);
    )sql",
    R"sql(
      CREATE TABLE materiels_reutilisables (id TEXT PRIMARY KEY NOT NULL, doc TEXT NOT NULL, nom TEXT,
                                            fournisseur TEXT, cree_le INTEGER);
      CREATE INDEX materiels_reutilisables_nom ON materiels_reutilisables (nom);
      CREATE INDEX materiels_reutilisables_fournisseur ON materiels_reutilisables (fournisseur);
      CREATE INDEX materiels_reutilisables_cree_le ON materiels_reutilisables (cree_le);
    )sql",
    R"sql(
      CREATE TABLE drawing_documents (id TEXT PRIMARY KEY NOT NULL, doc TEXT NOT NULL, projet_id TEXT,
                                      modifie_le INTEGER);
      CREATE INDEX drawing_documents_projet_id ON drawing_documents (projet_id);
      CREATE INDEX drawing_documents_modifie_le ON drawing_documents (modifie_le);
      CREATE TABLE drawing_blobs (id TEXT PRIMARY KEY NOT NULL, mime TEXT NOT NULL, bytes BLOB NOT NULL,
                                  cree_le INTEGER NOT NULL);
      CREATE INDEX drawing_blobs_cree_le ON drawing_blobs (cree_le);
    )sql",
    R"sql(
      CREATE TABLE local_backups (id INTEGER PRIMARY KEY AUTOINCREMENT, cree_le INTEGER NOT NULL,
                                  origine TEXT NOT NULL, triples INTEGER NOT NULL, contenu TEXT NOT NULL);
      CREATE INDEX local_backups_cree_le ON local_backups (cree_le);
    )sql",
    R"sql(
      CREATE TABLE factures (id TEXT PRIMARY KEY NOT NULL, doc TEXT NOT NULL, numero TEXT, projet_id TEXT,
                             statut TEXT, type TEXT, date_emission INTEGER);
      CREATE UNIQUE INDEX factures_numero ON factures (numero);
      CREATE INDEX factures_projet_id ON factures (projet_id);
      CREATE INDEX factures_statut ON factures (statut);
      CREATE INDEX factures_type ON factures (type);
      CREATE INDEX factures_date_emission ON factures (date_emission);
    )sql",
};
}  // namespace

// version is used directly as an index into kAjouts, so it must not exceed 11, the last entry.
// Scripts and version number go into one write, so the file never holds a layout under the wrong
// number.
void creerBaseALaVersion(const std::filesystem::path& fichier, int version) {
  db::Database db(fichier);
  db.ecrire([&](db::Connexion& cx) {
    // The order matters because later scripts change what earlier ones created: script 2 adds
    // columns to clients and projets, script 5 drops the indexes of script 3. Entry 0 is a
    // placeholder that keeps index and version equal, and the empty entry 4 runs nothing, since
    // that version left the layout alone.
    for (int v = 1; v <= version; ++v) cx.exec(kAjouts[v]);
    cx.exec("PRAGMA user_version = " + std::to_string(version));
  });
}

// Each column and each index becomes one line in a sorted set. Neither creation order nor column
// position affects the result, which matters because ALTER TABLE appends its columns at the end
// while a fresh file may declare them elsewhere. Triggers are not described.
std::string decrireSchema(db::Connexion& cx) {
  std::set<std::string> lignes;
  std::vector<std::string> tables;
  // This also lists sqlite_sequence, which SQLite creates by itself as soon as a table uses
  // AUTOINCREMENT.
  for (auto st = cx.prepare("SELECT name FROM sqlite_master WHERE type = 'table'"); st.step();)
    tables.push_back(st.text(0));
  for (const auto& t : tables) {
    auto colonnes = cx.prepare("SELECT name, type, \"notnull\", pk, dflt_value FROM pragma_table_info(?)");
    colonnes.bind(1, t);
    // Columns 2 to 4 are the NOT NULL flag, the position in the primary key (0 when outside it)
    // and the default as written in SQL. Typical lines are "clients.id TEXT NOT NULL PK" and
    // "rdf_quads.graph TEXT NOT NULL DEFAULT ''".
    for (auto& st = colonnes; st.step();)
      lignes.insert(t + "." + st.text(0) + " " + st.text(1) + (st.int64(2) ? " NOT NULL" : "") +
                    (st.int64(3) ? " PK" : "") + (st.isNull(4) ? "" : " DEFAULT " + st.text(4)));
    // Joining the index list with the columns of each index and grouping by index name gives one
    // row per index, for example "rdf_quads index rdf_quads_subject_predicate
    // (subject+predicate)". Indexes that SQLite makes for a TEXT primary key are included, since
    // nothing filters on their origin.
    auto index = cx.prepare(
        "SELECT il.name, group_concat(ii.name, '+') FROM pragma_index_list(?1) il, "
        "pragma_index_info(il.name) ii GROUP BY il.name");
    index.bind(1, t);
    for (auto& st = index; st.step();) lignes.insert(t + " index " + st.text(0) + " (" + st.text(1) + ")");
  }
  std::string res;
  // Walking the set gives the lines in sorted order, so two equal layouts produce identical
  // strings.
  for (const auto& l : lignes) res += l + "\n";
  return res;
}

int versionDe(db::Connexion& cx) {
  auto st = cx.prepare("PRAGMA user_version");
  st.step();
  return static_cast<int>(st.int64(0));
}

// An identifier cannot be bound, so the name is placed in the SQL between double quotes; it must
// not contain one itself. count(*) returns a row even for an empty table.
std::int64_t compterLignes(db::Connexion& cx, std::string_view table) {
  auto st = cx.prepare("SELECT count(*) FROM \"" + std::string(table) + "\"");
  st.step();
  return st.int64(0);
}

}  // namespace merovak::test
