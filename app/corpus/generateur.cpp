/*
 * Builds the synthetic corpus in two stages: plain records are drawn for one company, then turned
 * into graph statements that tie each quote to that company; the whole corpus is the ten results
 * end to end. One random source per instance is passed by reference to the helpers that draw, so
 * the order of draws fixes the result: adding, removing or swapping one changes what is drawn
 * after it in that instance. Ids, dates, regions and company settings come from indices and tables
 * and use no draw. Materials and clients must exist before the quotes, which pick among them.
 */
#include "app/corpus/generateur.hpp"

#include <cmath>
#include <cstdio>
#include <span>
#include <string_view>

#include "app/corpus/aleatoire.hpp"
#include "app/graph/iri.hpp"
#include "app/graph/vocabulaire.hpp"
#include "app/pricing/arrondi.hpp"

namespace merovak::corpus {

// Built at program start-up, so the initialiser of a static object in another source file cannot
// count on it being ready.
const std::string kIssuedByCompany = std::string(graph::kBtp) + "issuedByCompany";

namespace {

using namespace std::string_view_literals;

// These six tables are indexed by instance number, so column i describes one company. Raising
// kNombreInstances without extending them still compiles, and the missing entries become 0.
constexpr std::array<double, kNombreInstances> kTauxHoraire{30, 42, 28, 48, 35, 39, 45, 32, 36, 41};
constexpr std::array<double, kNombreInstances> kTvaDefaut{10, 10, 20, 10, 10, 20, 10, 10, 10, 20};
constexpr std::array<double, kNombreInstances> kFraisChantier{10, 16, 8, 14, 12, 9, 15, 11, 13, 7};
constexpr std::array<double, kNombreInstances> kFraisOperation{3, 6, 2, 5, 4, 3, 7, 4, 5, 2};
constexpr std::array<double, kNombreInstances> kFraisGeneraux{7, 10, 5, 9, 8, 12, 6, 8, 9, 6};
constexpr std::array<double, kNombreInstances> kBeneficeAleas{10, 14, 8, 12, 11, 15, 9, 13, 12, 10};

constexpr std::array kUnitesMateriau{"u"sv, "kg"sv, "m"sv, "m2"sv, "m3"sv, "L"sv, "sac"sv};
constexpr std::array kUnitesLigne{"u"sv, "m"sv, "m2"sv, "m3"sv, "h"sv};
constexpr std::array kTva{10.0, 20.0};
constexpr std::array kDesignations{
    "Démolition cloisons"sv,   "Plâtrerie bandes"sv,     "Carrelage sol salle de bain"sv, "Électricité tableau"sv,
    "Plomberie alimentation"sv, "Peinture murs plateaux"sv, "Isolation combles"sv,          "Pose fenêtres PVC"sv,
    "Ravalement façade"sv,     "Charpente réparation"sv, "Menuiserie intérieure"sv,       "Chape fluide"sv,
    "Étanchéité terrasse"sv,   "VMC simple flux"sv,      "Réseau EV"sv};

constexpr std::int64_t kOrigineDates = 1'700'000'000'000;
constexpr std::int64_t kOrigineDevis = 1'700'100'000'000;
constexpr std::int64_t kJour = 86'400'000;
constexpr std::int64_t kHeure = 3'600'000;

// Wraps the array in a span explicitly, because template deduction for Mulberry32::choix does not
// see through the array-to-span conversion. Uses one draw.
template <class T, std::size_t N>
const T& choix(Mulberry32& rng, const std::array<T, N>& liste) {
  return rng.choix(std::span<const T>(liste));
}

template <class E, std::size_t N>
E choixCode(Mulberry32& rng, const std::array<Code<E>, N>& liste) {
  return choix(rng, liste).valeur;
}

// Cycles through the first 15 regions, so position must not be negative: 26 gives index 11.
Region regionA(int position) { return kRegions[static_cast<std::size_t>(position % 15)].valeur; }

// Nearest multiple of 10^-decimales, a tie going towards +∞ (the cents rule of pricing, at other
// precisions: one decimal for quantities and gaps, three for recipe quantities).
double arrondir(double valeur, int decimales) {
  if (decimales == 2) return pricing::arrondirCentimes(valeur);
  const double facteur = std::pow(10.0, decimales);
  // With one decimal, 2.25 scales to 22.5, whose floor is 22 with 0.5 left over, hence 2.3; -2.25
  // scales to -22.5, floor -23, and goes up to -2.2.
  const double echelle = valeur * facteur;
  double entier = std::floor(echelle);
  if (echelle - entier >= 0.5) entier += 1;
  // Adding 0.0 turns a negative zero into a plain 0.
  return entier / facteur + 0.0;
}

std::string deuxChiffres(int n) {
  char tampon[16];
  std::snprintf(tampon, sizeof tampon, "%02d", n);
  return tampon;
}

// Pads with zeros but does not cut: 7 gives "007" and 1234 stays "1234".
std::string troisChiffres(int n) {
  char tampon[16];
  std::snprintf(tampon, sizeof tampon, "%03d", n);
  return tampon;
}

// Depends on i alone, whatever the seed. i must be within 0..9, since the rate tables are read
// without a bounds check.
Parametres entreprise(int i) {
  const auto u = static_cast<std::size_t>(i);
  Parametres p;
  p.nom_entreprise = "Entreprise synthétique " + std::to_string(i) + " (fixture)";
  // Makes 14 digits: 3 fixed, 2 for the instance, 9 from the long number. For 0..9 only the tenth
  // digit of that number varies and substr drops it, so instance 3 gives 90003123456789 and the
  // two middle digits alone tell companies apart.
  p.siret = "900" + deuxChiffres(i) + std::to_string(1234567890LL + i).substr(0, 9);
  p.adresse = std::to_string(10 + i) + " rue du Lac Analytique, " + std::to_string(95000 + i) + " Ville-Fictive";
  p.telephone = "+33 1 " + deuxChiffres(40 + i) + " 00 00 00";
  p.email = "contact@instance-" + std::to_string(i) + ".corpus.invalid";
  p.region = regionA(i);
  p.taux_horaire_moyen = kTauxHoraire[u];
  p.taux_tva_defaut = kTvaDefaut[u];
  p.frais_chantier_pct_defaut = kFraisChantier[u];
  p.frais_operation_pct_defaut = kFraisOperation[u];
  p.frais_generaux_pct_defaut = kFraisGeneraux[u];
  p.benefice_aleas_pct_defaut = kBeneficeAleas[u];
  p.iban = "FR" + deuxChiffres(76 + i) + " 1234 5678 90AB CDEF GH" + std::to_string(i) + "I" + std::to_string(i);
  p.conditions_paiement = "50 % à la commande, solde à la livraison (fictif)";
  p.mistral_model = "mistral-small-latest";
  return p;
}

// Draws one line in a fixed sequence: designation, unit, quantity, price, VAT, recipe draw, then
// the components if there is a recipe. The recipe draw is handed back through tirageRecette even
// when no recipe follows. inst must already hold its materials.
LigneDevis ligne(Mulberry32& rng, const InstanceGeneree& inst, int q, int l, double& tirageRecette) {
  const std::string prefixe = "synth-" + std::to_string(inst.numero);
  LigneDevis li;
  li.id = prefixe + "-p-" + std::to_string(q) + "-l-" + std::to_string(l);
  li.designation = std::string(choix(rng, kDesignations));
  li.unite = std::string(choix(rng, kUnitesLigne));
  li.quantite = arrondir(0.5 + rng.tirage() * 200, 1);
  li.prix_unitaire_ht = arrondir(15 + rng.tirage() * 280, 2);
  li.tva = choix(rng, kTva);
  li.ordre = l + 1;
  tirageRecette = rng.tirage();
  // The draw is compared with the instance's own share: 0.3 gives a recipe in instance 1 (0.85)
  // but none in instance 2 (0.25). The emptiness test keeps choix from indexing an empty list. A
  // recipe uses further draws, so changing a share also changes the lines that follow.
  if (tirageRecette < kPartLignesAvecRecette[static_cast<std::size_t>(inst.numero)] && !inst.materiaux.empty()) {
    // One to three components; the same material may be picked more than once.
    const int n = 1 + rng.entier(0, 2);
    std::vector<Composant> recette;
    for (int c = 0; c < n; ++c) {
      const Materiau& m = rng.choix(std::span<const Materiau>(inst.materiaux));
      Composant comp;
      comp.type = TypeComposant::materiau;
      comp.ref_id = m.id;
      comp.nom = m.nom;
      comp.unite = m.unite;
      comp.quantite = arrondir(0.02 + rng.tirage() * 5, 3);
      // The component price strays at most about 10 % either way from the purchase price: 50 gives
      // 45 to 55.
      comp.prix_unitaire_override = arrondir(m.prix_achat_ht * (0.9 + rng.tirage() * 0.2), 2);
      recette.push_back(std::move(comp));
    }
    li.manuel_recette = std::move(recette);
  }
  return li;
}

}  // namespace

std::string iriEntreprise(int instance) {
  return std::string(graph::kBase) + "/company/fake-instance-" + std::to_string(instance);
}

InstanceGeneree genererInstance(double graine, int i) {
  // Each instance has its own source, so it can be generated alone and still match its part of the
  // corpus. With seed 42, instance 2 starts from 2000048.
  Mulberry32 rng(graine + static_cast<double>(i) * 1000003.0);
  InstanceGeneree inst;
  inst.numero = i;
  inst.entreprise = entreprise(i);
  const std::string prefixe = "synth-" + std::to_string(i);

  // The base count cycles 12, 16, 20, 24 with i % 4, plus 0 to 6 drawn: instance 3 gets 24 to 30
  // materials.
  const int nbMateriaux = 12 + (i % 4) * 4 + rng.entier(0, 6);
  for (int k = 0; k < nbMateriaux; ++k) {
    Materiau m;
    m.id = prefixe + "-mat-" + std::to_string(k);
    m.ref = "REF-" + std::to_string(i) + "-" + std::to_string(k);
    m.nom = "Matériau fictif " + std::to_string(i) + "-" + std::to_string(k);
    m.unite = std::string(choix(rng, kUnitesMateriau));
    m.prix_achat_ht = arrondir(5 + rng.tirage() * 120, 2);
    m.fournisseur = "Fournisseur F" + std::to_string((i + k) % 5);
    // Five supplier names are shared by all instances, so the same supplier turns up in several
    // companies.
    m.cree_le = kOrigineDates + i * 1'000'000LL + k;
    inst.materiaux.push_back(std::move(m));
  }

  const int nbClients = 6 + rng.entier(0, 6);
  for (int k = 0; k < nbClients; ++k) {
    Client c;
    c.id = prefixe + "-cli-" + std::to_string(k);
    c.nom = "Client chantier " + std::to_string(i) + "-" + std::to_string(k);
    c.type_client = choixCode(rng, kTypesClient);
    c.region = regionA(i + k);
    c.adresse = std::to_string(k) + " rue Client Fictif";
    c.email = "client-" + std::to_string(i) + "-" + std::to_string(k) + "@corpus.invalid";
    c.telephone = "+33 6 " + std::to_string(i) + std::to_string(k) + " 00 00 00";
    c.cree_le = kOrigineDates + i * 10'000LL + k;
    inst.clients.push_back(std::move(c));
  }

  // Each instance starts one day after the previous one and its quotes are an hour apart, so ten
  // quotes fit within the day and creation times do not collide between instances.
  const std::int64_t base = kOrigineDevis + i * kJour;
  for (int q = 0; q < kDevisParInstance; ++q) {
    Devis d;
    const int nbLignes = rng.entier(5, 15);
    d.client_id = rng.choix(std::span<const Client>(inst.clients)).id;
    d.statut = choixCode(rng, kStatutsDevis);
    d.type_client = choixCode(rng, kTypesClient);
    d.saison = choixCode(rng, kSaisons);
    std::vector<double> tirages;
    for (int l = 0; l < nbLignes; ++l) {
      double tirage = 0;
      d.lignes.push_back(ligne(rng, inst, q, l, tirage));
      tirages.push_back(tirage);
    }
    d.validite_jours = 30 + rng.entier(-5, 15);
    // About one quote in six gets a discount, drawn from 0 to 10 and so possibly still 0. The
    // second draw happens only in that case.
    d.remise_globale_pct = rng.entier(0, 5) == 0 ? rng.entier(0, 10) : 0;
    // About 35 % of quotes carry an invoiced price and a gap, set together; the gap runs from -5
    // to 15. Elsewhere both keep their defaults.
    if (rng.tirage() < 0.35) {
      d.prix_facture_ht = arrondir(1000 + rng.tirage() * 80000, 2);
      d.ecart_prix_pct = arrondir(rng.tirage() * 20 - 5, 1);
    }
    d.id = prefixe + "-proj-" + std::to_string(q);
    d.numero = "SYN-" + std::to_string(i) + "-" + troisChiffres(q + 1);
    d.nom_chantier = "Chantier fictif instance " + std::to_string(i) + " n°" + std::to_string(q);
    d.cree_le = base + q * kHeure;
    d.modifie_le = d.cree_le + kHeure;
    d.region = regionA(3 * i + 7 * q);
    inst.devis.push_back(std::move(d));
    // Pushed together with the quote so that tiragesRecette[q][l] matches devis[q].lignes[l].
    inst.tiragesRecette.push_back(std::move(tirages));
  }
  return inst;
}

graph::Quads quadsInstance(const InstanceGeneree& inst) {
  graph::Quads q;
  auto ajouter = [&q](graph::Quads&& autres) {
    q.insert(q.end(), std::make_move_iterator(autres.begin()), std::make_move_iterator(autres.end()));
  };
  // The settings builder writes on the user's own settings IRI; each instance has its own subject.
  const std::string sujet = iriEntreprise(inst.numero);
  graph::Quads entreprise = graph::quadsParametres(inst.entreprise);
  // Without this the settings of all ten companies would share one subject and could no longer be
  // told apart.
  for (auto& quad : entreprise) quad.subject = sujet;
  ajouter(std::move(entreprise));
  for (const auto& m : inst.materiaux) ajouter(graph::quadsMateriau(m));
  for (const auto& c : inst.clients) ajouter(graph::quadsClient(c));
  for (const auto& d : inst.devis) {
    ajouter(graph::quadsDevis(d));
    // Points at the same IRI that carries the settings, which lets a reader go from a quote to its
    // company.
    q.push_back(graph::quadIri(graph::iriDevis(d.id), kIssuedByCompany, sujet));
    for (const auto& l : d.lignes) ajouter(graph::quadsLigneComplete(d.id, l));
  }
  return q;
}

graph::Quads genererCorpus(double graine) {
  graph::Quads tout;
  for (int i = 0; i < kNombreInstances; ++i) {
    graph::Quads q = quadsInstance(genererInstance(graine, i));
    tout.insert(tout.end(), std::make_move_iterator(q.begin()), std::make_move_iterator(q.end()));
  }
  return tout;
}

}  // namespace merovak::corpus
