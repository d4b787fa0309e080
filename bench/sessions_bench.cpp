// One field operation on an editing session of a 1,000-line quote over 5,000 materials: the host's
// time to apply it and answer its patch (JSON text included), for a typed designation, a quantity
// (re-prices the line and the totals above it) and a structure action (re-prices everything).
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <string>

#include "app/sessions/session.hpp"

namespace {

using namespace merovak;
using nlohmann::json;

std::shared_ptr<sessions::Catalogue> catalogue() {
  auto c = std::make_shared<sessions::Catalogue>();
  for (int i = 0; i < 5000; ++i) {
    Materiau m;
    m.id = "mat-" + std::to_string(i);
    m.nom = "Matériau " + std::to_string(i);
    m.prix_achat_ht = 1 + i % 97;
    m.fournisseur = "Fournisseur " + std::to_string(i % 7);
    c->materiaux.emplace(m.id, m);
  }
  c->generation = 1;
  return c;
}

// One lot per 100 lines; each line a recipe of two materials and labour.
Devis devis() {
  Devis d;
  d.id = "banc";
  std::string lot;
  for (int i = 0; i < 1000; ++i) {
    LigneDevis l;
    l.id = "l" + std::to_string(i);
    l.ordre = i + 1;
    if (i % 100 == 0) {
      l.type_ligne = TypeLigne::section;
      lot = l.id;
    } else {
      l.type_ligne = TypeLigne::prestation;
      l.ligne_parent_id = lot;
      l.designation = "Ligne " + std::to_string(i);
      l.unite = "m2";
      l.quantite = 3;
      std::vector<Composant> recette(3);
      recette[0].type = recette[1].type = TypeComposant::materiau;
      recette[0].ref_id = "mat-" + std::to_string(i * 5 % 5000);
      recette[1].ref_id = "mat-" + std::to_string((i * 7 + 3) % 5000);
      recette[0].quantite = 2;
      recette[1].quantite = 0.5;
      recette[2].type = TypeComposant::main_oeuvre;
      recette[2].quantite = 0.4;
      l.manuel_recette = recette;
    }
    d.lignes.push_back(l);
  }
  return d;
}

void appliquer(benchmark::State& state, const std::function<json(int)>& operation) {
  int n = 0;
  sessions::Session s(devis(), catalogue(), [&n] { return "n" + std::to_string(++n); });
  std::size_t octets = 0;
  int k = 0;
  for (auto _ : state) {
    const json patch = s.appliquer({sessions::lireOperation(operation(++k))}, k);
    octets = patch.dump().size();
    benchmark::DoNotOptimize(octets);
  }
  state.counters["octets_patch"] = static_cast<double>(octets);
}

void BM_Designation(benchmark::State& state) {
  appliquer(state, [](int k) {
    return json{{"op", "champsLigne"}, {"id", "l503"}, {"champs", {{"designation", "Ligne " + std::to_string(k)}}}};
  });
}
BENCHMARK(BM_Designation)->Unit(benchmark::kMicrosecond);

void BM_Quantite(benchmark::State& state) {
  appliquer(state, [](int k) { return json{{"op", "champsLigne"}, {"id", "l503"}, {"champs", {{"quantite", 1 + k % 9}}}}; });
}
BENCHMARK(BM_Quantite)->Unit(benchmark::kMicrosecond);

void BM_DeplacerLigne(benchmark::State& state) {
  appliquer(state, [](int k) { return json{{"op", "deplacer"}, {"id", "l503"}, {"sens", k % 2 ? -1 : 1}}; });
}
BENCHMARK(BM_DeplacerLigne)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
