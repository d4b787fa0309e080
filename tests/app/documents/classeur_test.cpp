// The quote workbook: its layout, the round trip of the quote's tree, the rows read back, and the
// selling prices a spreadsheet program recomputes from the formulas alone.
#include "app/documents/classeur.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zip.h>

#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include "app/core/erreurs.hpp"
#include "app/documents/tableur.hpp"
#include "app/pricing/arrondi.hpp"
#include "app/pricing/chaine.hpp"
#include "app/pricing/lignes.hpp"
#include "tests/app/documents/exemples.hpp"
#include "tests/support/zip_brut.hpp"

namespace merovak::documents {
namespace {

using ::testing::HasSubstr;

// Builds a line without amounts, quantity or unit. ordre ranks it among the lines of the same
// parent, so a lot and the first line inside it can both have 1.
LigneDevis ligne(const std::string& id, TypeLigne type, std::optional<std::string> parent, std::int64_t ordre) {
  LigneDevis l;
  l.id = id;
  l.designation = "Ligne " + id;
  l.type_ligne = type;
  l.ligne_parent_id = std::move(parent);
  l.ordre = ordre;
  return l;
}

// Builds a line priced by direct entry, with amounts per unit. Labour is derived from the hours:
// 1.5 h gives 1.5 * 35 = 52.5. Zero hours are stored as 0, not as unset, a difference that the
// round trip does not keep.
LigneDevis prix(const std::string& id, std::optional<std::string> parent, std::int64_t ordre, double heures, double mat,
                double matl, double st) {
  LigneDevis l = ligne(id, TypeLigne::prestation, std::move(parent), ordre);
  l.quantite = 2.5;
  l.unite = "m2";
  l.numero = "1." + std::to_string(ordre);
  l.categorie_id = "cat-gros-oeuvre";
  l.ds_saisie_directe = true;
  l.heures_unitaires = heures;
  l.manuel_ds = DebourseSecManuel{mat, heures * 35, matl, st};
  return l;
}

Parametres reglages() {
  Parametres p;
  // Must stay equal to the 35 used in prix, otherwise the labour amounts there no longer match
  // their hours.
  p.taux_horaire_moyen = 35;
  p.frais_chantier_pct_defaut = 12;
  p.frais_operation_pct_defaut = 4;
  p.frais_generaux_pct_defaut = 8;
  p.benefice_aleas_pct_defaut = 12;
  return p;
}

// A lot holding a sub-part of three lines, then a root line with two phases; stored out of order.
Devis devisArbre() {
  Devis d;
  d.numero = "DEV-2026-0007";
  d.nom_chantier = "Extension garage";
  LigneDevis lot = ligne("lot", TypeLigne::section, std::nullopt, 1);
  lot.est_ligne_regroupement = true;
  lot.categorie_id = "cat-gros-oeuvre";
  LigneDevis sp = ligne("sp", TypeLigne::sous_section, "lot", 1);
  LigneDevis groupe = prix("groupe", std::nullopt, 2, 0, 0, 0, 0);
  // A line with phases has no amounts or hours of its own here, so what prix set is cleared again.
  groupe.manuel_ds.reset();
  groupe.heures_unitaires.reset();
  groupe.ds_saisie_directe = false;
  // p3 and p1 come before their parent sp, and f2 before f1, so the order of this vector says
  // nothing about the tree: it has to be rebuilt from ligne_parent_id and ordre.
  d.lignes = {prix("p3", "sp", 3, 1.5, 12.4, 0, 0), groupe,
              prix("f2", "groupe", 2, 0, 3, 1, 0),  lot,
              prix("p1", "sp", 1, 2, 20, 5.5, 0),   prix("f1", "groupe", 1, 0.5, 0, 0, 40),
              sp,                                   prix("p2", "sp", 2, 0, 8.25, 0, 12)};
  return d;
}

// Returns a priced copy and leaves d alone; the export takes both the quote and these priced
// lines.
std::vector<LigneDevis> chiffrer(const Devis& d) { return pricing::rechiffrerLignes(d.lignes, {}, reglages()); }

// The result refers into the vector passed in, which must outlive it. A missing sheet throws with
// its name, which fails the test instead of reading something else.
const Feuille& feuille(const std::vector<Feuille>& f, const std::string& nom) {
  for (const auto& x : f)
    if (x.nom == nom) return x;
  throw std::runtime_error("feuille " + nom);
}

TEST(Classeur, DispositionDesFeuilles) {
  const Devis d = devisArbre();
  const auto lignes = chiffrer(d);
  // The workbook is checked through lireTableur, so the test sees cells as a reader gets them and
  // not the XML behind them.
  const auto feuilles = lireTableur(exporterClasseurXlsx(d, lignes, reglages()));
  ASSERT_EQ(feuilles.size(), 2u);
  EXPECT_EQ(feuilles[0].nom, "DPGF");
  EXPECT_EQ(feuilles[1].nom, "Parametres");

  const auto& dpgf = feuilles[0].lignes;
  // Two heading rows come first, the groups and then the column titles, so the line at rank i sits
  // in row i + 2.
  ASSERT_EQ(dpgf.size(), 2u + 8u);
  EXPECT_EQ(texteCellule(dpgf[0][5]), "heures");
  EXPECT_EQ(texteCellule(dpgf[0][16]), "PU de vente");
  EXPECT_EQ(texteCellule(dpgf[1][5]), "h T.U");
  EXPECT_EQ(texteCellule(dpgf[1][20]), "_niveau");
  // Tree order: lot, sub-part, its three lines, the line with phases, its two phases.
  const std::vector<std::pair<std::string, double>> ordre = {{"lot", 0}, {"sp", 1},     {"p1", 1}, {"p2", 1},
                                                             {"p3", 1},  {"groupe", 0}, {"f1", 1}, {"f2", 1}};
  // Column 19 holds the identifier and column 20 the level. The level is 0 at the root and 1 for
  // everything below, whatever the depth: sp and its child p1 both have 1, so the level alone
  // cannot rebuild the tree.
  for (std::size_t i = 0; i < ordre.size(); ++i) {
    EXPECT_EQ(texteCellule(dpgf[i + 2][19]), ordre[i].first);
    EXPECT_EQ(dpgf[i + 2][20], Cellule(ordre[i].second));
  }
  // p2: 0 h, 12 sub-contracting, 8.25 materials per unit, quantity 2.5; cached values are the application's.
  const auto& p2 = dpgf[5];
  // Found by identifier, because the priced lines need not follow the tree order of the sheet,
  // where row 5 is p2 after two headings, lot, sp and p1.
  const auto& l2 = *std::find_if(lignes.begin(), lignes.end(), [](const auto& l) { return l.id == "p2"; });
  EXPECT_EQ(p2[7], Cellule(12.0));
  // The unit amount times the quantity: 12 * 2.5 = 30.
  EXPECT_EQ(p2[8], Cellule(30.0));
  // 8.25 * 2.5 = 20.625 lies exactly between two cents, so the expected value comes from the
  // application's own rounding and not from a number written here.
  EXPECT_EQ(p2[12], Cellule(pricing::arrondirCentimes(8.25 * 2.5)));
  EXPECT_EQ(p2[13], Cellule(l2.prix_unitaire_ht));
  EXPECT_EQ(p2[16], Cellule(l2.prix_decompose->prix_vente_ht));
  EXPECT_EQ(texteCellule(p2[17]), "prestation");
  EXPECT_EQ(texteCellule(p2[18]), "cat-gros-oeuvre");

  // Rows are checked by position, with the label in column 0 and its value in column 1; a row
  // inserted in this sheet shifts these indexes.
  const auto& params = feuille(feuilles, "Parametres").lignes;
  EXPECT_EQ(texteCellule(params[1][0]), "THM (€/h)");
  EXPECT_EQ(params[1][1], Cellule(35.0));
  EXPECT_EQ(params[6][1], Cellule(std::string("Extension garage")));
  EXPECT_EQ(params[7][1], Cellule(std::string("DEV-2026-0007")));
}

TEST(Classeur, AllerRetourGardeLArbreEtLesIdentifiants) {
  const Devis d = devisArbre();
  const auto lignes = chiffrer(d);
  // The 20 is the VAT rate given to the imported lines: devisArbre sets none, and each line is
  // expected to carry 20 below.
  const auto import = importerClasseurDepuisFichier(exporterClasseurXlsx(d, lignes, reglages()), reglages(), 20);
  EXPECT_TRUE(import.rejets.empty());

  struct Attendu {
    const char* id;
    TypeLigne type;
    std::optional<std::string> parent;
    bool regroupement;
  };
  // Listed in tree order, although the quote stores its lines otherwise. groupe must come back
  // flagged as a grouping line, while devisArbre sets that flag only on lot.
  const std::vector<Attendu> attendus = {
      {"lot", TypeLigne::section, std::nullopt, true},       {"sp", TypeLigne::sous_section, "lot", false},
      {"p1", TypeLigne::prestation, "sp", false},            {"p2", TypeLigne::prestation, "sp", false},
      {"p3", TypeLigne::prestation, "sp", false},            {"groupe", TypeLigne::prestation, std::nullopt, true},
      {"f1", TypeLigne::prestation, "groupe", false},        {"f2", TypeLigne::prestation, "groupe", false},
  };
  // Must stop here on a mismatch, since the loop indexes both lists.
  ASSERT_EQ(import.lignes.size(), attendus.size());
  for (std::size_t i = 0; i < attendus.size(); ++i) {
    const auto& l = import.lignes[i];
    const auto& a = attendus[i];
    EXPECT_EQ(l.id, a.id);
    EXPECT_EQ(l.type_ligne, a.type) << a.id;
    EXPECT_EQ(l.ligne_parent_id, a.parent) << a.id;
    // An unset flag and a false one count as the same.
    EXPECT_EQ(l.est_ligne_regroupement.value_or(false), a.regroupement) << a.id;
    // The import numbers the rows straight through the sheet instead of restarting under each
    // parent: p1 was 1 under sp and becomes 3.
    EXPECT_EQ(l.ordre, static_cast<std::int64_t>(i) + 1);
    EXPECT_EQ(l.tva, 20);
  }
  // Priced lines come back with their typed amounts and hours; designations, units, numbers too.
  for (const auto& original : d.lignes) {
    // Leaves out lot, sp and groupe, which have no typed amounts to compare.
    if (!original.manuel_ds) continue;
    const auto& l = *std::find_if(import.lignes.begin(), import.lignes.end(), [&](const auto& x) { return x.id == original.id; });
    EXPECT_EQ(l.manuel_ds->cout_matieres_ht, original.manuel_ds->cout_matieres_ht) << l.id;
    EXPECT_EQ(l.manuel_ds->cout_main_oeuvre_ht, original.manuel_ds->cout_main_oeuvre_ht) << l.id;
    EXPECT_EQ(l.manuel_ds->cout_materiel_ht, original.manuel_ds->cout_materiel_ht) << l.id;
    // An unset sub-contracting cost and a zero one are treated as equal.
    EXPECT_EQ(l.manuel_ds->cout_sous_traitance_ht.value_or(0), original.manuel_ds->cout_sous_traitance_ht.value_or(0));
    // Zero hours come back as unset: p2 and f2 store 0 and are expected without hours, while p1
    // keeps its 2.
    EXPECT_EQ(l.heures_unitaires, original.heures_unitaires > 0 ? original.heures_unitaires : std::nullopt) << l.id;
    EXPECT_TRUE(l.ds_saisie_directe);
    EXPECT_EQ(l.designation, original.designation);
    EXPECT_EQ(l.unite, "m2");
    EXPECT_EQ(l.quantite, 2.5);
    EXPECT_EQ(l.numero, original.numero);
    EXPECT_EQ(l.categorie_id, "cat-gros-oeuvre");
  }
}

// What a round trip must give back: every line shown and read again under the same parent (a parent
// that no longer exists: at the root), and the labour amount to the cent.
TEST(Classeur, AllerRetourSansPerte) {
  auto lotNomme = [](std::string nom) {
    LigneDevis l = ligne("L", TypeLigne::section, std::nullopt, 1);
    l.designation = std::move(nom);
    return l;
  };
  // Sets the labour amount and the hours separately, so that a case can give an amount without
  // hours, which prix cannot do.
  auto mainOeuvre = [](std::optional<std::string> parent, double montant, std::optional<double> heures) {
    LigneDevis l = prix("x", std::move(parent), 2, 0, 1, 0, 0);
    l.manuel_ds->cout_main_oeuvre_ht = montant;
    l.heures_unitaires = heures;
    return l;
  };
  struct Cas {
    const char* nom;
    std::vector<LigneDevis> lignes;
  };
  // 10 / 35 is 0.2857 h and a fraction; rounded to 0.29 h it would give back 10.15, so the amount
  // must survive without passing through rounded hours. In the second case both agree, 0.2 * 35 =
  // 7. The lot without a name must return with its empty name and no reject, whereas
  // LignesDUnFichierTiers expects a row without designation, type or identifier to be ignored.
  const Cas cas[] = {
      {"10 € of labour at 35 €/h (0.2857 h)", {lotNomme("Lot"), mainOeuvre("L", 10, std::nullopt)}},
      {"0.2 h typed at 35 €/h", {lotNomme("Lot"), mainOeuvre("L", 7, 0.2)}},
      {"a line whose parent is gone", {lotNomme("Lot"), mainOeuvre("disparu", 7, 0.2)}},
      {"a lot without a name", {lotNomme(""), mainOeuvre("L", 7, 0.2)}},
  };
  for (const auto& c : cas) {
    Devis d;
    d.lignes = c.lignes;
    const auto import = importerClasseurDepuisFichier(exporterClasseurXlsx(d, chiffrer(d), reglages()), reglages(), 20);
    EXPECT_TRUE(import.rejets.empty()) << c.nom;
    ASSERT_EQ(import.lignes.size(), c.lignes.size()) << c.nom;
    for (const auto& original : c.lignes) {
      const auto l = std::find_if(import.lignes.begin(), import.lignes.end(), [&](const auto& x) { return x.id == original.id; });
      // Checked before the iterator is dereferenced below.
      ASSERT_NE(l, import.lignes.end()) << c.nom << " " << original.id;
      // True only for lines under "L". The lot itself has no parent and "disparu" names no line,
      // so both are expected at the root.
      const bool parentConnu = original.ligne_parent_id == std::optional<std::string>("L");
      EXPECT_EQ(l->ligne_parent_id, parentConnu ? original.ligne_parent_id : std::nullopt) << c.nom;
      EXPECT_EQ(l->designation, original.designation) << c.nom;
      if (original.manuel_ds) {
        EXPECT_EQ(l->manuel_ds->cout_main_oeuvre_ht, original.manuel_ds->cout_main_oeuvre_ht) << c.nom;
      }
    }
  }
}

// The same workbook read back over the quote it came from: rows the sheet left alone give back their
// lines whole (work package, recipe, markups, VAT, plan flag, phases); a row changes only what it shows.
TEST(Classeur, ReimportGardeCeQueLaFeuilleNeChangePas) {
  Composant colle;
  colle.nom = "Colle C2";
  colle.unite = "kg";
  colle.quantite = 4.5;
  colle.prix_achat_ht_override = 0.72;
  Composant pose;
  pose.type = TypeComposant::main_oeuvre;
  pose.nom = "Pose";
  pose.unite = "h";
  pose.quantite = 0.6;
  Ouvrage carrelage;
  carrelage.id = "ouv-carrelage";
  carrelage.nom = "Carrelage sol";
  carrelage.unite = "m2";
  carrelage.composants = {colle, pose};

  // The lines below carry details that an import alone does not give back, so a comparison of
  // whole lines shows whether they were taken from the known quote.
  LigneDevis lot = ligne("lot", TypeLigne::section, std::nullopt, 1);
  lot.est_ligne_regroupement = true;
  LigneDevis lie = ligne("lie", TypeLigne::prestation, "lot", 1);
  lie.unite = "m2";
  lie.quantite = 18.5;
  lie.ouvrage_id = carrelage.id;
  lie.ouvrage_snapshot = carrelage;
  // The override sets a single percentage and leaves the others unset; that partial state has to
  // come back as it was.
  lie.pricing_override = ParametresMarge{};
  lie.pricing_override->benefice_aleas_pct = 30;
  lie.notes = "Faïence fournie par le client";
  LigneDevis recette = ligne("recette", TypeLigne::prestation, "lot", 2);
  recette.manuel_recette = std::vector<Composant>{colle, pose};
  recette.quantite = 4;
  recette.quantite_pilotee_par_plan = true;
  // Differs from the 20 passed to the import, so a rate taken from the wrong side shows up.
  recette.tva = 5.5;
  LigneDevis groupe = ligne("groupe", TypeLigne::prestation, "lot", 3);
  groupe.est_ligne_regroupement = true;
  Devis d;
  d.lignes = {lot, lie, recette, groupe, prix("phase", "groupe", 1, 1, 10, 0, 0)};  // the phase is never in the sheet
  const auto lignes = chiffrer(d);

  // Runs the whole path: export, import, changer applied to each imported line as if its cells had
  // been edited, then garderLignesConnues, which merges the result with the priced lines of the
  // quote.
  auto reimport = [&](const std::function<void(LigneDevis&)>& changer) {
    auto import = importerClasseurDepuisFichier(exporterClasseurXlsx(d, lignes, reglages()), reglages(), 20);
    for (auto& l : import.lignes) changer(l);
    return garderLignesConnues(std::move(import.lignes), lignes, reglages());
  };
  // Returns a copy, which callers may alter to build an expected line, and throws with the
  // identifier when the line is absent.
  auto trouver = [](const std::vector<LigneDevis>& v, const std::string& id) {
    const auto it = std::find_if(v.begin(), v.end(), [&](const auto& l) { return l.id == id; });
    if (it == v.end()) throw std::runtime_error("ligne " + id + " absente");
    return *it;
  };

  const auto memes = reimport([](LigneDevis&) {});
  // The loop below looks lines up by identifier and would not notice an extra or repeated one; the
  // size check does.
  ASSERT_EQ(memes.size(), lignes.size());
  for (const auto& avant : lignes) {
    // Only ordre is taken from the result; the rest of the line must equal what it was before the
    // export.
    LigneDevis attendue = avant;
    attendue.ordre = trouver(memes, avant.id).ordre;  // the sheet numbers its rows anew
    EXPECT_EQ(trouver(memes, avant.id), attendue) << avant.id;
  }

  // Three kinds of edit: a quantity on a linked line, a quantity on a grouping line, and a
  // quantity with an amount on a line that has its own recipe.
  const auto changees = reimport([](LigneDevis& l) {
    if (l.id == "lie") l.quantite = 20;
    if (l.id == "groupe") l.quantite = 3;
    if (l.id == "recette") {
      l.quantite = 5;
      // This line was priced from a recipe, but the sheet shows amounts, so its imported form has
      // manuel_ds to write into.
      l.manuel_ds->cout_matieres_ht = 99;
    }
  });
  // A new quantity alone must leave the link to the ouvrage, its snapshot, the 30 % override, the
  // notes and the stored prices untouched.
  LigneDevis lieAttendue = trouver(lignes, "lie");
  lieAttendue.ordre = trouver(changees, "lie").ordre;
  lieAttendue.quantite = 20;
  EXPECT_EQ(trouver(changees, "lie"), lieAttendue);
  // New amounts: their direct entry, the rest of the line kept; its quantity is now the sheet's.
  const auto r = trouver(changees, "recette");
  EXPECT_FALSE(r.manuel_recette);
  EXPECT_TRUE(r.ds_saisie_directe);
  EXPECT_EQ(r.manuel_ds->cout_matieres_ht, 99);
  // Labour was not edited, so it keeps what the recipe gave, 0.6 h * 35 = 21, now held as a typed
  // amount beside the 99 of materials.
  EXPECT_EQ(r.manuel_ds->cout_main_oeuvre_ht, pricing::arrondirCentimes(0.6 * 35));
  EXPECT_EQ(r.quantite, 5);
  EXPECT_EQ(r.quantite_pilotee_par_plan, false);
  // VAT comes from the known line and not from the rate passed to the import.
  EXPECT_EQ(r.tva, 5.5);
  EXPECT_EQ(trouver(changees, "phase").ligne_parent_id, "groupe");
  // The phases follow their grouping line's quantity, as when it is typed in the editor.
  EXPECT_EQ(trouver(changees, "groupe").quantite, 3);
  // prix gave the phase a quantity of 2.5, which the 3 set on groupe replaces.
  EXPECT_EQ(trouver(changees, "phase").quantite, 3);
}

struct CasImport {
  const char* nom;
  std::string csv;
  // The third element is compared with ligne_parent_id, so it holds an identifier from the _id
  // column such as "L" or "S1". "P" is a marker for the identifier of the first line read, which
  // the test cannot know in advance when the file gives none.
  std::vector<std::tuple<std::string, std::optional<TypeLigne>, std::optional<std::string>>> lignes;  // designation, type, parent designation
  std::vector<RejetImport> rejets;
};

TEST(Classeur, LignesDUnFichierTiers) {
  // Two heading rows, as in the exported sheet. Rejects count rows from 1 with the headings
  // included, so the first data row is number 3.
  const std::string entete = "Groupe;;;;\nDésignation;_niveau;Type;Qté;_id\n";
  // Sub-parts and their lines share level 1, so the type decides: SP2 goes back under Lot and not
  // under SP1, while A and B join the sub-part read last. An ignored row does not break a group:
  // Phase still attaches to Parent across the empty row 4. The length limit is inclusive, 2000
  // characters pass and 2001 do not. NaN, inf and 1e999, which overflows a double, lose their row,
  // while the empty quantity of D is accepted.
  const std::vector<CasImport> cas = {
      {"un lot et deux sous-parties",
       entete + "Lot;0;section;;L\nSP1;1;sous_section;;S1\nA;1;;;\nSP2;1;sous_section;;S2\nB;1;;;",
       {{"Lot", TypeLigne::section, std::nullopt},
        {"SP1", TypeLigne::sous_section, "L"},
        {"A", TypeLigne::prestation, "S1"},
        {"SP2", TypeLigne::sous_section, "L"},
        {"B", TypeLigne::prestation, "S2"}},
       {}},
      {"un lot vide reste un lot", entete + "Lot;0;section;;\nSeule;0;;;",
       {{"Lot", TypeLigne::section, std::nullopt}, {"Seule", TypeLigne::prestation, std::nullopt}},
       {}},
      {"sans désignation : rejet numéroté, le reste importé", entete + ";1;;;\nMur;0;;;",
       {{"Mur", TypeLigne::prestation, std::nullopt}},
       {{3, "Désignation manquante — ligne ignorée"}}},
      {"sous-ligne orpheline traitée comme racine", entete + "Orpheline;1;;;",
       {{"Orpheline", TypeLigne::prestation, std::nullopt}},
       {{3, "Sous-ligne « Orpheline » sans parent — traitée comme racine"}}},
      {"la ligne suivante avec désignation décide du groupe", entete + "Parent;0;;;\n;1;;;\nPhase;1;;;",
       {{"Parent", TypeLigne::prestation, std::nullopt}, {"Phase", TypeLigne::prestation, "P"}},
       {{4, "Désignation manquante — ligne ignorée"}}},
      {"désignation de plus de 2 000 caractères : rejetée sans être citée",
       entete + std::string(2001, 'd') + ";0;;;\n" + std::string(2000, 'e') + ";0;;;",
       {{std::string(2000, 'e'), TypeLigne::prestation, std::nullopt}},
       {{3, "Texte trop long dans « désignation » : 2001 caractères (2000 au plus) — ligne ignorée"}}},
      {"quantité écrite mais pas un nombre fini", entete + "A;0;;NaN;\nB;0;;inf;\nC;0;;1e999;\nD;0;;;",
       {{"D", TypeLigne::prestation, std::nullopt}},
       {{3, "Quantité illisible — ligne ignorée"},
        {4, "Quantité illisible — ligne ignorée"},
        {5, "Quantité illisible — ligne ignorée"}}},
  };
  for (const auto& c : cas) {
    const auto r = importerClasseurDepuisFichier(c.csv, reglages(), 10);
    // Row number, message and order must all match; a row that is kept can have an entry too, as
    // the orphan line does.
    EXPECT_EQ(r.rejets, c.rejets) << c.nom;
    ASSERT_EQ(r.lignes.size(), c.lignes.size()) << c.nom;
    for (std::size_t i = 0; i < c.lignes.size(); ++i) {
      const auto& [designation, type, parent] = c.lignes[i];
      const auto& l = r.lignes[i];
      EXPECT_EQ(l.designation, designation) << c.nom;
      EXPECT_EQ(l.type_ligne, type) << c.nom << " " << designation;
      // Resolves the marker described in CasImport against the first imported line.
      if (parent == "P") {
        EXPECT_EQ(l.ligne_parent_id, r.lignes[0].id) << c.nom;
      } else {
        EXPECT_EQ(l.ligne_parent_id, parent) << c.nom << " " << designation;
      }
    }
  }
}

// Titles vary from those of the export: "Quantité (m2)" must still be found as the quantity and
// "Mat pu" as the unit cost of materials.
TEST(Classeur, CsvSansNiveau) {
  // "N°" must not be read as the level: these are two priced root lines, not orphans.
  const auto r = importerClasseurDepuisFichier(
      "titre;;;;;;\nNuméro;N°;Désignation;Quantité (m2);Unité;Mat pu;h T.U\n1.1;1;Chape;12;m2;1 234,50 €;0,5\n1.2;2;Enduit;;;;",
      reglages(), 5.5);
  EXPECT_TRUE(r.rejets.empty());
  ASSERT_EQ(r.lignes.size(), 2u);
  EXPECT_FALSE(r.lignes[0].ligne_parent_id);
  EXPECT_FALSE(r.lignes[1].ligne_parent_id);
  EXPECT_EQ(r.lignes[0].numero, "1.1");
  EXPECT_EQ(r.lignes[0].quantite, 12);
  // "1 234,50 €" has a space between thousands, a decimal comma and a currency sign, and must read
  // as 1234.5.
  EXPECT_EQ(r.lignes[0].manuel_ds->cout_matieres_ht, 1234.5);
  // The file has no labour amount, so it comes from the hours and the rate in reglages(): 0.5 * 35
  // = 17.5.
  EXPECT_EQ(r.lignes[0].manuel_ds->cout_main_oeuvre_ht, 17.5);
  EXPECT_EQ(r.lignes[0].heures_unitaires, 0.5);
  // Defaults: quantity 1, unit u, fresh identifiers.
  EXPECT_EQ(r.lignes[1].quantite, 1);
  EXPECT_EQ(r.lignes[1].unite, "u");
  EXPECT_FALSE(r.lignes[1].heures_unitaires);
  // 36 characters is the length of a UUID written with its hyphens.
  EXPECT_EQ(r.lignes[1].id.size(), 36u);
  EXPECT_NE(r.lignes[0].id, r.lignes[1].id);
}

TEST(Classeur, FichierSansFeuilleOuTropGros) {
  // A readable archive without the expected sheet gives a reject and not an exception; its number
  // is 0 because no row is concerned.
  const auto vide = importerClasseurDepuisFichier(merovak::test::classeurZip({}), reglages(), 10);
  EXPECT_TRUE(vide.lignes.empty());
  EXPECT_EQ(vide.rejets, (std::vector<RejetImport>{{0, "Feuille DPGF introuvable"}}));
  // 8u << 20 is 8 388 608 bytes, or 8 MiB; one byte more must throw.
  EXPECT_THROW(importerClasseurDepuisFichier(std::string((8u << 20) + 1, 'a'), reglages(), 10), Erreur);
  // Nothing to read is an error, not an empty success.
  const std::vector<std::pair<std::string, std::string>> illisibles = {
      {"", "Fichier vide : aucun classeur à importer."},
      {std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
       "Fichier illisible : ce n'est ni un classeur Excel (.xlsx) ni un texte CSV. Enregistrez-le en .xlsx ou en CSV."},
  };
  // The PNG bytes are built with an explicit length of 16, since the literal contains zero bytes
  // at which a plain C string would stop.
  for (const auto& [octets, message] : illisibles) {
    try {
      importerClasseurDepuisFichier(octets, reglages(), 10);
      // Reached only when the import returns normally; an exception that is not an Erreur leaves
      // the catch below and fails the test as well.
      ADD_FAILURE() << message;
    } catch (const Erreur& e) {
      EXPECT_EQ(e.what(), message);
    }
  }
}

// ------------------------------------------------------------ LibreOffice

// The archive's entries with every formula's cached value removed from the DPGF sheet.
std::string sansValeursEnCache(const std::string& xlsx) {
  zip_error_t err;
  // The 0 tells libzip not to free the buffer, so xlsx must stay alive as long as z is in use.
  zip_source_t* source = zip_source_buffer_create(xlsx.data(), xlsx.size(), 0, &err);
  zip_t* z = zip_open_from_source(source, ZIP_RDONLY, &err);
  std::vector<merovak::test::EntreeZip> entrees;
  for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
    // st.size is the uncompressed size, so a single read can fill the buffer with the whole entry.
    std::string contenu(st.size, '\0');
    zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
    zip_fread(f, contenu.data(), st.size);
    zip_fclose(f);
    std::string nom = st.name;
    // Matches a value only when it directly follows a formula: <f>A1*2</f><v>10</v> becomes
    // <f>A1*2</f>, while cells with a plain value keep it.
    if (nom == "xl/worksheets/sheet1.xml") contenu = std::regex_replace(contenu, std::regex("</f><v>[^<]*</v>"), "</f>");
    entrees.push_back(merovak::test::entreeZip(nom, contenu));
  }
  // Closes the archive without writing anything back, which suits a read-only use; the entries
  // were already copied.
  zip_discard(z);
  return merovak::test::archiveZip(entrees);
}

TEST(ClasseurLibreOffice, RecalculeLesPrixDeVenteDepuisLesFormules) {
  if (documents::test::sortieDe("command -v libreoffice").empty()) GTEST_SKIP() << "libreoffice absent";
  merovak::test::DossierTemp dossier;
  Devis d = devisArbre();
  // Two percentages are set and two left unset. The resulting effectifs go both to the pricing and
  // to the export, because the formulas and the application can agree only on the same
  // percentages.
  d.pricing = ParametresMarge{15, std::nullopt, 6, std::nullopt};  // the quote's own percentages
  const auto effectifs = pricing::parametresEffectifs(reglages(), d.pricing);
  const auto lignes = pricing::rechiffrerLignes(d.lignes, {}, effectifs);
  // With the cached results gone, a price found in the converted file must have been computed from
  // its formula and cannot be a copy of the application's figure.
  const std::string xlsx = sansValeursEnCache(exporterClasseurXlsx(d, lignes, effectifs));
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // LibreOffice opens it.
  std::ofstream(dossier / "devis.xlsx", std::ios::binary) << xlsx;

  const std::string d_ = dossier.chemin().string();
  // HOME and the profile both point into the temporary folder, so the run neither reads nor
  // changes the user's own settings. The command's output is not examined; a failed conversion
  // shows up as a missing devis.csv below.
  documents::test::sortieDe("cd '" + d_ + "' && HOME='" + d_ + "' libreoffice -env:UserInstallation=file://" + d_ +
                            "/profil --headless --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1,,1033,false,true,false,false,false' "
                            "--outdir '" + d_ + "' devis.xlsx 2>&1");
  std::ifstream f(dossier / "devis.csv", std::ios::binary);
  ASSERT_TRUE(f) << "LibreOffice n'a rien converti";
  std::stringstream s;
  s << f.rdbuf();
  const auto feuilles = lireTableur(s.str());
  const auto& rangees = feuilles.at(0).lignes;

  std::size_t verifiees = 0;
  for (const auto& l : lignes) {
    // Lots and sub-parts have no formulas of this kind to check.
    if (!l.prix_decompose || l.type_ligne != TypeLigne::prestation) continue;
    const bool aDesEnfants = std::any_of(lignes.begin(), lignes.end(), [&](const auto& x) { return x.ligne_parent_id == l.id; });
    if (aDesEnfants) continue;  // plain values, nothing to recompute
    // The size test must come first: a shorter row has no column 19 to read.
    const auto rangee = std::find_if(rangees.begin(), rangees.end(), [&](const auto& r) { return r.size() > 19 && texteCellule(r[19]) == l.id; });
    ASSERT_NE(rangee, rangees.end()) << l.id;
    const double recalcule = std::stod(texteCellule((*rangee)[16]));
    // Half a cent leaves room for decimal text and floating-point noise, but a difference of one
    // cent fails.
    EXPECT_NEAR(recalcule, l.prix_decompose->prix_vente_ht, 0.005) << l.id;
    EXPECT_NEAR(std::stod(texteCellule((*rangee)[13])), l.prix_unitaire_ht, 0.005) << l.id;
    ++verifiees;
  }
  // p1, p2, p3, f1 and f2. Without this count, a loop that skipped each line would still pass.
  EXPECT_EQ(verifiees, 5u);
}

}  // namespace
}  // namespace merovak::documents
