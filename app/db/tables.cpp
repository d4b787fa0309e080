/*
 * Stores JSON records as rows: the whole document goes into `doc`, and the indexed fields are
 * copied into columns that serve only for lookup and order. Reads parse `doc` alone, so the
 * columns must be rewritten with it, which `EcrivainDocuments` does in one statement.
 */
#include "app/db/tables.hpp"

#include <algorithm>
#include <stdexcept>

namespace merovak::db {

namespace {
using nlohmann::json;

// Integers are tested before other numbers so that they are not stored as reals. Null, arrays and
// objects become NULL.
void lier(Statement& st, int i, const json& v) {
  if (v.is_string())
    st.bind(i, v.get_ref<const std::string&>());
  else if (v.is_number_integer())
    st.bind(i, v.get<std::int64_t>());
  else if (v.is_number())
    st.bind(i, v.get<double>());
  else if (v.is_boolean())
    st.bind(i, v.get<bool>() ? 1 : 0);
  else
    st.bindNull(i);
}

// Identifiers cannot be bound as parameters, so names are quoted into the SQL.
std::string nomSql(std::string_view nom) { return "\"" + std::string(nom) + "\""; }

std::string sqlEcriture(std::string_view table, std::span<const std::string_view> index) {
  std::string colonnes = "id, doc", valeurs = "?, ?";
  for (auto c : index) {
    colonnes += ", " + nomSql(c);
    valeurs += ", ?";
  }
  return "INSERT OR REPLACE INTO " + nomSql(table) + " (" + colonnes + ") VALUES (" + valeurs + ")";
}
}  // namespace

// `index_` only views the caller's names, which must outlive the writer.
EcrivainDocuments::EcrivainDocuments(Connexion& cx, std::string_view table, std::span<const std::string_view> index)
    : index_(index), st_(cx.prepare(sqlEcriture(table, index))) {}

void EcrivainDocuments::ecrire(const json& doc) {
  lier(st_, 1, doc.at("id"));
  st_.bind(2, doc.dump());
  // Parameters 1 and 2 are `id` and `doc`, so `index_[0]` is bound to 3. A missing field binds
  // NULL, replacing the previous record's value in the reused statement.
  for (size_t i = 0; i < index_.size(); ++i) {
    auto it = doc.find(std::string(index_[i]));
    lier(st_, static_cast<int>(i) + 3, it == doc.end() ? json() : *it);
  }
  st_.run();
}

void ecrireDocument(Connexion& cx, std::string_view table, std::span<const std::string_view> index,
                    const json& doc) {
  EcrivainDocuments(cx, table, index).ecrire(doc);
}

std::optional<json> lireDocument(Connexion& cx, std::string_view table, const json& id) {
  auto st = cx.prepare("SELECT doc FROM " + nomSql(table) + " WHERE id = ?");
  lier(st, 1, id);
  if (!st.step()) return std::nullopt;
  return json::parse(st.text(0));
}

std::vector<json> lireDocuments(Connexion& cx, std::string_view table,
                                std::span<const std::string_view> index, std::string_view ordre) {
  // `ordre` becomes part of the SQL text, so only `id` and the listed columns are accepted.
  if (ordre != "id" && std::find(index.begin(), index.end(), ordre) == index.end())
    throw std::invalid_argument("pas d'index " + std::string(ordre) + " sur " + std::string(table));
  auto st = cx.prepare("SELECT doc FROM " + nomSql(table) + " ORDER BY " + nomSql(ordre) + ", id");
  std::vector<json> res;
  while (st.step()) res.push_back(json::parse(st.text(0)));
  return res;
}

void supprimerDocument(Connexion& cx, std::string_view table, const json& id) {
  auto st = cx.prepare("DELETE FROM " + nomSql(table) + " WHERE id = ?");
  lier(st, 1, id);
  st.run();
}

}  // namespace merovak::db
