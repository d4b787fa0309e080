#pragma once
// Rows of the record tables. A row holds the record's stored JSON form in `doc` and one column per
// indexed field (the field's JSON value), so lookups and orders by those fields use SQLite indexes.
//
// These run on a connection so that callers can group them with other writes in one transaction.
#include <array>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "app/core/records.hpp"
#include "app/db/database.hpp"

namespace merovak::db {

// Which table holds a record kind, and its indexed fields.
template <class T>
struct Table;

template <>
struct Table<Parametres> {
  static constexpr std::string_view nom = "parametres";
  static constexpr std::array<std::string_view, 0> index{};
};
template <>
struct Table<Client> {
  static constexpr std::string_view nom = "clients";
  static constexpr std::array<std::string_view, 4> index{"nom", "type_client", "region", "cree_le"};
};
template <>
struct Table<Materiau> {
  static constexpr std::string_view nom = "materiaux";
  static constexpr std::array<std::string_view, 4> index{"nom", "ref", "fournisseur", "cree_le"};
};
template <>
struct Table<Engin> {
  static constexpr std::string_view nom = "engins";
  static constexpr std::array<std::string_view, 3> index{"nom", "famille", "cree_le"};
};
template <>
struct Table<MaterielReutilisable> {
  static constexpr std::string_view nom = "materiels_reutilisables";
  static constexpr std::array<std::string_view, 3> index{"nom", "fournisseur", "cree_le"};
};
template <>
struct Table<Ouvrage> {
  static constexpr std::string_view nom = "ouvrages";
  static constexpr std::array<std::string_view, 3> index{"nom", "code", "cree_le"};
};
template <>
struct Table<Devis> {
  static constexpr std::string_view nom = "projets";
  static constexpr std::array<std::string_view, 8> index{"numero",     "nom_chantier",    "statut",
                                                         "client_id",  "region",          "modifie_le",
                                                         "date_envoi", "date_facturation"};
};
template <>
struct Table<Plan> {
  static constexpr std::string_view nom = "drawing_documents";
  static constexpr std::array<std::string_view, 2> index{"projet_id", "modifie_le"};
};

template <>
struct Table<Facture> {
  static constexpr std::string_view nom = "factures";
  static constexpr std::array<std::string_view, 5> index{"numero", "projet_id", "statut", "type", "date_emission"};
};

// The untyped forms the typed ones below rest on; `id` is a JSON text or integer.
void ecrireDocument(Connexion& cx, std::string_view table, std::span<const std::string_view> index,
                    const nlohmann::json& doc);
// Many rows of one table, the statement prepared once.
class EcrivainDocuments {
 public:
  EcrivainDocuments(Connexion& cx, std::string_view table, std::span<const std::string_view> index);
  void ecrire(const nlohmann::json& doc);

 private:
  std::span<const std::string_view> index_;
  Statement st_;
};
std::optional<nlohmann::json> lireDocument(Connexion& cx, std::string_view table, const nlohmann::json& id);
// Ascending by `ordre` ("id" or an indexed column), then by id.
std::vector<nlohmann::json> lireDocuments(Connexion& cx, std::string_view table,
                                          std::span<const std::string_view> index, std::string_view ordre);
void supprimerDocument(Connexion& cx, std::string_view table, const nlohmann::json& id);

// Inserts or replaces the record's row (its stored form: transient fields left out).
template <class T>
void ecrireLigne(Connexion& cx, const T& record) {
  ecrireDocument(cx, Table<T>::nom, Table<T>::index, jsonStocke(record));
}

template <class T>
void ecrireLignes(Connexion& cx, const std::vector<T>& records) {
  EcrivainDocuments ecrivain(cx, Table<T>::nom, Table<T>::index);
  for (const auto& r : records) ecrivain.ecrire(jsonStocke(r));
}

template <class T>
std::optional<T> lireLigne(Connexion& cx, const decltype(T::id)& id) {
  auto doc = lireDocument(cx, Table<T>::nom, id);
  if (!doc) return std::nullopt;
  return doc->template get<T>();
}

template <class T>
std::vector<T> lireTable(Connexion& cx, std::string_view ordre = "id") {
  std::vector<T> res;
  for (const auto& doc : lireDocuments(cx, Table<T>::nom, Table<T>::index, ordre))
    res.push_back(doc.template get<T>());
  return res;
}

template <class T>
void supprimerLigne(Connexion& cx, const decltype(T::id)& id) {
  supprimerDocument(cx, Table<T>::nom, id);
}

}  // namespace merovak::db
