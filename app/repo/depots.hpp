#pragma once
// The repositories: the only way pages write business records. Each write turns the record into graph
// operations and commits them (the commit rewrites the table rows); reads go straight to the tables.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/core/records.hpp"
#include "app/graph/commit.hpp"

namespace merovak::repo {

inline constexpr const char* kMessageProjetSupprime = "PROJET_SUPPRIME";

// "DEV-{year}-{NNNN}" for the current local year, in its own write transaction: the counter
// `devis_seq_{year}`, or when it is missing the highest number of that year among the quotes.
std::string prochainNumeroDevis(db::Database& db);

// Catalogue kinds (clients, materials, machines, reusable tools, work packages).
template <class T>
std::vector<T> lister(db::Database& db);
template <class T>
std::optional<T> obtenir(db::Database& db, const std::string& id);
// Fills `id` and `cree_le` when absent, writes, answers the record as written.
template <class T>
T enregistrer(graph::ServiceGraphe& graphe, T record);
// Materials and work packages: one commit for the whole list, in order.
template <class T>
std::vector<T> enregistrerTous(graph::ServiceGraphe& graphe, std::vector<T> records);
template <class T>
void supprimer(graph::ServiceGraphe& graphe, const std::string& id);

// Quotes, most recently changed first.
std::vector<Devis> listerDevis(db::Database& db);
std::vector<Devis> listerDevisRecents(db::Database& db, std::size_t n);
// Merges `champs` (a JSON object of quote fields) over the stored quote field by field: a field given
// as null clears it, a field left out keeps its stored value. Assigns the number and the defaults of a
// new quote. Raises "PROJET_SUPPRIME" for a deleted quote.
Devis enregistrerDevis(graph::ServiceGraphe& graphe, const nlohmann::json& champs);
// Removes the quote, its plans and their files, and its draft invoices; refused when it has issued ones.
void supprimerDevis(graph::ServiceGraphe& graphe, const std::string& id);

// Plans.
std::optional<Plan> obtenirPlan(db::Database& db, const std::string& id);
Plan planPourProjet(graph::ServiceGraphe& graphe, const std::string& projetId);
Plan enregistrerPlan(graph::ServiceGraphe& graphe, Plan plan);
struct FichierJoint {
  std::vector<std::uint8_t> bytes;
  std::string file_name;
  std::int64_t page_count = 0;
  std::optional<std::string> mime;
};
// Stores the file (replacing the plan's previous one), then the plan without its pages.
Plan attacherPdf(graph::ServiceGraphe& graphe, Plan plan, const FichierJoint& fichier);
std::optional<FichierPlan> lireFichierPlan(db::Database& db, const std::string& id);

}  // namespace merovak::repo
