/*
 * Generates a corpus of statements from a seed, extracts the records and computes sales figures
 * over them. laboratoire drives the whole: it indexes the statements, extracts quotes, materials
 * and clients, then builds the same selection once for everything and once per instance. Records
 * are tied to an instance only by the number in their id. The other functions compute from their
 * arguments and keep no state.
 */
#include "app/corpus/agregats.hpp"

#include <algorithm>
#include <charconv>
#include <set>
#include <unordered_map>

#include "app/core/texte.hpp"
#include "app/corpus/generateur.hpp"
#include "app/graph/vocabulaire.hpp"

namespace merovak::corpus {

namespace {

// Must hold before manuel_recette is dereferenced, as ecartsPvDs does.
bool aRecette(const LigneDevis& l) { return l.manuel_recette && !l.manuel_recette->empty(); }

// Copies the matching records in their original order. An id without an instance number equals no
// instance and is left out.
template <class R>
std::vector<R> dInstance(const std::vector<R>& records, int instance) {
  std::vector<R> choisis;
  for (const R& r : records)
    if (instanceDeId(r.id) == instance) choisis.push_back(r);
  return choisis;
}

Selection selection(const std::vector<Materiau>& materiaux, const std::vector<Devis>& devis) {
  Selection s;
  s.catalogueTravaux = catalogueTravaux(devis);
  s.ecartsPvDs = ecartsPvDs(devis);
  // Comes after ecartsPvDs, whose ratios it averages.
  s.indicateurs = indicateurs(materiaux, devis, s.ecartsPvDs);
  return s;
}

}  // namespace

StatistiquesCorpus statistiquesCorpus(const std::vector<graph::Quad>& statements) {
  StatistiquesCorpus s;
  s.tripleCount = statements.size();
  // A set, so a company declared by several statements counts once. issuedByCompanyCount, in
  // contrast, counts statements.
  std::set<std::string_view> entreprises;
  for (const auto& q : statements) {
    if (q.predicate == graph::rdf::type && q.objectTerm == graph::TermeObjet::iri &&
        q.object == graph::btp::CompanySettings)
      entreprises.insert(q.subject);
    if (q.predicate == kIssuedByCompany) ++s.issuedByCompanyCount;
  }
  s.companySettingsSubjectCount = entreprises.size();
  return s;
}

std::optional<int> instanceDeId(std::string_view id) {
  constexpr std::string_view prefixe = "synth-";
  if (!id.starts_with(prefixe)) return std::nullopt;
  id.remove_prefix(prefixe.size());
  int n = 0;
  const auto [fin, erreur] = std::from_chars(id.data(), id.data() + id.size(), n);
  // "synth-12" and "synth-12-x" give 12. "synth-12x", a number missing after the prefix and one
  // too large for an int all give nothing.
  if (erreur != std::errc{} || fin == id.data() || (fin != id.data() + id.size() && *fin != '-')) return std::nullopt;
  return n;
}

std::vector<GroupeTravaux> catalogueTravaux(const std::vector<Devis>& devis) {
  std::vector<GroupeTravaux> groupes;
  // Holds indexes rather than pointers, since the vector may move its elements as it grows.
  std::unordered_map<std::string, std::size_t> position;
  for (const Devis& d : devis) {
    for (const LigneDevis& l : d.lignes) {
      std::string nom = rogner(l.designation);
      if (nom.empty()) nom = "(sans libellé)";
      // The size before insertion is the index a new group will get; for a known name emplace
      // changes nothing and returns the old index.
      auto [it, nouveau] = position.emplace(nom, groupes.size());
      if (nouveau) {
        // The minimum starts at the first price, because starting from 0 would hide any positive
        // one.
        groupes.push_back({.designation = nom, .minPuHt = l.prix_unitaire_ht, .maxPuHt = l.prix_unitaire_ht});
      }
      GroupeTravaux& g = groupes[it->second];
      ++g.occurrences;
      g.sumQuantite += l.quantite;
      g.minPuHt = std::min(g.minPuHt, l.prix_unitaire_ht);
      g.maxPuHt = std::max(g.maxPuHt, l.prix_unitaire_ht);
      g.avgPuHt += l.prix_unitaire_ht;  // a sum until the end
      g.sumVenteHt += l.quantite * l.prix_unitaire_ht;
      if (aRecette(l)) ++g.avecRecette;
    }
  }
  // Each group has at least one line, so the division is defined. Quantities do not weigh in: 1 at
  // 10 and 9 at 20 average 15.
  for (auto& g : groupes) g.avgPuHt /= g.occurrences;
  // Stable, so groups with equal counts stay in order of first appearance.
  std::stable_sort(groupes.begin(), groupes.end(),
                   [](const GroupeTravaux& a, const GroupeTravaux& b) { return a.occurrences > b.occurrences; });
  return groupes;
}

std::vector<EcartPvDs> ecartsPvDs(const std::vector<Devis>& devis) {
  std::vector<EcartPvDs> ecarts;
  for (const Devis& d : devis) {
    for (const LigneDevis& l : d.lignes) {
      if (!aRecette(l)) continue;
      double ds = 0;
      // A component without an override price adds 0 to the cost.
      for (const Composant& c : *l.manuel_recette) ds += c.quantite * c.prix_unitaire_override.value_or(0);
      EcartPvDs e{.devisId = d.id, .numero = d.numero, .ligneId = l.id, .designation = l.designation,
                  .unite = l.unite, .quantite = l.quantite, .dsUnitaire = ds, .puVenteHt = l.prix_unitaire_ht,
                  .ecartPuVsDs = l.prix_unitaire_ht - ds, .ratioPvSurDs = std::nullopt};
      // A price of 30 over a cost of 20 gives a gap of 10 and a ratio of 1.5. With no positive
      // cost the ratio stays empty and counts as 0 in the sort, after the positive ones.
      if (ds > 0) e.ratioPvSurDs = l.prix_unitaire_ht / ds;
      ecarts.push_back(std::move(e));
    }
  }
  std::stable_sort(ecarts.begin(), ecarts.end(), [](const EcartPvDs& a, const EcartPvDs& b) {
    return a.ratioPvSurDs.value_or(0) > b.ratioPvSurDs.value_or(0);
  });
  return ecarts;
}

Indicateurs indicateurs(const std::vector<Materiau>& materiaux, const std::vector<Devis>& devis,
                        const std::vector<EcartPvDs>& ecarts) {
  Indicateurs r;
  double sommePrix = 0;
  int nbPrix = 0;
  // Materials without a positive price are left out of both sum and count, so they do not pull the
  // average down.
  for (const Materiau& m : materiaux)
    if (m.prix_achat_ht > 0) {
      sommePrix += m.prix_achat_ht;
      ++nbPrix;
    }
  if (nbPrix > 0) r.prixAchatMoyen = sommePrix / nbPrix;
  double sommePu = 0;
  for (const Devis& d : devis)
    for (const LigneDevis& l : d.lignes) {
      ++r.nbLignes;
      sommePu += l.prix_unitaire_ht;
      r.venteTotale += l.quantite * l.prix_unitaire_ht;
      if (aRecette(l)) ++r.lignesAvecRecette;
    }
  // The guard avoids dividing by zero; with no lines the field keeps its initial value.
  if (r.nbLignes > 0) r.puLigneMoyen = sommePu / r.nbLignes;
  double sommeRatios = 0;
  int nbRatios = 0;
  // Skips empty ratios, so the mean covers only lines with a known cost.
  for (const EcartPvDs& e : ecarts)
    if (e.ratioPvSurDs.value_or(0) > 0) {
      sommeRatios += *e.ratioPvSurDs;
      ++nbRatios;
    }
  if (nbRatios > 0) r.ratioMoyen = sommeRatios / nbRatios;
  return r;
}

std::vector<ResumeInstance> resumeInstances(const graph::IndexQuads& idx, const graph::Extraction& e) {
  std::vector<ResumeInstance> lignes;
  // Gives one row per instance, even without records. Each pass scans all the records again.
  for (int i = 0; i < kNombreInstances; ++i) {
    const std::string iri = iriEntreprise(i);
    ResumeInstance r;
    r.instance = i;
    const auto nom = idx.litteral(iri, graph::btp::companyName);
    r.entreprise = nom ? std::string(*nom) : "Instance " + std::to_string(i);
    r.fc_pct = idx.nombre(iri, graph::btp::defaultSiteOverheadPct);
    for (const Devis& d : e.devis) {
      if (instanceDeId(d.id) != i) continue;
      ++r.devis;
      for (const LigneDevis& l : d.lignes) {
        ++r.lignes;
        r.vente_ht += l.quantite * l.prix_unitaire_ht;
        if (aRecette(l)) ++r.avecRecette;
      }
    }
    // The comparison adds 1 or 0, and an id without an instance number compares as different.
    for (const Materiau& m : e.materiaux) r.materiaux += instanceDeId(m.id) == i;
    for (const Client& c : e.clients) r.clients += instanceDeId(c.id) == i;
    lignes.push_back(std::move(r));
  }
  return lignes;
}

Laboratoire laboratoire(double graine) {
  Laboratoire lab;
  lab.seed = graine;
  graph::IndexQuads idx(genererCorpus(graine));
  lab.statistiques = statistiquesCorpus(idx.quads());
  graph::Extraction e = graph::extraireDepuisQuads(idx);
  lab.instances = resumeInstances(idx, e);
  lab.nbDevis = static_cast<int>(e.devis.size());
  for (const Devis& d : e.devis) lab.nbLignes += static_cast<int>(d.lignes.size());
  // Covers all extracted records, including any whose id belongs to no instance.
  lab.global = selection(e.materiaux, e.devis);
  for (int i = 0; i < kNombreInstances; ++i)
    lab.parInstance.push_back(selection(dInstance(e.materiaux, i), dInstance(e.devis, i)));
  // The moves come last because the selections above still read the extracted materials.
  lab.avertissements = std::move(e.avertissements);
  lab.materiaux = std::move(e.materiaux);
  return lab;
}

}  // namespace merovak::corpus
