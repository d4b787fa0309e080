#pragma once
// The synthetic corpus: ten fictitious companies ("instances"), each with its materials, clients and
// ten quotes, drawn from a seed and written as graph statements by the record-to-graph builders.
// Pure and in memory: nothing here reads or writes a store. The same seed always gives the same
// statements, in the same order.
#include <array>
#include <string>
#include <vector>

#include "app/core/records.hpp"
#include "app/graph/mapping.hpp"

namespace merovak::corpus {

inline constexpr int kNombreInstances = 10;
inline constexpr int kDevisParInstance = 10;
inline constexpr double kGraineParDefaut = 42;

// Share of an instance's lines that get a recipe, by instance number.
inline constexpr std::array<double, kNombreInstances> kPartLignesAvecRecette{0.45, 0.85, 0.25, 0.7, 0.55,
                                                                             0.35, 0.9,  0.5,  0.65, 0.4};

// `btp:issuedByCompany`: declared by the ontology, written only by the corpus.
extern const std::string kIssuedByCompany;

// The resource base followed by `/company/fake-instance-{i}`.
std::string iriEntreprise(int instance);

struct InstanceGeneree {
  int numero = 0;
  Parametres entreprise;
  std::vector<Materiau> materiaux;
  std::vector<Client> clients;
  std::vector<Devis> devis;
  // For each quote, for each line: the draw compared with the recipe share.
  std::vector<std::vector<double>> tiragesRecette;
};

// Instance `numero` (0..9) of the corpus of `graine`, drawn from its own source started with
// graine + numero × 1000003.
InstanceGeneree genererInstance(double graine, int numero);

// The instance's statements: company settings (under its own IRI), materials, clients, then each
// quote with its `btp:issuedByCompany` statement and its lines (with their recipes).
graph::Quads quadsInstance(const InstanceGeneree& instance);

// The statements of the whole corpus, instances 0 to 9 in order.
graph::Quads genererCorpus(double graine);

}  // namespace merovak::corpus
