// Catalogue search: indexing 10,000 work packages, then 1,000 mixed queries (exact words, prefixes,
// typos, several words) with the work-package settings (fuzziness 0.2, prefix, any term).
//   recherche_bench --ecrire-donnees FICHIER   writes the same documents and queries as JSON for the
//                                              peer script (bench/recherche_minisearch.sh), then exits.
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>

#include "app/search/catalogue.hpp"
#include "app/search/index_texte.hpp"

namespace {

using merovak::Composant;
using merovak::Ouvrage;

const char* kMots[] = {
    "peinture", "enduit", "rebouchage", "carrelage", "faïence", "plinthe", "cloison", "doublage", "isolation",
    "laine", "verre", "plâtre", "plaque", "béton", "dalle", "chape", "fondation", "muret", "parpaing",
    "brique", "mortier", "ciment", "sable", "gravier", "terrassement", "tranchée", "regard", "canalisation",
    "évacuation", "plomberie", "robinet", "lavabo", "douche", "baignoire", "radiateur", "chaudière",
    "électricité", "tableau", "prise", "interrupteur", "éclairage", "menuiserie", "porte", "fenêtre",
    "volet", "parquet", "stratifié", "moquette", "sol", "plafond", "façade", "ravalement", "toiture",
    "tuile", "ardoise", "zinguerie", "gouttière", "charpente", "échafaudage", "démolition", "dépose",
    "nettoyage", "protection", "bâche", "primaire", "lasure", "vernis", "joint", "colle", "silicone",
    "acrylique", "étanchéité", "membrane", "drainage", "clôture", "portail", "terrasse", "bois", "acier",
    "aluminium", "pvc", "cuivre", "granit", "marbre", "grès", "cérame", "mosaïque", "placard", "escalier",
};
constexpr std::size_t kNbMots = sizeof(kMots) / sizeof(kMots[0]);
const char* kVerbes[] = {"Pose", "Fourniture et pose", "Dépose", "Réfection", "Création", "Traitement", "Reprise"};

struct Donnees {
  std::vector<Ouvrage> ouvrages;
  std::vector<std::string> requetes;
};

std::string mot(std::mt19937& g) { return kMots[g() % kNbMots]; }

// A typo: one letter changed, dropped or doubled (always ASCII positions, so UTF-8 stays valid).
std::string faute(std::string m, std::mt19937& g) {
  std::size_t i = 1 + g() % (m.size() - 1);
  while (i < m.size() && (static_cast<unsigned char>(m[i]) & 0x80)) ++i;
  if (i >= m.size()) return m + "s";
  switch (g() % 3) {
    case 0: m[i] = static_cast<char>('a' + g() % 26); break;
    case 1: m.erase(i, 1); break;
    default: m.insert(i, 1, m[i]);
  }
  return m;
}

// About the first half of the word, at least 3 bytes, cut between two characters.
std::string prefixe(const std::string& m) {
  std::size_t n = std::max<std::size_t>(3, m.size() / 2);
  while (n < m.size() && (static_cast<unsigned char>(m[n]) & 0xC0) == 0x80) ++n;
  return m.substr(0, n);
}

Donnees generer() {
  std::mt19937 g(20261215);
  Donnees d;
  for (int k = 0; k < 10000; ++k) {
    Ouvrage o;
    o.id = "o-" + std::to_string(k);
    o.code = "OUV-" + std::to_string(1000 + k);
    o.nom = std::string(kVerbes[g() % 7]) + " " + mot(g) + " " + mot(g) + (g() % 2 ? " " + mot(g) : "");
    o.description = "Prestation " + mot(g) + " et " + mot(g) + ", finition " + mot(g) + " " + std::to_string(g() % 50) + " mm";
    o.tags = std::vector<std::string>{mot(g), mot(g)};
    for (int c = 0, n = 2 + static_cast<int>(g() % 4); c < n; ++c) {
      Composant comp;
      comp.nom = mot(g) + " " + mot(g);
      o.composants.push_back(comp);
    }
    d.ouvrages.push_back(std::move(o));
  }
  for (int k = 0; k < 1000; ++k) {
    const std::string m = mot(g);
    switch (k % 4) {
      case 0: d.requetes.push_back(m); break;
      case 1: d.requetes.push_back(prefixe(m)); break;
      case 2: d.requetes.push_back(faute(m, g)); break;
      default: d.requetes.push_back(m + " " + mot(g) + (g() % 2 ? " " + mot(g) : ""));
    }
  }
  return d;
}

const Donnees& donnees() {
  static const Donnees d = generer();
  return d;
}

void BM_IndexerOuvrages(benchmark::State& state) {
  for (auto _ : state) {
    merovak::search::IndexCatalogue index;
    index.indexer(donnees().ouvrages, {});
    benchmark::DoNotOptimize(index);
  }
  state.counters["ouvrages"] = static_cast<double>(donnees().ouvrages.size());
}
BENCHMARK(BM_IndexerOuvrages)->Unit(benchmark::kMillisecond);

void BM_MilleRequetes(benchmark::State& state) {
  merovak::search::IndexCatalogue index;
  index.indexer(donnees().ouvrages, {});
  std::size_t trouves = 0;
  for (auto _ : state) {
    trouves = 0;
    for (const auto& q : donnees().requetes) trouves += index.rechercherOuvrages(q, 8).size();
    benchmark::DoNotOptimize(trouves);
  }
  state.counters["resultats"] = static_cast<double>(trouves);
}
BENCHMARK(BM_MilleRequetes)->Unit(benchmark::kMillisecond);

void ecrireDonnees(const char* chemin) {
  nlohmann::json docs = nlohmann::json::array();
  for (const auto& o : donnees().ouvrages) {
    std::string tags, composants;
    for (const auto& t : *o.tags) tags += (tags.empty() ? "" : " ") + t;
    for (const auto& c : o.composants) composants += (composants.empty() ? "" : " ") + c.nom;
    docs.push_back({{"id", o.id}, {"nom", o.nom}, {"description", *o.description}, {"code", *o.code},
                    {"tags", tags}, {"composants", composants}});
  }
  std::ofstream(chemin) << nlohmann::json{{"documents", docs}, {"requetes", donnees().requetes}}.dump();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--ecrire-donnees") == 0) {
    ecrireDonnees(argv[2]);
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
