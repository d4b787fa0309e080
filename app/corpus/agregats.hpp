#pragma once
// What the corpus lab shows, computed from the statements and from the records the graph extraction
// reads back from them (never from the generator's own records, so the lab sees what a reader sees).
// Pure.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/records.hpp"
#include "app/graph/index_quads.hpp"
#include "app/graph/lecture.hpp"

namespace merovak::corpus {

struct StatistiquesCorpus {
  std::size_t tripleCount = 0;
  std::size_t companySettingsSubjectCount = 0;  // distinct subjects typed `btp:CompanySettings` by an IRI
  std::size_t issuedByCompanyCount = 0;
};
StatistiquesCorpus statistiquesCorpus(const std::vector<graph::Quad>& statements);

// The instance number of a synthetic record id ("synth-{i}-…"), else nothing.
std::optional<int> instanceDeId(std::string_view id);

// Lines grouped by trimmed designation ("(sans libellé)" when empty), most frequent first; groups of
// equal frequency keep the order of their first line.
struct GroupeTravaux {
  std::string designation;
  int occurrences = 0;
  double sumQuantite = 0;
  double minPuHt = 0;
  double maxPuHt = 0;
  double avgPuHt = 0;
  double sumVenteHt = 0;  // Σ quantity × unit price
  int avecRecette = 0;    // lines with a non-empty recipe
};
std::vector<GroupeTravaux> catalogueTravaux(const std::vector<Devis>& devis);

// One row per line with a non-empty recipe: the unit direct cost is Σ component quantity × unit price
// override (0 when absent); the ratio exists only for a cost above 0. Largest ratio first (none counts
// as 0), ties in line order.
struct EcartPvDs {
  std::string devisId;
  std::string numero;
  std::string ligneId;
  std::string designation;
  std::string unite;
  double quantite = 0;
  double dsUnitaire = 0;
  double puVenteHt = 0;
  double ecartPuVsDs = 0;
  std::optional<double> ratioPvSurDs;
};
std::vector<EcartPvDs> ecartsPvDs(const std::vector<Devis>& devis);

// Means over empty sets are 0, except the ratio's, which is then absent.
struct Indicateurs {
  double prixAchatMoyen = 0;  // over purchase prices above 0
  double puLigneMoyen = 0;
  int lignesAvecRecette = 0;
  std::optional<double> ratioMoyen;  // over ratios above 0
  double venteTotale = 0;
  int nbLignes = 0;
};
Indicateurs indicateurs(const std::vector<Materiau>& materiaux, const std::vector<Devis>& devis,
                        const std::vector<EcartPvDs>& ecarts);

struct ResumeInstance {
  int instance = 0;
  std::string entreprise;        // `btp:companyName` on the instance's IRI, else "Instance {i}"
  std::optional<double> fc_pct;  // `btp:defaultSiteOverheadPct` on it
  int devis = 0;
  int lignes = 0;
  int materiaux = 0;
  int clients = 0;
  int avecRecette = 0;
  double vente_ht = 0;
};
std::vector<ResumeInstance> resumeInstances(const graph::IndexQuads& idx, const graph::Extraction& e);

// Figures of one selection (the whole corpus, or one instance).
struct Selection {
  Indicateurs indicateurs;
  std::vector<GroupeTravaux> catalogueTravaux;
  std::vector<EcartPvDs> ecartsPvDs;
};

// Everything the lab shows for one seed.
struct Laboratoire {
  double seed = 0;
  StatistiquesCorpus statistiques;
  std::vector<ResumeInstance> instances;
  std::vector<Materiau> materiaux;  // extracted, in extraction order
  int nbDevis = 0;
  int nbLignes = 0;
  graph::Avertissements avertissements;
  Selection global;
  std::vector<Selection> parInstance;  // index = instance number
};
Laboratoire laboratoire(double graine);

}  // namespace merovak::corpus
