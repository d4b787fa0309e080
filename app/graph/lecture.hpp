#pragma once
// Readers: records read back from the statements of the graph (the inverse of mapping.hpp), with the
// records' read defaults. Pure. A code field takes its class link, else its literal when the literal
// is in its list, else nothing; an IRI that gives no identifier gives no record.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/records.hpp"
#include "app/graph/index_quads.hpp"

namespace merovak::graph {

using Avertissements = std::vector<std::string>;

std::optional<Client> lireClient(const IndexQuads& idx, std::string_view iri);
std::optional<Materiau> lireMateriau(const IndexQuads& idx, std::string_view iri);
std::optional<Engin> lireEngin(const IndexQuads& idx, std::string_view iri);
std::optional<MaterielReutilisable> lireMaterielReutilisable(const IndexQuads& idx, std::string_view iri);
// The settings when their IRI is typed `btp:CompanySettings`.
std::optional<Parametres> lireParametresGraphe(const IndexQuads& idx);
// A catalogue work package (frozen ones are read through their line).
std::optional<Ouvrage> lireOuvrage(const IndexQuads& idx, std::string_view iri);
std::optional<Devis> lireDevis(const IndexQuads& idx, std::string_view iri, Avertissements& avertissements);
// `effectifs`: the quote's effective settings, under which the line's decomposition is read.
std::optional<LigneDevis> lireLigne(const IndexQuads& idx, std::string_view iri,
                                    Avertissements& avertissements, const Parametres& effectifs);
std::optional<Plan> lirePlan(const IndexQuads& idx, std::string_view iri);
std::optional<Facture> lireFacture(const IndexQuads& idx, std::string_view iri);

struct Extraction {
  std::vector<Client> clients;
  std::vector<Materiau> materiaux;
  std::vector<Engin> engins;
  std::vector<MaterielReutilisable> materielsReutilisables;
  std::vector<Ouvrage> ouvrages;
  std::vector<Devis> devis;
  std::vector<Plan> plans;
  std::vector<Facture> factures;
  std::optional<Parametres> parametres;
  Avertissements avertissements;
};

Extraction extraireDepuisQuads(const IndexQuads& idx);
Extraction extraireDepuisQuads(std::vector<Quad> quads);

}  // namespace merovak::graph
