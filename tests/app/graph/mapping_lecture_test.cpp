// Record -> statements -> record for every kind, the read defaults and code-list rules, and the
// statements the mapping must (not) write.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/graph/lecture.hpp"
#include "app/graph/mapping.hpp"
#include "app/graph/vocabulaire.hpp"
#include "app/core/defauts.hpp"
#include "app/pricing/chaine.hpp"
#include "tests/app/graph/exemples.hpp"

namespace merovak::graph {
namespace {

using nlohmann::json;

// Keeps the parts in the order given and drops no duplicates.
Quads concat(std::initializer_list<Quads> parts) {
  Quads q;
  for (const auto& p : parts) q.insert(q.end(), p.begin(), p.end());
  return q;
}

// The catalogue items the example components point to, so their names read back.
Quads catalogue() {
  return concat({quadsMateriau(test::materiauExemple()), quadsEngin(test::enginExemple()),
                 quadsMaterielReutilisable(test::outilExemple())});
}

// Without an object, any statement with this subject and predicate is enough. The kind of object,
// its datatype and its language are not compared.
bool contient(const Quads& q, const std::string& s, const std::string& p, std::optional<std::string> o = {}) {
  for (const auto& x : q)
    if (x.subject == s && x.predicate == p && (!o || x.object == *o)) return true;
  return false;
}

// All records share one index, so each reader has to pick out its own statements by IRI. Comparing
// the JSON forms covers every serialised field at once.
TEST(AllerRetour, ChaqueEnregistrementSeRelitTelQuel) {
  // The catalogue is needed because linked components take their names from it. Pages and
  // measurements have writers of their own, so they are added beside the plan, which is then read
  // back whole.
  const IndexQuads idx(concat(
      {catalogue(), quadsParametres(test::parametresExemple()), quadsClient(test::clientExemple()),
       quadsOuvrageCatalogue(test::ouvrageExemple()), quadsDevisComplet(test::devisExemple()),
       quadsPlan(test::planExemple()), quadsPagePlan(test::planExemple(), test::planExemple().pages[0]),
       quadsPagePlan(test::planExemple(), test::planExemple().pages[1]),
       quadsMesure(test::planExemple(), test::planExemple().pages[1],
                   test::planExemple().pages[1].measurements[0])}));
  EXPECT_EQ(json(*lireParametresGraphe(idx)), json(test::parametresExemple()));
  EXPECT_EQ(json(*lireClient(idx, iriOrganisation("c1"))), json(test::clientExemple()));
  EXPECT_EQ(json(*lireMateriau(idx, iriMateriau("m1"))), json(test::materiauExemple()));
  EXPECT_EQ(json(*lireEngin(idx, iriEngin("e1"))), json(test::enginExemple()));
  EXPECT_EQ(json(*lireMaterielReutilisable(idx, iriMaterielReutilisable("t1"))), json(test::outilExemple()));
  EXPECT_EQ(json(*lireOuvrage(idx, iriOuvrage("w1"))), json(test::ouvrageExemple()));
  EXPECT_EQ(json(*lirePlan(idx, iriPlan("q1", "p1"))), json(test::planExemple()));
  Avertissements av;
  auto devis = lireDevis(idx, iriDevis("q1"), av);
  ASSERT_TRUE(devis);
  EXPECT_EQ(json(*devis), json(test::devisExemple()));
  // A complete quote must read back without a single warning.
  EXPECT_TRUE(av.empty());

  // Here no IRI is given: the extraction has to find the records itself, among the snapshots and
  // sub-resources that look like them.
  auto e = extraireDepuisQuads(idx);
  EXPECT_EQ(e.devis.size(), 1u);
  EXPECT_EQ(e.ouvrages.size(), 1u);  // the frozen work package is not a catalogue one
  EXPECT_EQ(e.plans.size(), 1u);
  EXPECT_EQ(e.materiaux.size(), 1u);
}

TEST(AllerRetour, LesCodesHorsListeEtLesDefautsDeLecture) {
  const std::string q = iriDevis("q"), o = iriOrganisation("c");
  // The quote has a type, a status and a region, both with codes outside their lists. Everything
  // else it needs must come from the defaults.
  Quads quads{quadIri(q, rdf::type, btp::QuoteProject),
              quadLitteral(q, btp::quoteStatus, "perdu"),
              quadLitteral(q, btp::region, "Atlantide"),
              quadIri(o, rdf::type, btp::Organization),
              quadLitteral(o, btp::clientType, "syndic"),
              quadIri(o, btp::hasClientSegment, iriClasse(TypeClient::entreprise)),
              quadLitteral(o, btp::region, "Corse")};
  const IndexQuads idx(quads);
  Avertissements av;
  auto d = lireDevis(idx, q, av);
  ASSERT_TRUE(d);
  // An unknown status falls back to the draft status, whereas an unknown region is dropped, having
  // no default.
  EXPECT_EQ(d->statut, StatutDevis::brouillon);
  EXPECT_EQ(d->region, std::nullopt);
  EXPECT_EQ(d->nom_chantier, "Chantier");
  EXPECT_EQ(d->validite_jours, 30);
  auto c = lireClient(idx, o);
  EXPECT_EQ(c->type_client, TypeClient::entreprise);  // the class link wins over the literal
  // With no class link, the literal is still enough.
  EXPECT_EQ(c->region, Region::Corse);
  EXPECT_EQ(c->nom, "Sans nom");
}

TEST(AllerRetour, UnComposantSeRelitSelonSaRessource) {
  // An `engin` without machine reads as `materiel`; a linked item reads its current name.
  Ouvrage o = test::ouvrageExemple("w");
  Composant engin;
  engin.type = TypeComposant::engin;
  engin.nom = "Grue";
  // The braces copy both components before the assignment replaces the vector, so reading
  // o.composants on the right is sound.
  o.composants = {engin, o.composants[0]};
  Materiau renomme = test::materiauExemple();
  // Same id, new name: the component was built with the old one, and the reader must follow the
  // catalogue.
  renomme.nom = "Plaque BA13 hydro";
  const IndexQuads idx(concat({quadsMateriau(renomme), quadsOuvrageCatalogue(o)}));
  auto lu = lireOuvrage(idx, iriOuvrage("w"));
  ASSERT_EQ(lu->composants.size(), 2u);
  // With no machine to link to, nothing in the graph marks the component as a machine, so only its
  // name survives, not its type.
  EXPECT_EQ(lu->composants[0].type, TypeComposant::materiel);
  EXPECT_EQ(lu->composants[0].nom, "Grue");
  EXPECT_EQ(lu->composants[1].nom, "Plaque BA13 hydro");
  EXPECT_EQ(lu->composants[1].ref_id, "m1");
}

TEST(AllerRetour, UnTypeDeComposantInconnuGardeSonCode) {
  // A type written by a newer version stays readable and is written back as it was.
  Ouvrage o = test::ouvrageExemple("w");
  Composant autre;
  // Two fields work together: the enum says the type is not known and the text beside it keeps the
  // code to write back.
  autre.type = TypeComposant::inconnu;
  autre.type_inconnu = "sous_traitance";
  autre.nom = "Électricien";
  autre.quantite = 2;
  o.composants = {autre, o.composants[0]};
  const IndexQuads idx(concat({catalogue(), quadsOuvrageCatalogue(o)}));
  auto lu = lireOuvrage(idx, iriOuvrage("w"));
  ASSERT_TRUE(lu);
  EXPECT_EQ(json(*lu), json(o));
  // The JSON shows the code itself, not the enum's placeholder, so saving the record does not lose
  // it.
  EXPECT_EQ(json(*lu)["composants"][0]["type"], "sous_traitance");
}

TEST(Correspondance, LesConditionsDEcriture) {
  Materiau m = test::materiauExemple();
  // The same material with the field reset: a stored 0 is written as 0, an absent value produces
  // no statement.
  Materiau sans = m;
  sans.frais_transport_pct.reset();
  EXPECT_TRUE(contient(quadsMateriau(m), iriMateriau("m1"), btp::transportPercentage, "0"));
  EXPECT_FALSE(contient(quadsMateriau(sans), iriMateriau("m1"), btp::transportPercentage));

  MaterielReutilisable t = test::outilExemple();
  // Unlike the transport percentage above, a useful life of zero is treated as not given.
  t.duree_vie_annees = 0;
  EXPECT_FALSE(contient(quadsMaterielReutilisable(t), iriMaterielReutilisable("t1"), btp::usefulLifeYears));

  Engin e = test::enginExemple();
  e.famille = FamilleEngin::autre;
  auto qe = quadsEngin(e);
  EXPECT_FALSE(contient(qe, iriEngin("e1"), btp::transportDistanceSensitive));
  EXPECT_FALSE(contient(qe, iriEngin("e1"), btp::siteAccessibilitySensitive));

  // Only the materials bucket holds an amount, so the direct cost is the sum of one node and the
  // empty labour bucket gets no node at all.
  PrixDecompose p;
  p.cout_matieres_ht = 10;
  p.debourse_sec = 10;
  auto noeuds = quadsNoeudsCout("q", "l", p);
  EXPECT_EQ(std::count_if(noeuds.begin(), noeuds.end(),
                          [](const Quad& x) { return x.predicate == od::EstLaSommeDe; }),
            1);
  EXPECT_TRUE(contient(noeuds, iriNoeudCout("q", "l", "materiaux"), od::montantHT, "10"));
  EXPECT_FALSE(contient(noeuds, iriNoeudCout("q", "l", "main-oeuvre"), rdf::type));

  // A linked material component writes no label; a labour one writes its labour node.
  auto c = quadsComposants(contexteOuvrage("w"), test::ouvrageExemple().composants);
  EXPECT_FALSE(contient(c, iriMateriau("m1"), rdfs::label));
  // The suffix is the position in the whole component list, 1 for the second component, not the
  // rank among labour components, which would be 0.
  EXPECT_TRUE(contient(c, contexteOuvrage("w").prefixeMainOeuvre + "1", rdfs::label, "Plaquiste"));

  // A parallel bundle with an ordered list writes its lines from it and no sequence.
  LotTravaux b = test::devisExemple().lots_travaux->at(1);
  // ligne_ids still says l1 while the ordered list says l9, so the checks show that the ordered
  // list wins.
  b.ligne_ids_ordre = std::vector<std::string>{"l9"};
  auto qb = quadsLotTravaux("q", b);
  EXPECT_TRUE(contient(qb, iriLotTravaux("q", "b2"), btp::includesQuoteLine, iriLigne("q", "l9")));
  EXPECT_FALSE(contient(qb, iriLotTravaux("q", "b2"), btp::includesQuoteLine, iriLigne("q", "l1")));
  EXPECT_FALSE(contient(qb, iriLotTravaux("q", "b2"), btp::bundleLineSequence));
}

TEST(LectureLigne, LeDecomposeEstRecalculeDepuisLesNoeudsDeCout) {
  Devis d = test::devisExemple();
  // Held by pointer because the test swaps in other indexes further down.
  auto idx = std::make_unique<IndexQuads>(quadsDevisComplet(d));
  Avertissements av;
  auto lu = lireDevis(*idx, iriDevis("q1"), av);
  // Under the quote's own F.op and with the line's 3 € of sub-contracting, as it was priced.
  EXPECT_EQ(lu->lignes[1].prix_decompose, d.lignes[1].prix_decompose);
  EXPECT_EQ(lu->lignes[1].prix_decompose->cout_sous_traitance_ht, 3);

  // The company settings stored in the graph, not the built-in defaults.
  Parametres societe = parametresParDefaut();
  // Moves one setting away from the defaults, so that a reader still using those would give
  // another price.
  societe.frais_generaux_pct_defaut = 15;
  Quads avecSociete = quadsDevisComplet(d);
  for (auto& q : quadsParametres(societe)) avecSociete.push_back(std::move(q));
  idx = std::make_unique<IndexQuads>(avecSociete);
  lu = lireDevis(*idx, iriDevis("q1"), av);
  EXPECT_EQ(lu->lignes[1].prix_decompose,
            pricing::prixDecomposeDepuisPostes(20, 0, 5, *d.lignes[1].pricing_override,
                                               pricing::parametresEffectifs(societe, d.pricing), 3));

  // Without its materials node the materials bucket is 0; the direct cost keeps its node's amount.
  Quads sansMateriaux;
  // Only the node's own statements go; links from other nodes to it remain and now lead to
  // nothing.
  for (const auto& q : quadsDevisComplet(d))
    if (q.subject != iriNoeudCout("q1", "l1", "materiaux")) sansMateriaux.push_back(q);
  idx = std::make_unique<IndexQuads>(sansMateriaux);
  lu = lireDevis(*idx, iriDevis("q1"), av);
  EXPECT_EQ(lu->lignes[1].prix_decompose->cout_matieres_ht, 0);
  // 28 is the amount stored on the direct cost node, 20 + 0 + 5 + 3. Adding up the remaining
  // buckets would give 8.
  EXPECT_EQ(lu->lignes[1].prix_decompose->debourse_sec, 28);
}

// A line id is an IRI segment like any other: encoded in its cost nodes too, and the nodes that earlier
// versions wrote with the id as it was still read.
TEST(LectureLigne, IdentifiantDeLigneAvecEspace) {
  Devis d = test::devisExemple();
  d.lignes[1].id = "l 1";
  // The other line names this one as its parent, so its link has to follow the new id.
  d.lignes[0].ligne_parent_id = "l 1";
  const Quads quads = quadsDevisComplet(d);
  for (const auto& q : quads) {
    EXPECT_EQ(q.subject.find(' '), std::string::npos) << q.subject;
    // Literals such as names may hold spaces; only subjects and objects that are IRIs are bound by
    // the rule.
    if (q.objectTerm == TermeObjet::iri) {
      EXPECT_EQ(q.object.find(' '), std::string::npos) << q.object;
    }
  }
  Avertissements av;
  const IndexQuads idx(quads);
  auto lu = lireDevis(idx, iriDevis("q1"), av);
  ASSERT_EQ(lu->lignes.size(), 2u);
  EXPECT_EQ(lu->lignes[1].prix_decompose, d.lignes[1].prix_decompose);

  // With no node name, these give the part shared by all cost nodes of the line, in the encoded
  // and the unencoded form.
  const std::string encode = iriNoeudCout("q1", "l 1", ""), ancien = iriNoeudCoutNonEncode("q1", "l 1", "");
  Quads anciens = quads;
  for (auto& q : anciens) {
    // Subjects and objects change together, because cost nodes point to one another; rewriting one
    // side alone would break the sums.
    if (q.subject.starts_with(encode)) q.subject = ancien + q.subject.substr(encode.size());
    if (q.object.starts_with(encode)) q.object = ancien + q.object.substr(encode.size());
  }
  const IndexQuads idxAncien(anciens);
  lu = lireDevis(idxAncien, iriDevis("q1"), av);
  EXPECT_EQ(lu->lignes[1].prix_decompose, d.lignes[1].prix_decompose);
}

TEST(LectureDevis, UneLigneRattacheeSeulementParBelongsToQuote) {
  Devis d = test::devisExemple();
  Quads quads;
  // Removes the links from the quote down to its lines, which leaves only those from each line up
  // to the quote.
  for (const auto& q : quadsDevisComplet(d))
    if (q.predicate != btp::hasQuoteLine) quads.push_back(q);
  // A line of another quote pointing here is read too, with a warning in the extraction.
  LigneDevis etrangere;
  etrangere.id = "lx";
  etrangere.designation = "égarée";
  // Higher than 0 and 1, so this line has to come last.
  etrangere.ordre = 5;
  auto ql = quadsLigne("autre", etrangere);
  // The IRI still places the line under the other quote while its link names q1. This disagreement
  // is what triggers the warning.
  for (auto& q : ql)
    if (q.predicate == btp::belongsToQuote) q.object = iriDevis("q1");
  quads.insert(quads.end(), ql.begin(), ql.end());
  const IndexQuads idx(quads);
  auto e = extraireDepuisQuads(idx);
  ASSERT_EQ(e.devis.size(), 1u);
  ASSERT_EQ(e.devis[0].lignes.size(), 3u);
  EXPECT_EQ(e.devis[0].lignes[0].id, "l0");
  EXPECT_EQ(e.devis[0].lignes[2].id, "lx");
  // Exactly one warning: the quote's own lines raise none, even though they too are reached only
  // through their upward link.
  EXPECT_EQ(e.avertissements,
            Avertissements{"Ligne " + iriLigne("autre", "lx") + " : belongsToQuote inattendu"});
}

TEST(LectureAncienne, OuvrageEnDocumentJsonEtLigneIllisible) {
  const std::string w = iriOuvrage("w");
  // An older form of storage, where the components, description and rate sit in one JSON literal
  // instead of in nodes.
  json doc = {{"composants", json::array({{{"type", "materiau"}, {"nom", "A"}, {"quantite", 1}},
                                          {{"type", "main_oeuvre"}, {"nom", "B"}, {"quantite", 2}},
                                          {{"type", "materiel"}, {"nom", "C"}, {"quantite", 3}}})},
              {"description", "ancienne"},
              {"tva", 5.5}};
  const std::string l = iriLigne("q", "l");
  Quads quads{quadIri(w, rdf::type, btp::WorkPackage),
              quadLitteral(w, rdfs::label, "Vieux"),
              quadLitteral(w, btp::jsonDocument, doc.dump()),
              quadIri(l, rdf::type, btp::QuoteLine),
              quadLitteral(l, btp::jsonDocument, "{pas du json"),
              quadLitteral(l, rdfs::label, "x"),
              quadIri(contexteOuvrage("w").prefixeBesoin + "9", rdf::type, btp::Besoin)};
  // A need node is linked as well. The three components expected below show that the document is
  // followed and this node adds none.
  quads.push_back(quadIri(w, btp::hasWorkPackageBesoin, contexteOuvrage("w").prefixeBesoin + "9"));
  const IndexQuads idx(quads);
  auto o = lireOuvrage(idx, w);
  ASSERT_EQ(o->composants.size(), 3u);
  EXPECT_EQ(o->composants[2].nom, "C");
  EXPECT_EQ(o->description, "ancienne");
  EXPECT_EQ(o->tva, 5.5);
  Avertissements av;
  // Reading a line on its own takes the pricing settings as an argument, since there is no quote
  // around it to supply them.
  auto ligne = lireLigne(idx, l, av, parametresParDefaut());
  ASSERT_TRUE(ligne);
  EXPECT_EQ(ligne->designation, "x");
  // The bad document costs one warning, while the line itself is kept with the label from the
  // graph.
  EXPECT_EQ(av, (Avertissements{"Ligne JSON illisible: " + l}));
}

}  // namespace
}  // namespace merovak::graph
