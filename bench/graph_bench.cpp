// Graph write service and projection at growing store sizes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/graph/commit.hpp"
#include "app/graph/lecture_lignes.hpp"
#include "app/graph/projection.hpp"
#include "app/graph/stockage_quads.hpp"
#include "app/graph/synchronisation.hpp"
#include "app/backup/sauvegardes.hpp"
#include "app/db/schema.hpp"

namespace {

using namespace merovak;
using namespace merovak::graph;

Materiau materiau(int i) {
  Materiau m;
  m.id = "bench-m-" + std::to_string(i);
  m.nom = "Matériau " + std::to_string(i);
  m.ref = "R" + std::to_string(i);
  m.fournisseur = "F";
  m.tags = std::vector<std::string>{"a", "b"};
  return m;
}

// A store holding about `n` statements of materials (8 each), with their rows.
struct Base {
  std::filesystem::path fichier;
  std::unique_ptr<db::Database> db;
  std::unique_ptr<ServiceGraphe> service;
  explicit Base(std::int64_t n) {
    fichier = std::filesystem::temp_directory_path() / ("merovak-bench-" + std::to_string(n) + ".sqlite3");
    std::filesystem::remove(fichier);
    std::filesystem::remove(fichier.string() + "-wal");
    db = std::make_unique<db::Database>(fichier);
    db::preparerSchema(*db);
    service = std::make_unique<ServiceGraphe>(*db);
    db->ecrire([&](db::Connexion& cx) {
      Quads q;
      for (int i = 0; static_cast<std::int64_t>(q.size()) < n; ++i) {
        auto m = quadsMateriau(materiau(i));
        q.insert(q.end(), m.begin(), m.end());
      }
      insererQuads(cx, q);
      reconstruireToutDansTransaction(cx);
    });
  }
  ~Base() {
    service.reset();
    db.reset();
    std::filesystem::remove(fichier);
  }
};

Devis devis200Lignes() {
  Devis d;
  d.id = "bench-q";
  d.nom_chantier = "Bench";
  for (int i = 0; i < 200; ++i) {
    LigneDevis l;
    l.id = "l" + std::to_string(i);
    l.designation = "Ligne " + std::to_string(i);
    l.ordre = i;
    PrixDecompose p;
    p.cout_matieres_ht = 10;
    p.cout_main_oeuvre_ht = 20;
    p.debourse_sec = 30;
    l.prix_decompose = p;
    Composant c;
    c.type = TypeComposant::materiau;
    c.ref_id = "bench-m-" + std::to_string(i);
    Composant mo;
    mo.type = TypeComposant::main_oeuvre;
    mo.nom = "MO";
    l.manuel_recette = std::vector<Composant>{c, mo};
    d.lignes.push_back(l);
  }
  return d;
}

void BM_CommitDevis200Lignes(benchmark::State& state) {
  Base base(state.range(0));
  Devis d = devis200Lignes();
  synchroniserProjetVersRdf(*base.service, d);
  // Each save changes one line's text, as typing does.
  int n = 0;
  for (auto _ : state) {
    d.lignes[static_cast<std::size_t>(n % 200)].designation = "Ligne modifiée " + std::to_string(n);
    ++n;
    synchroniserProjetVersRdf(*base.service, d);
  }
  state.counters["statements"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_CommitDevis200Lignes)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_ReconstructionComplete(benchmark::State& state) {
  Base base(state.range(0));
  for (auto _ : state) reconstruireToutDepuisRdfQuads(*base.service);
}
BENCHMARK(BM_ReconstructionComplete)->Arg(1'000'000)->Unit(benchmark::kSecond)->Iterations(1);

// 30,000 statements: one commit (validation, log, full rebuild of a small store) against the bare insert.
Operations operations30k() {
  Operations ops;
  for (int i = 0; i < 3750; ++i) {
    Materiau m = materiau(1'000'000 + i);
    ops.emplace_back(ReplaceResource{iriMateriau(m.id), quadsMateriau(m)});
  }
  return ops;
}

void BM_Commit30000(benchmark::State& state) {
  Base base(0);
  const auto ops = operations30k();
  for (auto _ : state) graphCommit(*base.service, ops);
}
BENCHMARK(BM_Commit30000)->Unit(benchmark::kMillisecond);

void BM_Insertion30000(benchmark::State& state) {
  Base base(0);
  Quads q;
  for (const auto& op : operations30k()) {
    const auto& r = std::get<ReplaceResource>(op);
    q.insert(q.end(), r.quads.begin(), r.quads.end());
  }
  for (auto _ : state) base.db->ecrire([&](db::Connexion& cx) { insererQuads(cx, q); });
}
BENCHMARK(BM_Insertion30000)->Unit(benchmark::kMillisecond);

// Backups of a store of 1M statements: export, restore (with its two internal backups and the full
// rebuild), the statement-line reader alone, and serdi parsing the same file.
void BM_ExportSauvegarde(benchmark::State& state) {
  Base base(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(backup::construireSauvegarde(*base.db));
}
BENCHMARK(BM_ExportSauvegarde)->Arg(1'000'000)->Unit(benchmark::kSecond)->Iterations(1);

void BM_RestaurationSauvegarde(benchmark::State& state) {
  Base base(state.range(0));
  const auto texte = backup::construireSauvegarde(*base.db).texte;
  for (auto _ : state) backup::restaurerDepuisTurtle(*base.service, texte);
}
BENCHMARK(BM_RestaurationSauvegarde)->Arg(1'000'000)->Unit(benchmark::kSecond)->Iterations(1);

// The same backup restored on a fresh install: every statement is new (bulk insert, indexes built once).
void BM_RestaurationDansBaseVide(benchmark::State& state) {
  std::string texte;
  {
    Base pleine(state.range(0));
    texte = backup::construireSauvegarde(*pleine.db).texte;
  }
  Base vide(0);
  for (auto _ : state) backup::restaurerDepuisTurtle(*vide.service, texte);
}
BENCHMARK(BM_RestaurationDansBaseVide)->Arg(1'000'000)->Unit(benchmark::kSecond)->Iterations(1);

void BM_LecteurLignes(benchmark::State& state) {
  Base base(state.range(0));
  const auto texte = backup::construireSauvegarde(*base.db).texte;
  for (auto _ : state) benchmark::DoNotOptimize(lireLignesQuads(texte));
}
BENCHMARK(BM_LecteurLignes)->Arg(1'000'000)->Unit(benchmark::kSecond)->Iterations(3);

void BM_SerdiMemeFichier(benchmark::State& state) {
  Base base(state.range(0));
  const auto fichier = std::filesystem::temp_directory_path() / "merovak-bench-sauvegarde.ttl";
  std::ofstream(fichier, std::ios::binary) << backup::construireSauvegarde(*base.db).texte;
  const auto commande = "serdi -i turtle -o ntriples " + fichier.string() + " > /dev/null";
  for (auto _ : state)
    if (std::system(commande.c_str()) != 0) state.SkipWithError("serdi a échoué");
  std::filesystem::remove(fichier);
}
BENCHMARK(BM_SerdiMemeFichier)->Arg(1'000'000)->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
