// Dashboard and trends over 2,000 quotes of 30 lines: the statistics alone, and the commands as the
// host runs them (quotes read from a real SQLite file through the decoded copy, answer written).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/analytics/json.hpp"
#include "app/analytics/lecture.hpp"
#include "app/repo/parametres.hpp"
#include "app/db/schema.hpp"
#include "app/db/tables.hpp"

namespace {

using namespace merovak;
using namespace merovak::analytics;

constexpr Horodatage kJour = 86'400'000;
constexpr Horodatage kMaintenant = 1'781'524'800'000;
constexpr int kDevis = 2000;
constexpr int kLignes = 30;

// Two lines in three carry a frozen work package of four components, as lines picked from the catalogue do.
LigneDevis ligne(int d, int i) {
  LigneDevis l;
  l.id = "l-" + std::to_string(d) + "-" + std::to_string(i);
  l.designation = "Prestation " + std::to_string(i);
  l.unite = "m2";
  l.quantite = 1 + (d + i) % 7;
  l.prix_unitaire_ht = 20 + (d * 31 + i * 17) % 400;
  l.cout_unitaire_ht = l.prix_unitaire_ht * 0.75;
  l.ordre = i;
  if (i % 3 != 0) {
    const std::string id = "ouv-" + std::to_string((d + i) % 60);
    l.ouvrage_id = id;
    Ouvrage o;
    o.id = id;
    o.nom = "Ouvrage " + id;
    for (int c = 0; c < 4; ++c) {
      Composant k;
      k.type = c == 3 ? TypeComposant::main_oeuvre : TypeComposant::materiau;
      k.nom = "Composant " + std::to_string(c);
      k.quantite = 0.5 + c;
      k.ref_id = "mat-" + std::to_string(c);
      o.composants.push_back(k);
    }
    l.ouvrage_snapshot = o;
  }
  return l;
}

std::vector<Devis> genererDevis() {
  const StatutDevis statuts[] = {StatutDevis::brouillon, StatutDevis::envoye, StatutDevis::accepte,
                                 StatutDevis::refuse, StatutDevis::facture};
  std::vector<Devis> liste;
  for (int d = 0; d < kDevis; ++d) {
    Devis q;
    q.id = "devis-" + std::to_string(d);
    q.numero = "DEV-2026-" + std::to_string(d);
    q.nom_chantier = "Chantier " + std::to_string(d);
    q.statut = statuts[d % 5];
    q.modifie_le = kMaintenant - (d % 365) * kJour;
    if (q.statut != StatutDevis::brouillon) q.date_envoi = q.modifie_le;
    if (d % 4 != 0) q.region = static_cast<Region>(d % 15);
    if (d % 3 != 0) q.type_client = static_cast<TypeClient>(d % 4);
    q.saison = saisonDepuisDate(q.modifie_le);
    if (q.statut == StatutDevis::facture) {
      q.prix_facture_ht = 10000;
      q.ecart_prix_pct = (d % 21) - 10;
    }
    for (int i = 0; i < kLignes; ++i) q.lignes.push_back(ligne(d, i));
    liste.push_back(std::move(q));
  }
  return liste;
}

const std::vector<Devis>& devisEnMemoire() {
  static const std::vector<Devis> liste = genererDevis();
  return liste;
}

// A store file holding the generated quotes as rows.
struct Base {
  std::filesystem::path fichier = std::filesystem::temp_directory_path() / "merovak-bench-analyses.sqlite3";
  std::unique_ptr<db::Database> db;
  Base() {
    std::filesystem::remove(fichier);
    std::filesystem::remove(fichier.string() + "-wal");
    db = std::make_unique<db::Database>(fichier);
    db::preparerSchema(*db);
    db->ecrire([](db::Connexion& cx) {
      for (const Devis& d : devisEnMemoire()) db::ecrireLigne(cx, d);
    });
  }
  ~Base() {
    db.reset();
    std::filesystem::remove(fichier);
    std::filesystem::remove(fichier.string() + "-wal");
    std::filesystem::remove(fichier.string() + "-shm");
  }
};

Base& base() {
  static Base b;
  return b;
}

std::string commandeTableauDeBord(DevisLus& lus, db::Database& db) {
  const auto devis = lus.lire(db);
  return nlohmann::json(tableauDeBord(*devis, repo::lireParametres(db), compterCatalogue(db))).dump();
}

std::string commandeTendances(DevisLus& lus, db::Database& db) {
  return nlohmann::json(tendances(*lus.lire(db), Parametres{}, kMaintenant)).dump();
}

void BM_StatistiquesTableauDeBord(benchmark::State& state) {
  const Parametres p;
  for (auto _ : state) benchmark::DoNotOptimize(tableauDeBord(devisEnMemoire(), p, {}));
}
BENCHMARK(BM_StatistiquesTableauDeBord)->Unit(benchmark::kMillisecond);

void BM_StatistiquesTendances(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(tendances(devisEnMemoire(), Parametres{}, kMaintenant));
}
BENCHMARK(BM_StatistiquesTendances)->Unit(benchmark::kMillisecond);

// The commands between two visits with no change in the store.
void BM_CommandeTableauDeBord(benchmark::State& state) {
  DevisLus lus;
  lus.lire(*base().db);
  for (auto _ : state) benchmark::DoNotOptimize(commandeTableauDeBord(lus, *base().db));
}
BENCHMARK(BM_CommandeTableauDeBord)->Unit(benchmark::kMillisecond);

void BM_CommandeTendances(benchmark::State& state) {
  DevisLus lus;
  lus.lire(*base().db);
  for (auto _ : state) benchmark::DoNotOptimize(commandeTendances(lus, *base().db));
}
BENCHMARK(BM_CommandeTendances)->Unit(benchmark::kMillisecond);

// The trends after one quote was saved: the rows' keys read again, one quote decoded again.
void BM_CommandeTendancesApresUneSauvegarde(benchmark::State& state) {
  DevisLus lus;
  lus.lire(*base().db);
  Devis modifie = devisEnMemoire()[7];
  for (auto _ : state) {
    state.PauseTiming();
    modifie.lignes[0].prix_unitaire_ht += 1;
    base().db->ecrire([&](db::Connexion& cx) { db::ecrireLigne(cx, modifie); });
    state.ResumeTiming();
    benchmark::DoNotOptimize(commandeTendances(lus, *base().db));
  }
}
BENCHMARK(BM_CommandeTendancesApresUneSauvegarde)->Unit(benchmark::kMillisecond);

// The first visit after start-up: every quote decoded.
void BM_CommandeTendancesPremiereLecture(benchmark::State& state) {
  for (auto _ : state) {
    DevisLus lus;
    benchmark::DoNotOptimize(commandeTendances(lus, *base().db));
  }
}
BENCHMARK(BM_CommandeTendancesPremiereLecture)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
