// Pricing a generated quote: lines with frozen recipes of 5 components (two materials, labour, a
// reusable tool, a machine with site conditions), one lot per 50 lines, one grouping line with two
// phases per 20 lines. In process, then through the JSON command as the host runs it.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <string>

#include "app/core/json_corps.hpp"
#include "app/core/records.hpp"
#include "app/pricing/commandes.hpp"
#include "app/pricing/lignes.hpp"
#include "app/pricing/totaux.hpp"

namespace {

using namespace merovak;
using namespace merovak::pricing;

struct Catalogue {
  std::vector<Materiau> materiaux;
  std::vector<Engin> engins;
  std::vector<MaterielReutilisable> outils;
};

Catalogue catalogue() {
  Catalogue c;
  for (int i = 0; i < 300; ++i) {
    Materiau m;
    m.id = "mat-" + std::to_string(i);
    m.nom = "Matériau " + std::to_string(i);
    m.prix_achat_ht = 1 + i % 97;
    m.frais_transport_pct = 5;
    m.pertes_pct = i % 10;
    m.fournisseur = "Fournisseur " + std::to_string(i % 7);
    c.materiaux.push_back(m);
  }
  for (int i = 0; i < 20; ++i) {
    Engin e;
    e.id = "engin-" + std::to_string(i);
    e.famille = i % 2 ? FamilleEngin::camion : FamilleEngin::levage;
    e.mode_facturation = ModeFacturation::rotation;
    e.amortissement_mensuel_ht = 2000 + 100 * i;
    c.engins.push_back(e);
    MaterielReutilisable o;
    o.id = "outil-" + std::to_string(i);
    o.cout_achat_ht = 500 + 50 * i;
    o.duree_vie_annees = 4;
    o.nombre_utilisations = 200;
    c.outils.push_back(o);
  }
  return c;
}

Composant composant(TypeComposant type, double quantite) {
  Composant c;
  c.type = type;
  c.nom = "Composant";
  c.quantite = quantite;
  return c;
}

Ouvrage recette(int i) {
  Ouvrage o;
  o.id = "ouvrage-" + std::to_string(i % 150);
  o.nom = "Ouvrage " + std::to_string(i % 150);
  o.unite = i % 4 ? "m2" : "m3";
  Composant m1 = composant(TypeComposant::materiau, 2.5);
  m1.ref_id = "mat-" + std::to_string(i % 300);
  Composant m2 = composant(TypeComposant::materiau, 0.4);
  m2.ref_id = "mat-" + std::to_string((i * 7) % 300);
  m2.pertes_pct_override = 3;
  Composant mo = composant(TypeComposant::main_oeuvre, 0.8);
  mo.effectif_travailleurs = 2;
  Composant outil = composant(TypeComposant::materiel, 0.01);
  outil.materiel_reutilisable_id = "outil-" + std::to_string(i % 20);
  outil.marge_materiel_pct = 10;
  Composant engin = composant(TypeComposant::engin, 0.05);
  engin.engin_id = "engin-" + std::to_string(i % 20);
  engin.conditions_engin = ConditionsEngin{25, Accessibilite::moyenne, 5};
  o.composants = {m1, m2, mo, outil, engin};
  return o;
}

std::vector<LigneDevis> lignesGenerees(int n) {
  std::vector<LigneDevis> lignes;
  std::string lot, groupe;
  for (int i = 0; static_cast<int>(lignes.size()) < n; ++i) {
    LigneDevis l;
    l.id = "ligne-" + std::to_string(i);
    l.ordre = i;
    if (i % 50 == 0) {
      l.type_ligne = TypeLigne::section;
      lot = l.id;
      lignes.push_back(l);
      continue;
    }
    l.type_ligne = TypeLigne::prestation;
    l.quantite = 1 + i % 13;
    l.ligne_parent_id = lot;
    if (i % 20 == 1) {  // a grouping line, its two phases follow
      groupe = l.id;
      lignes.push_back(l);
      continue;
    }
    if (i % 20 == 2 || i % 20 == 3) l.ligne_parent_id = groupe;
    l.ouvrage_snapshot = recette(i);
    l.unite = i % 9 ? l.ouvrage_snapshot->unite : "m3 foisonné";
    l.designation = l.ouvrage_snapshot->nom;
    lignes.push_back(l);
  }
  return lignes;
}

void BM_RechiffrerTotauxBesoins(benchmark::State& state) {
  const Catalogue cat = catalogue();
  const IndexMateriaux materiaux = indexer(cat.materiaux);
  const IndexEngins engins = indexer(cat.engins);
  const IndexMaterielsReutilisables outils = indexer(cat.outils);
  const ContexteChiffrage contexte{std::nullopt, &engins, &outils};
  const Parametres parametres;
  Devis devis;
  devis.lignes = lignesGenerees(static_cast<int>(state.range(0)));
  std::size_t composants = 0;
  for (const auto& l : devis.lignes)
    if (l.ouvrage_snapshot) composants += l.ouvrage_snapshot->composants.size();
  for (auto _ : state) {
    Devis chiffre;
    chiffre.lignes = rechiffrerLignes(devis.lignes, materiaux, parametres, contexte);
    benchmark::DoNotOptimize(totauxDevis(chiffre, materiaux, parametres));
    benchmark::DoNotOptimize(besoinsMateriaux(chiffre, materiaux));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["composants"] = static_cast<double>(composants);
}
BENCHMARK(BM_RechiffrerTotauxBesoins)->Arg(1000)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The command as the host runs it: body text parsed and answer written by the bridge's own functions,
// records decoded, totals computed.
void BM_CommandeTotauxDevis(benchmark::State& state) {
  const Catalogue cat = catalogue();
  const Parametres parametres;
  Devis devis;
  devis.lignes = rechiffrerLignes(lignesGenerees(static_cast<int>(state.range(0))), indexer(cat.materiaux),
                                  parametres, {std::nullopt, nullptr, nullptr});
  const std::string corps =
      nlohmann::json{{"devis", devis}, {"materiaux", cat.materiaux}, {"parametres", parametres}}.dump();
  reglerAllocateurPourCorps();  // as the bridge does when it starts
  for (auto _ : state) {
    const std::string reponse = texteResultat(executerCommandePricing("totauxDevis", lireJson(corps)));
    benchmark::DoNotOptimize(reponse.data());
  }
  state.counters["octets"] = static_cast<double>(corps.size());
}
BENCHMARK(BM_CommandeTotauxDevis)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
