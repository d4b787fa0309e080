// The client quote PDF of a 1,000-line quote (designations of one to three printed lines), as the host
// draws it; and the model alone, to tell the data work from the drawing.
#include <benchmark/benchmark.h>

#include <string>

#include "app/core/records.hpp"
#include "app/documents/modele_devis.hpp"
#include "app/documents/pdf_devis.hpp"

namespace {

using namespace merovak;

Devis devisLong(int n) {
  Devis d;
  d.numero = "DEV-2026-0001";
  d.nom_chantier = "Rénovation complète – immeuble rue des Lilas";
  d.remise_globale_pct = 5;
  const std::string complement = " avec dépose de l’existant, évacuation en décharge et nettoyage du chantier";
  for (int i = 0; i < n; ++i) {
    LigneDevis l;
    l.id = "l" + std::to_string(i);
    l.designation = "Prestation " + std::to_string(i) + (i % 3 == 0 ? complement : i % 3 == 1 ? complement + complement : "");
    l.type_ligne = TypeLigne::prestation;
    l.quantite = 1 + i % 17;
    l.unite = "m2";
    l.prix_unitaire_ht = 20 + i % 50;
    l.ordre = i;
    PrixDecompose p;
    p.debourse_sec = l.prix_unitaire_ht;
    p.prix_vente_ht = l.prix_unitaire_ht * 1.39;
    l.prix_decompose = p;
    d.lignes.push_back(l);
  }
  return d;
}

Parametres parametres() {
  Parametres p;
  p.nom_entreprise = "Durand Bâtiment";
  p.adresse = "3 rue des Lilas, 35000 Rennes";
  p.siret = "123 456 789 00012";
  p.conditions_paiement = "30 % à la commande, solde à réception de facture.";
  p.iban = "FR76 3000 6000 0112 3456 7890 189";
  return p;
}

void PdfDevisClient1000Lignes(benchmark::State& state) {
  const Devis d = devisLong(1000);
  const Parametres p = parametres();
  std::size_t taille = 0;
  for (auto _ : state) {
    const std::string pdf = documents::genererPdfDevisClient(d, {}, p);
    taille = pdf.size();
    benchmark::DoNotOptimize(pdf.data());
  }
  state.counters["octets"] = static_cast<double>(taille);
}
BENCHMARK(PdfDevisClient1000Lignes)->Unit(benchmark::kMillisecond);

void ModelePdfDevis1000Lignes(benchmark::State& state) {
  const Devis d = devisLong(1000);
  const Parametres p = parametres();
  for (auto _ : state) benchmark::DoNotOptimize(documents::modelePdfDevis(d, p).lignes.data());
}
BENCHMARK(ModelePdfDevis1000Lignes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
