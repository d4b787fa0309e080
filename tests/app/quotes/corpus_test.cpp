/*
 * Checks the JSON body contributed from a quote: what it carries, how amounts are rounded and what
 * must stay out of it. One quote is filled with private details and four lines, each taking its
 * unit cost from a different source, then turned into a body with a material index and a fixed
 * time. The test reads the fields one by one and ends with a search of the whole serialised text.
 */
#include "app/quotes/corpus.hpp"

#include <gtest/gtest.h>

namespace merovak::test {

using nlohmann::json;

TEST(Corpus, CorpsAnonymeEtDebourseSecUnitaire) {
  pricing::IndexMateriaux materiaux;
  Materiau ciment;
  ciment.id = "m1";
  ciment.nom = "Ciment";
  ciment.unite = "sac";
  ciment.prix_achat_ht = 7.456;
  ciment.tags = std::vector<std::string>{"liant", "gros"};
  materiaux.emplace("m1", ciment);

  auto ligne = [] {
    LigneDevis l;
    l.id = "l";
    l.designation = "Ligne";
    l.quantite = 2;
    l.prix_unitaire_ht = 10.005;
    return l;
  };
  Devis d;
  d.numero = "DEV-2026-0042";
  d.nom_chantier = "Chez M. Martin";
  d.statut = StatutDevis::accepte;
  d.cree_le = 1784030400000;  // 2026-07-14 12:00 UTC
  d.remise_globale_pct = 5;
  Client c;
  c.nom = "M. Martin";
  d.client_snapshot = c;
  d.notes = "code portail 1234";
  d.saison = Saison::ete;
  Composant ref;
  ref.type = TypeComposant::materiau;
  ref.ref_id = "m1";
  // Points to a material that the index lacks. It must be left out of the body without stopping
  // the rest.
  Composant inconnu = ref;
  inconnu.ref_id = "inconnu";
  // Direct cost: the decomposition's, else the three typed amounts, else the unit cost, else nothing.
  LigneDevis a = ligne();
  a.prix_decompose = PrixDecompose{};
  // Takes precedence over the typed amounts set just below, and 12.345 is sent as 12.35.
  a.prix_decompose->debourse_sec = 12.345;
  a.manuel_ds = DebourseSecManuel{1, 1, 1, std::nullopt};
  LigneDevis b = ligne();
  // The first three amounts are summed, 1.111 + 2 + 3 = 6.111, sent as 6.11; the fourth is not
  // counted.
  b.manuel_ds = DebourseSecManuel{1.111, 2, 3, 4};
  b.manuel_recette = std::vector<Composant>{ref};
  LigneDevis e = ligne();
  e.cout_unitaire_ht = 4.444;
  Ouvrage o;
  o.id = "o";
  o.composants = {ref, inconnu};
  e.ouvrage_snapshot = o;
  d.lignes = {a, b, e, ligne()};

  Parametres p;
  p.region = Region::Bretagne;
  const json corps = quotes::corpsContribution(d, p, materiaux, "inst", 0);
  std::vector<json> ds;
  for (const auto& l : corps["lines"]) ds.push_back(l["deboursesec_unitaire"]);
  EXPECT_EQ(ds, (std::vector<json>{12.35, 6.11, 4.44, nullptr}));
  EXPECT_EQ(corps["lines"][0]["prix_unitaire_ht"], 10.01);
  // The same material is used by the recipe of b and by the package copy of e, yet it is listed
  // once. Its category is the first tag.
  EXPECT_EQ(corps["materials"], json::parse(R"([{"nom":"Ciment","ref":null,"unite":"sac","prix_achat_ht":7.46,"categorie":"liant"}])"));
  EXPECT_EQ(corps["project"]["statut"], "accepte");
  EXPECT_EQ(corps["project"]["region"], "Bretagne");
  EXPECT_EQ(corps["project"]["mois"], "2026-07");
  EXPECT_EQ(corps["project"]["type_client"], nullptr);
  EXPECT_EQ(corps["submitted_at"], "1970-01-01T00:00:00.000Z");
  EXPECT_EQ(corps["consent_version"], "collecte_opt_in_v1");
  // Searching the full text catches a private value in any field, including one added later.
  const std::string texte = corps.dump();
  for (const char* prive : {"DEV-2026-0042", "Martin", "portail"}) EXPECT_EQ(texte.find(prive), std::string::npos) << prive;
}

}  // namespace merovak::test
