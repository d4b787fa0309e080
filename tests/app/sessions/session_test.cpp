/*
 * Drives a session through JSON operations on a small quote and catalogue, then checks both the
 * patch it returns and the quote it holds. Each operation is read into a value, applied in a
 * batch, and answered with the lines, header fields and dashboard figures that changed. The full
 * copy, the totals and a complete re-pricing serve as references for those partial answers.
 * Further tests cover the handshake with storage, where a version tells whether the saved state is
 * still current, and the arrival of a new catalogue. Sessions are opened afresh for each test or
 * table row, but the counter that names new lines is shared by all of them.
 */
#include "app/sessions/session.hpp"

#include <map>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/core/erreurs.hpp"
#include "app/core/formats.hpp"
#include "app/pricing/arrondi.hpp"
#include "app/pricing/json.hpp"
#include "app/pricing/lignes.hpp"
#include "tests/app/quotes/lignes_fixture.hpp"

namespace merovak::test {

using nlohmann::json;
using sessions::Operation;
using sessions::Session;

namespace {

// A catalogue with one material (10 € a bag) and one work package using half a bag and 2 h of labour.
std::shared_ptr<sessions::Catalogue> catalogue() {
  // One m2 of the work package costs 75 € direct: half a bag at 10 € plus 2 h at the default rate
  // of 35 €. The bag points to the material by `ref_id`, so its price follows the catalogue. Each
  // call builds a new catalogue, which a test can alter without touching the one another session
  // holds.
  auto c = std::make_shared<sessions::Catalogue>();
  Materiau ciment;
  ciment.id = "ciment";
  ciment.nom = "Ciment";
  ciment.unite = "sac";
  ciment.prix_achat_ht = 10;
  ciment.fournisseur = "Point P";
  c->materiaux.emplace(ciment.id, ciment);
  Ouvrage chape;
  chape.id = "chape";
  chape.nom = "Chape";
  chape.unite = "m2";
  Composant sac;
  sac.type = TypeComposant::materiau;
  sac.nom = "Ciment";
  sac.unite = "sac";
  sac.quantite = 0.5;
  sac.ref_id = "ciment";
  Composant mo;
  mo.type = TypeComposant::main_oeuvre;
  mo.nom = "Maçon";
  mo.unite = "h";
  mo.quantite = 2;
  chape.composants = {sac, mo};
  c->ouvrages.emplace(chape.id, chape);
  Client breizh;
  breizh.id = "breizh";
  breizh.nom = "Breizh Bâtiment";
  breizh.region = Region::Bretagne;
  breizh.type_client = TypeClient::entreprise;
  c->clients.emplace(breizh.id, breizh);
  c->generation = 1;
  return c;
}

// Direct entry with the cost in materials only. The designation comes from `l.id`, because the
// `id` parameter has been moved from by then.
LigneDevis saisie(std::string id, std::string parent, std::int64_t ordre, double mat, double q = 1) {
  LigneDevis l = prix(std::move(id), std::move(parent), ordre);
  l.designation = l.id;
  l.quantite = q;
  l.ds_saisie_directe = true;
  l.manuel_ds = DebourseSecManuel{mat, 0, 0, std::nullopt};
  return l;
}

// Lot L (1), sub-part S under it, lines a (10 €) and b (20 €, quantity 2) in S, grouping line g in L
// with phases p1 (5 €) and p2 (7 €), a lot M holding line c.
Devis devisExemple() {
  // Direct costs to check results against: S holds 10 + 2 × 20 = 50, g holds 5 + 7 = 12, so L is
  // 62; M is 3 and the quote 65. Tests index this list by position (b is 3, M is 7), so inserting
  // a line in the middle would shift those checks and the numbers set below.
  Devis d;
  d.id = "devis";
  d.numero = "DEV-2026-0001";
  LigneDevis g = prix("g", "L", 5);
  g.est_ligne_regroupement = true;
  d.lignes = {lot("L", 1), sousPartie("S", "L", 2), saisie("a", "S", 3, 10), saisie("b", "S", 4, 20, 2), g,
              saisie("p1", "g", 6, 5), saisie("p2", "g", 7, 7), lot("M", 8), saisie("c", "M", 9, 3)};
  d.lignes[0].numero = "1";
  d.lignes[7].numero = "2";
  return d;
}

// Shared by every session of this file and not reset by `ouvrir`, so the id of a new line depends
// on what ran before. A test should take it from the patch or reset the counter first.
int compteur = 0;
Session ouvrir(Devis d = devisExemple()) {
  return Session(std::move(d), catalogue(), [] { return "n" + std::to_string(++compteur); });
}

Operation op(const json& j) { return sessions::lireOperation(j); }

// Handles the two shapes found in a patch: plain id strings, as in "supprimees", and entries
// holding a line, as in "lignes". The key is tested first because reading a missing key of a const
// json object is undefined behaviour; an absent list counts as empty.
std::vector<std::string> idsDe(const json& patch, const char* cle) {
  std::vector<std::string> ids;
  if (!patch.contains(cle)) return ids;
  for (const auto& e : patch[cle]) ids.push_back(e.is_string() ? e.get<std::string>() : e["ligne"]["id"].get<std::string>());
  return ids;
}

}  // namespace

// What one edit makes the patch carry: only the lines whose text or figures changed.
TEST(Session, PatchPorteCeQuiAChange) {
  // The last two fields say whether a key is present in the patch, whatever its value: a page
  // learns from the key's absence that nothing is to be redrawn.
  struct Cas {
    const char* nom;
    json operation;
    std::vector<std::string> lignes;  // ids in the patch, in list order
    bool rangees;
    bool besoins;
  };
  // Changes travel upwards, not sideways. A new quantity on a carries S and L but not its
  // neighbour b; p1's amount carries g and L but not p2. The category of lot M carries M alone,
  // without c, and the row order key tells the page to recolour.
  const Cas cas[] = {
      {"a typed designation carries its line alone", {{"op", "champsLigne"}, {"id", "a"}, {"champs", {{"designation", "Mur"}}}},
       {"a"}, false, false},
      {"a quantity carries the line and the subtotals above it",
       {{"op", "champsLigne"}, {"id", "a"}, {"champs", {{"quantite", 3}}}}, {"L", "S", "a"}, false, false},
      {"a phase's amount re-prices its grouping line",
       {{"op", "saisieMontant"}, {"id", "p1"}, {"poste", "cout_matieres_ht"}, {"valeur", 8}}, {"L", "g", "p1"}, false, false},
      {"a lot's category recolours the rows", {{"op", "champsLigne"}, {"id", "M"}, {"champs", {{"categorie_id", "elec"}}}},
       {"M"}, true, false},
      {"a catalogue work package brings its material", {{"op", "rattacherOuvrage"}, {"id", "c"}, {"ouvrageId", "chape"}},
       {"M", "c"}, false, true},
  };
  for (const auto& c : cas) {
    Session s = ouvrir();
    // The second argument is the caller's own mark, returned unchanged as "accuse" so that a page
    // can match the patch to what it sent.
    const json patch = s.appliquer({op(c.operation)}, 7);
    EXPECT_EQ(idsDe(patch, "lignes"), c.lignes) << c.nom;
    EXPECT_EQ(patch.contains("rangees"), c.rangees) << c.nom;
    EXPECT_EQ(patch.contains("besoinsVersion"), c.besoins) << c.nom;
    EXPECT_EQ(patch["accuse"], 7) << c.nom;
    // One call raises the version by exactly one, and "depuis" names the version the patch applies
    // to.
    EXPECT_EQ(patch["depuis"].get<int>() + 1, patch["version"].get<int>()) << c.nom;
    EXPECT_TRUE(patch["modifie"].get<bool>()) << c.nom;
  }
}

// A quantity commit's patch carries the texts the page shows for every amount it changed, in the
// French formats: the row, the subtotals above it and the totals area.
TEST(Session, PatchPorteLesTextesDesMontants) {
  // Trace: b becomes 20 × 1234.5 = 24,690; a adds 10, so S is 24,700; g adds 12, so L is 24,712; c
  // adds 3, so the quote's direct cost is 24,715.
  Session s = ouvrir();
  const json patch = s.appliquer({op({{"op", "champsLigne"}, {"id", "b"}, {"champs", {{"quantite", 1234.5}}}})});
  // Keyed by line id, so the table below does not depend on the position of a line within the
  // patch.
  std::map<std::string, json> textes;
  for (const auto& e : patch["lignes"]) textes[e["ligne"]["id"].get<std::string>()] = e["figures"]["textes"];
  struct Cas {
    const char* ligne;
    const char* cle;
    const char* texte;
  };
  // The expected texts use a no-break space before the euro sign and a narrow no-break space
  // between thousands. Ordinary spaces look the same in an editor but would fail.
  const Cas cas[] = {
      {"b", "coutUnitaire", "20,00\u00a0€"},
      {"b", "coutUnitaireEuros", "20"},
      {"b", "dsTotal", "24\u202f690"},
      {"b", "matieresTotal", "24\u202f690"},
      {"b", "materielTotal", "0"},
      {"b", "heuresTotal", "0,00"},
      {"b", "cout_matieres_ht", "20,00"},
      {"b", "quantite", "1\u202f234,50"},
      {"S", "dsTotal", "24\u202f700"},
      {"L", "dsTotal", "24\u202f712"},
  };
  // A missing text reads as an empty string, so it is reported as a mismatch that names the line
  // and key.
  for (const auto& c : cas) EXPECT_EQ(textes[c.ligne].value(c.cle, ""), c.texte) << c.ligne << " " << c.cle;
  // Whole euros of the selling price, as the row shows it next to its money text.
  const auto& pv = s.devis().lignes[3].prix_decompose;
  // Line b is at index 3 in the quote. The check is fatal because the price is dereferenced next.
  ASSERT_TRUE(pv.has_value());
  EXPECT_EQ(textes["b"]["prixVente"], formaterMontant(pv->prix_vente_ht));
  // Here b is at index 2: the patch lists L, S and b, since a did not change.
  EXPECT_EQ(textes["b"]["pvTotal"], formaterNombre(patch["lignes"][2]["figures"]["sommes"]["pvTotal"].get<double>(), 0));

  const json& d = patch["derives"]["textes"];
  const auto& t = s.totaux();
  EXPECT_EQ(d["total_cout_ht"], "24\u202f715,00\u00a0€");
  // These amounts depend on the margins, so they are not written out by hand: each text must equal
  // the session's own total put through the formatter. This checks the wording of the figure and
  // leaves its value to the pricing tests below.
  const std::pair<const char*, double> montants[] = {
      {"total_pv_ht", t.total_pv_ht}, {"total_vente_ht", t.total_vente_ht}, {"total_vente_tva", t.total_vente_tva},
      {"total_vente_ttc", t.total_vente_ttc}, {"marge_brute_ht", t.marge_brute_ht}, {"cout_materiaux_ht", t.cout_materiaux_ht},
      {"total_frais_chantier", t.total_frais_chantier}, {"total_overhead", t.total_overhead},
      {"total_benefice_aleas", t.total_benefice_aleas}};
  for (const auto& [cle, valeur] : montants) EXPECT_EQ(d[cle], formaterMontant(valeur)) << cle;
  EXPECT_EQ(d["marge_pct"], formaterNombre(t.marge_pct, 1));
  EXPECT_EQ(d["heures_main_oeuvre"], "0,0");
  // The ring has one text per segment, so both lists must keep the same length.
  EXPECT_EQ(d["anneau"].size(), patch["derives"]["anneau"].size());
  // The copy a page opens with carries the same texts.
  const json copie = s.copie();
  EXPECT_EQ(copie["derives"]["textes"], d);
  // The full copy lists all lines, so b is back at index 3.
  EXPECT_EQ(copie["lignes"][3]["figures"]["textes"], textes["b"]);
}

// Re-pricing only what an edit touches must leave every line and total as pricing the whole quote does.
TEST(Session, ChiffrageLocalEgaleChiffrageComplet) {
  // Each inner list is a sequence for one session. Together they touch a line, a grouping line's
  // quantity, phases, a line that gains a child, the margins, a grouping line that loses both its
  // phases, and a new line followed by a move of its lot.
  const std::vector<std::vector<json>> suites = {
      {{{"op", "champsLigne"}, {"id", "b"}, {"champs", {{"quantite", 4}, {"unite", "m2"}}}}},
      {{{"op", "champsLigne"}, {"id", "g"}, {"champs", {{"quantite", 10}}}}},
      {{{"op", "saisieHeures"}, {"id", "p2"}, {"heures", 1.5}}, {{"op", "saisieMontant"}, {"id", "a"}, {"poste", "cout_sous_traitance_ht"}, {"valeur", 4}}},
      {{{"op", "ajouterSousLigne"}, {"id", "c"}}, {{"op", "champsLigne"}, {"id", "c"}, {"champs", {{"quantite", 2}}}}},
      {{{"op", "pourcentageMarge"}, {"champ", "benefice_aleas_pct"}, {"valeur", 0}}},
      {{{"op", "supprimer"}, {"id", "p1"}}, {{"op", "supprimer"}, {"id", "p2"}}},
      {{{"op", "ajouterOuvrage"}, {"ouvrageId", "chape"}}, {{"op", "deplacer"}, {"id", "M"}, {"sens", -1}}},
  };
  for (const auto& suite : suites) {
    Session s = ouvrir();
    // One call per operation, so each local re-pricing starts from the result of the previous one
    // and an error would carry over to the final comparison.
    for (const auto& o : suite) s.appliquer({op(o)});
    const Devis& d = s.devis();
    const auto cat = catalogue();
    // Computed after the edits, from the quote's pricing as it then stands.
    const Parametres effectifs = pricing::parametresEffectifs(cat->parametres, d.pricing);
    // The full pricing is run on the lines the session already priced and must change nothing. A
    // line the session forgot to re-price shows up here as a difference.
    EXPECT_EQ(d.lignes, pricing::rechiffrerLignes(d.lignes, cat->materiaux, effectifs)) << suite.front().dump();
    EXPECT_EQ(s.totaux(), pricing::totauxDevis(d, cat->materiaux, effectifs)) << suite.front().dump();
  }
}

// Structural actions: each must renumber the tree, list the lines it removed and tell the page
// that the rows moved. Numbers are checked for a few telling lines, not for the whole quote.
TEST(Session, ActionsDeStructure) {
  struct Cas {
    const char* nom;
    json operation;
    std::vector<std::pair<std::string, std::string>> numeros;  // after the action, id → number (new lines "n")
    std::vector<std::string> supprimees;
    std::optional<std::string> message;
  };
  // Adding a sub-part to L gives it 1.2, behind S, and shifts the grouping line g from 1.2 to 1.3.
  // Moving M up swaps the lots with their branches, so a goes from 1.1.1 to 2.1.1. The message's
  // 75,00 € is 0.5 × 10 + 2 × 35.
  const Cas cas[] = {
      {"a lot at the end", {{"op", "ajouterLot"}}, {{"L", "1"}, {"M", "2"}, {"n", "3"}}, {}, {}},
      {"a line at the insertion point", {{"op", "ajouterLigne"}}, {{"c", "2.1"}, {"n", "2.2"}}, {}, {}},
      {"a sub-part under a lot takes its number after the sub-parts", {{"op", "ajouterSousLigne"}, {"id", "L"}},
       {{"S", "1.1"}, {"n", "1.2"}, {"g", "1.3"}}, {}, {}},
      {"moving the second lot up takes its branch", {{"op", "deplacer"}, {"id", "M"}, {"sens", -1}},
       {{"M", "1"}, {"c", "1.1"}, {"L", "2"}, {"a", "2.1.1"}}, {}, {}},
      {"dropping b before a", {{"op", "deposer"}, {"id", "b"}, {"cible", "a"}}, {{"b", "1.1.1"}, {"a", "1.1.2"}}, {}, {}},
      {"deleting a lot takes its branch", {{"op", "supprimer"}, {"id", "L"}}, {{"M", "1"}, {"c", "1.1"}},
       {"L", "S", "a", "b", "g", "p1", "p2"}, {}},
      {"a catalogue line says what it costs", {{"op", "ajouterOuvrage"}, {"ouvrageId", "chape"}}, {{"n", "2.2"}}, {},
       "« Chape » ajouté — coût direct 75,00\u00a0€/m2. Le prix client est calculé en bas du devis."},
  };
  for (const auto& c : cas) {
    // Restarts the ids for each row, so a row does not depend on the ones before it.
    compteur = 0;
    Session s = ouvrir();
    const json patch = s.appliquer({op(c.operation)});
    for (const auto& [id, numero] : c.numeros) {
      // The placeholder "n" stands for the last line the action created, whose real id is in the
      // patch. Rows that create nothing must not use it, as "nouvelles" is read without a check.
      const std::string vrai = id == "n" ? patch["nouvelles"].back().get<std::string>() : id;
      // A line without a number shows as ∅ in the failure text, where an empty string would be
      // hard to notice.
      EXPECT_EQ(trouver(s.devis().lignes, vrai).numero.value_or("∅"), numero) << c.nom << " " << id;
    }
    // The order counts: a deleted branch is listed parent first, as in the quote.
    EXPECT_EQ(idsDe(patch, "supprimees"), c.supprimees) << c.nom;
    EXPECT_TRUE(patch.contains("rangees")) << c.nom;
    if (c.message) {
      EXPECT_EQ(patch.value("message", ""), *c.message) << c.nom;
    }
  }
}

// Choosing a client fills gaps in the header and does not overwrite what the quote already says.
// The catalogue's client has the region Bretagne and the type entreprise.
TEST(Session, ChampsDuDevisEtClient) {
  Session s = ouvrir();
  // The region is set before the client is chosen, in one batch, so the client meets a field that
  // is already filled.
  auto patch = s.appliquer({op({{"op", "champDevis"}, {"champ", "region"}, {"valeur", "Normandie"}}),
                            op({{"op", "choisirClient"}, {"clientId", "breizh"}})});
  // The client's region does not replace the quote's; its type fills the empty one.
  EXPECT_EQ(patch["entete"]["region"], "Normandie");
  EXPECT_EQ(patch["entete"]["type_client"], "entreprise");
  EXPECT_EQ(patch["entete"]["client_snapshot"]["nom"], "Breizh Bâtiment");
  // Neither a region nor a client moves a price, so the patch has no lines at all.
  EXPECT_FALSE(patch.contains("lignes"));
  // A null client id unlinks the client, and a null value clears a text field. The keys then
  // vanish from the header; they are not sent as null.
  patch = s.appliquer({op({{"op", "choisirClient"}, {"clientId", nullptr}}), op({{"op", "champDevis"}, {"champ", "notes"}, {"valeur", nullptr}})});
  EXPECT_FALSE(patch["entete"].contains("client_id"));
  EXPECT_FALSE(patch["entete"].contains("client_snapshot"));
}

// Amounts typed under separate headings add up on one line, and the labour amount is derived from
// hours.
TEST(Session, SaisieDirecte) {
  Session s = ouvrir();
  s.appliquer({op({{"op", "champsLigne"}, {"id", "a"}, {"champs", {{"quantite", 4}}}}),
               op({{"op", "saisieMontant"}, {"id", "a"}, {"poste", "cout_sous_traitance_ht"}, {"valeur", 5}})});
  // Only this last patch is read; the quantity and the sub-contracting amount were applied by the
  // call before.
  const json patch = s.appliquer({op({{"op", "saisieHeures"}, {"id", "a"}, {"heures", 2}})});
  // The subtotals L and S come first in the patch, so the edited line is the last entry.
  const json& entree = patch["lignes"].back();
  ASSERT_EQ(entree["ligne"]["id"], "a");
  // 10 materials + 5 sub-contracting + 2 h × 35 €/h.
  EXPECT_EQ(entree["ligne"]["prix_unitaire_ht"], 85);
  // Hours are stored as money, 2 × 35 = 70, next to the hours themselves.
  EXPECT_EQ(entree["ligne"]["manuel_ds"]["cout_main_oeuvre_ht"], 70);
  // The total multiplies the unit cost by the quantity, 85 × 4 = 340, whereas the hours checked
  // below stay per unit at 2, not 8.
  EXPECT_EQ(entree["figures"]["sommes"]["dsTotal"], 340);
  EXPECT_EQ(entree["figures"]["heures"], 2);
}

// A refusal must give the exact sentence shown to the user, with the field's label and the value
// received, and leave the quote as it was.
TEST(Session, RefusNommeLeChamp) {
  struct Cas {
    const char* nom;
    json operation;
    // Null means that any `Erreur` will do and its wording is not checked.
    const char* message;
  };
  const Cas cas[] = {
      {"unknown operation", {{"op", "toutEffacer"}}, "Opération inconnue : « toutEffacer »."},
      {"reserved field", {{"op", "champDevis"}, {"champ", "numero"}, {"valeur", "X"}}, "Le champ « numero » ne se modifie pas."},
      {"amount on a grouping line", {{"op", "saisieMontant"}, {"id", "g"}, {"poste", "cout_matieres_ht"}, {"valeur", 1}},
       "Les montants de cette ligne se calculent à partir de ses sous-lignes."},
      {"unknown work package", {{"op", "ajouterOuvrage"}, {"ouvrageId", "?"}}, "Ouvrage introuvable dans la bibliothèque."},
      {"a text for a number", {{"op", "champDevis"}, {"champ", "remise_globale_pct"}, {"valeur", "dix"}}, nullptr},
      {"discount of 150 %", {{"op", "champDevis"}, {"champ", "remise_globale_pct"}, {"valeur", 150}},
       "« Remise % » doit être compris entre 0 et 100 (valeur reçue : 150)."},
      {"discount of −5 %", {{"op", "champDevis"}, {"champ", "remise_globale_pct"}, {"valeur", -5}},
       "« Remise % » doit être compris entre 0 et 100 (valeur reçue : -5)."},
      {"VAT of −20 %", {{"op", "champDevis"}, {"champ", "tva_pct"}, {"valeur", -20}},
       "« TVA % » doit être compris entre 0 et 100 (valeur reçue : -20)."},
  };
  for (const auto& c : cas) {
    Session s = ouvrir();
    try {
      // Reading the operation is inside the try block too, so an unknown name may be refused by
      // the reader and a bad value by the session.
      s.appliquer({op(c.operation)});
      ADD_FAILURE() << c.nom;
    } catch (const Erreur& e) {
      if (c.message) {
        EXPECT_EQ(std::string(e.what()), c.message) << c.nom;
      }
    }
    EXPECT_EQ(s.devis().numero, "DEV-2026-0001") << c.nom;
    EXPECT_EQ(s.devis().remise_globale_pct, 0) << c.nom;
  }
}

// Follows the unsaved flag through opening, storing and an edit that overlaps a save.
TEST(Session, OuvertureNormaliseEtEnregistrement) {
  Devis d;
  d.id = "hors-lot";
  d.lignes = {saisie("x", "", 1, 4)};
  // The helper needs a parent string, so the line is first built with an empty one; resetting it
  // makes the line truly parentless, which is what forces the session to create a lot.
  d.lignes[0].ligne_parent_id.reset();
  Session s = ouvrir(d);
  // The line was put in a new lot: unsaved until stored.
  EXPECT_TRUE(s.modifie());
  EXPECT_EQ(s.devis().lignes.size(), 2u);
  // Taken before storing: it identifies the state handed to storage.
  const auto v = s.version();
  Devis stocke = s.aEnregistrer();
  // Plays the part of the store, which sends back the quote with a field of its own changed. The
  // session must take that value over and announce it in the header.
  stocke.modifie_le = 42;
  auto patch = s.enregistre(stocke, v);
  EXPECT_FALSE(s.modifie());
  EXPECT_EQ(patch["entete"]["modifie_le"], 42);
  // An edit made while storing keeps the copy unsaved.
  const auto v2 = s.version();
  s.appliquer({op({{"op", "champDevis"}, {"champ", "nom_chantier"}, {"valeur", "Autre"}})});
  // The version passed is the one from before the edit, so the session's state is newer than what
  // was stored and the flag must stay set.
  s.enregistre(stocke, v2);
  EXPECT_TRUE(s.modifie());
}

TEST(Session, DerivesDuTableauDeBord) {
  Session s = ouvrir();
  s.appliquer({op({{"op", "rattacherOuvrage"}, {"id", "c"}, {"ouvrageId", "chape"}}),
               op({{"op", "champDevis"}, {"champ", "remise_globale_pct"}, {"valeur", 10}})});
  const json d = s.copie()["derives"];
  const auto& t = s.totaux();
  // The coefficient is price over direct cost, rounded to two decimals.
  EXPECT_EQ(d["coefficient"], std::round(t.total_pv_ht / t.total_cout_ht * 100) / 100);
  EXPECT_EQ(d["montantRemise"], pricing::arrondirCentimes(t.total_pv_ht - t.total_vente_ht));
  EXPECT_EQ(d["achats"], json::parse(R"([{"fournisseur":"Point P","montant":5.0}])"));
  // Lines a, b, g, c: the phases count through their grouping line.
  EXPECT_EQ(d["nbPrestations"], 4);
  EXPECT_EQ(d["anneau"].front()["nom"], "Matériaux (coût direct)");
}

// Purchases by supplier on the dashboard: summed per supplier, "Non spécifié" without one, cents,
// largest first, six at most, and the margin badge's level.
TEST(Session, AchatsParFournisseurEtNiveauDeMarge) {
  struct Achat {
    const char* fournisseur;  // nullptr: none
    double montant;
  };
  struct Cas {
    const char* nom;
    std::vector<Achat> materiaux;
    json attendu;
  };
  // In the first case 10.004 + 0.003 = 10.007 becomes 10.01; rounding each amount before adding
  // would give 10.00. The single space counts as no supplier. In the second, the seventh supplier,
  // A with 100, falls off the list.
  const Cas cas[] = {
      {"no supplier and a blank one are grouped, each sum in cents",
       {{nullptr, 10.004}, {" ", 0.003}, {"Point P", 5}},
       json::parse(R"([{"fournisseur":"Non spécifié","montant":10.01},{"fournisseur":"Point P","montant":5.0}])")},
      {"the six largest of seven",
       {{"A", 100}, {"B", 200}, {"C", 300}, {"D", 400}, {"E", 500}, {"F", 600}, {"G", 700}},
       json::parse(R"([{"fournisseur":"G","montant":700.0},{"fournisseur":"F","montant":600.0},{"fournisseur":"E","montant":500.0},
                       {"fournisseur":"D","montant":400.0},{"fournisseur":"C","montant":300.0},{"fournisseur":"B","montant":200.0}])")},
      {"nothing without material", {}, json::array()},
  };
  for (const auto& c : cas) {
    auto cat = catalogue();
    cat->materiaux.clear();
    Devis d;
    d.id = "achats";
    d.lignes = {lot("L", 1)};
    // Each purchase gets its own material and its own line using one unit of it, so the amount
    // bought equals the material's price.
    for (std::size_t i = 0; i < c.materiaux.size(); ++i) {
      Materiau m;
      m.id = "m" + std::to_string(i);
      m.nom = m.id;
      m.prix_achat_ht = c.materiaux[i].montant;
      if (c.materiaux[i].fournisseur) m.fournisseur = c.materiaux[i].fournisseur;
      cat->materiaux.emplace(m.id, m);
      // The lot already has order 1, so the lines start at 2.
      LigneDevis l = prix("l" + std::to_string(i), "L", static_cast<std::int64_t>(i) + 2);
      Composant comp;
      comp.type = TypeComposant::materiau;
      comp.ref_id = m.id;
      comp.quantite = 1;
      // The recipe is attached to the line itself, so no work package is needed in the catalogue.
      l.manuel_recette = std::vector<Composant>{comp};
      d.lignes.push_back(l);
    }
    // A constant id is enough here: every line already has its id and sits in a lot, so the
    // session has none to create.
    Session s(d, cat, [] { return std::string("x"); });
    EXPECT_EQ(s.copie()["derives"]["achats"], c.attendu) << c.nom;
  }

  struct Niveau {
    double marge;
    const char* niveau;
  };
  // B&a of the quote sets the margin: 15.04 % of the price is amber, below 10 red, from 20 green.
  for (const auto& [ba, niveau] : {Niveau{0, "faible"}, Niveau{17.7, "moyenne"}, Niveau{25, "bonne"}}) {
    Session s = ouvrir();
    s.appliquer({op({{"op", "champDevis"}, {"champ", "pricing"},
                     {"valeur", {{"frais_chantier_pct", 0}, {"frais_operation_pct", 0}, {"frais_generaux_pct", 0}, {"benefice_aleas_pct", ba}}}})});
    EXPECT_EQ(s.copie()["derives"]["niveauMarge"], niveau) << ba;
  }
}

// A new catalogue snapshot re-prices the copy; pages hear of it only when a figure moved.
TEST(Session, NouveauCatalogue) {
  // The added line x has no direct amounts and is then linked to the work package, so it is the
  // one line whose price depends on the catalogue.
  Devis d = devisExemple();
  d.lignes.push_back(prix("x", "M", 10));
  Session s = ouvrir(d);
  s.appliquer({op({{"op", "rattacherOuvrage"}, {"id", "x"}, {"ouvrageId", "chape"}})});
  const auto version = s.version();

  auto suivant = catalogue();
  suivant->generation = 2;
  // A client's name enters no figure and this quote has no client, so the new snapshot gives no
  // patch and leaves the version alone.
  suivant->clients.begin()->second.nom = "Breizh Bâtiment SARL";
  EXPECT_FALSE(s.rafraichir(suivant).has_value());
  EXPECT_EQ(s.version(), version);

  auto cher = catalogue();
  cher->generation = 3;
  // Half a bag goes from 5 to 6 €, so the direct cost of x rises from 75 to 76 € per unit.
  cher->materiaux.at("ciment").prix_achat_ht = 12;
  const auto patch = s.rafraichir(cher);
  ASSERT_TRUE(patch.has_value());
  EXPECT_EQ(s.version(), version + 1);
  // Contains, not equality: the subtotal above x moves as well.
  EXPECT_THAT(idsDe(*patch, "lignes"), ::testing::Contains("x"));
  EXPECT_TRUE(patch->contains("besoinsVersion"));
}

}  // namespace merovak::test
