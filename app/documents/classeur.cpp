/*
 * Turns priced quote lines into a two-sheet workbook, reads such a workbook back into lines, and
 * merges those lines with the quote's current ones. On export the tree is flattened into rows,
 * per-unit amounts are worked out, and both sheets go through one writer that yields the file's
 * bytes. On import a first pass reads texts and levels, then a second rebuilds the tree from the
 * order of the rows. The merge recomputes what the export would have written for a line and
 * compares it with what was read, so the three steps must share the same amount conversions and
 * hourly rate.
 */
#include "app/documents/classeur.hpp"

#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "app/core/erreurs.hpp"
#include "app/core/identifiants.hpp"
#include "app/core/limites.hpp"
#include "app/documents/tableur.hpp"
#include "app/pricing/arrondi.hpp"
#include "app/pricing/totaux.hpp"
#include "app/quotes/arbre.hpp"

namespace merovak::documents {

namespace {

using pricing::arrondirCentimes;

// ------------------------------------------------------------------ writer

// A libxlsxwriter workbook written to a private temporary file, read back as bytes.
class Ecrivain {
 public:
  // A throw from a constructor skips the destructor, so the failure path below removes the
  // temporary file itself.
  Ecrivain() {
    const char* dossier = std::getenv("TMPDIR");
    chemin_ = std::string(dossier && *dossier ? dossier : "/tmp") + "/merovak-classeur-XXXXXX";
    // mkstemp replaces the X's inside chemin_ itself, hence the writable data(). The descriptor is
    // closed at once because the library opens the file again by its name.
    const int fd = ::mkstemp(chemin_.data());
    if (fd < 0) throw Erreur("Export Excel impossible : fichier temporaire indisponible.");
    ::close(fd);
    classeur_ = workbook_new(chemin_.c_str());
    if (!classeur_) {
      ::unlink(chemin_.c_str());
      throw Erreur("Export Excel impossible : classeur non créé.");
    }
  }
  // classeur_ is still set here when an exception left before octets(); closing is then what frees
  // the workbook.
  ~Ecrivain() {
    if (classeur_) workbook_close(classeur_);
    ::unlink(chemin_.c_str());
  }
  Ecrivain(const Ecrivain&) = delete;
  Ecrivain& operator=(const Ecrivain&) = delete;

  // Sheets appear in the workbook in the order of these calls.
  lxw_worksheet* feuille(const char* nom) { return workbook_add_worksheet(classeur_, nom); }
  // The format belongs to the workbook, which frees it on closing: the pointer must not be kept
  // after octets().
  lxw_format* format(const char* code) {
    lxw_format* f = workbook_add_format(classeur_);
    format_set_num_format(f, code);
    return f;
  }

  // Closing is what writes the file, so this comes last and once: no sheet, cell or format can be
  // added afterwards.
  std::string octets() {
    const lxw_error e = workbook_close(classeur_);
    // workbook_close frees the workbook even when it fails. Cleared before the throw, the pointer
    // cannot be closed a second time by the destructor.
    classeur_ = nullptr;
    if (e != LXW_NO_ERROR) throw Erreur(std::string("Export Excel impossible : ") + lxw_strerror(e));
    std::ifstream f(chemin_, std::ios::binary);
    std::ostringstream o;
    o << f.rdbuf();
    return o.str();
  }

 private:
  std::string chemin_;
  lxw_workbook* classeur_ = nullptr;
};

// The names are the spreadsheet's own column letters, as used in the formula strings, and their
// values are the zero-based column indexes. They also index the two heading tables and, less F,
// the row's figures: moving a column means changing all of these together.
enum Col { A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, kColonnes };

constexpr const char* kGroupes[kColonnes] = {
    "Numéro", "N°", "Désignation", "Qté", "Unité", "heures", "", "sous-traitance", "", "matériel", "",
    "matériaux", "", "déboursés secs", "", "appl. K", "PU de vente", "", "", "", ""};
// The import finds its columns by these titles: one renamed here must also be among the names
// ColonnesDpgf looks for.
constexpr const char* kTitres[kColonnes] = {
    "Numéro", "N°",     "Désignation", "Qté",    "Unité",  "h T.U", "T.Total", "ST pu",     "ST P.T", "Matl pu", "Matl P.T",
    "Mat pu", "Mat P.T", "P.U DS",     "P.T DS", "K",      "PU",    "Type",    "Catégorie", "_id",    "_niveau"};

// Points into the vector given to rangeesExport, which must outlive the rows and stay unchanged
// meanwhile.
struct RangeeExport {
  const LigneDevis* ligne;
  int niveau;
};

// Roots in `ordre` order, each followed by its children; a sub-part's own children follow it at once.
// A line whose parent names no line is a root: the totals count it, so the sheet shows it.
std::vector<RangeeExport> rangeesExport(const std::vector<LigneDevis>& lignes) {
  std::map<std::string, std::vector<const LigneDevis*>> enfants;
  std::vector<const LigneDevis*> racines;
  // Views on the lines' own ids, gathered before the next loop because a child may come before its
  // parent in the list.
  std::set<std::string_view> ids;
  for (const auto& l : lignes) ids.insert(l.id);
  for (const auto& l : lignes)
    (l.ligne_parent_id && ids.contains(*l.ligne_parent_id) ? enfants[*l.ligne_parent_id] : racines).push_back(&l);
  auto parOrdre = [](std::vector<const LigneDevis*>& v) {
    // Stable, so that siblings with the same `ordre` keep the order they had in the list.
    std::stable_sort(v.begin(), v.end(), [](const auto* a, const auto* b) { return a->ordre < b->ordre; });
  };
  parOrdre(racines);
  for (auto& [id, v] : enfants) parOrdre(v);
  auto enfantsDe = [&](const LigneDevis& l) -> const std::vector<const LigneDevis*>& {
    // Gives childless lines something lasting to refer to, since the lambda answers a reference.
    static const std::vector<const LigneDevis*> aucun;
    const auto it = enfants.find(l.id);
    return it == enfants.end() ? aucun : it->second;
  };

  std::vector<RangeeExport> rangees;
  // A lot, its sub-part and that sub-part's line get levels 0, 1 and 1: the sub-part's type, not
  // the level, tells the import where the line hangs. Children of a level 1 line that is not a
  // sub-part are left out, and garderLignesConnues puts them back.
  for (const auto* racine : racines) {
    rangees.push_back({racine, 0});
    for (const auto* enfant : enfantsDe(*racine)) {
      rangees.push_back({enfant, 1});
      if (enfant->type_ligne == TypeLigne::sous_section)
        for (const auto* petit : enfantsDe(*enfant)) rangees.push_back({petit, 1});
    }
  }
  return rangees;
}

// Hours per unit written with as many decimals as it takes for the import (hours × rate, to the cent)
// to give back the labour amount: 10 € at 35 €/h is 0.2857 h, not 0.29 h (10.15 €).
double heuresExportees(const LigneDevis& l, double mo, double taux) {
  // Without a rate no hours can be derived from an amount, so the line's own hours are written, or
  // 0.
  if (taux <= 0) return l.heures_unitaires.value_or(0);
  const double cible = arrondirCentimes(mo);
  auto redonne = [&](double h) { return arrondirCentimes(h * taux) == cible; };
  // Hours already on the line win when they give the right amount, so a typed figure comes back as
  // typed.
  if (l.heures_unitaires && redonne(*l.heures_unitaires)) return *l.heures_unitaires;
  const double exactes = mo / taux;
  double echelle = 100;
  // For 10 € at 35 €/h, 0.29 gives 10.15 and 0.286 gives 10.01; 0.2857 gives 9.9995, which rounds
  // to 10.00 and ends the search at four decimals.
  for (int decimales = 2; decimales <= 12; ++decimales, echelle *= 10) {
    const double h = std::round(exactes * echelle) / echelle;
    if (redonne(h)) return h;
  }
  // Twelve decimals were not enough: the plain quotient is written.
  return exactes;
}

// The per-unit amounts a row shows (hours, sub-contracting, equipment, materials).
struct MontantsRangee {
  // Filled and unpacked by position, and the fields share one type: swapping two would still
  // compile and put amounts in the wrong columns.
  double heures = 0, st = 0, matl = 0, mat = 0;
};

// Labour is the one item converted, from an amount to hours; the others go through as they are.
// ligneFusionnee calls this too, to know what the export wrote for a line.
MontantsRangee montantsExportes(const LigneDevis& l, double taux) {
  const DebourseSecManuel p = pricing::postesLigne(l);
  return {heuresExportees(l, p.cout_main_oeuvre_ht, taux), p.cout_sous_traitance_ht.value_or(0), p.cout_materiel_ht,
          p.cout_matieres_ht};
}

// The amounts a row's figures give back on import: labour is hours × rate, to the cent.
DebourseSecManuel dsImporte(const MontantsRangee& m, double taux) {
  // Used both for the rows read and for the current lines they are compared with, so the two sides
  // go through the same rounding. With 0.2857 h at 35 €/h, labour is 10.00; without a rate it is
  // 0.
  DebourseSecManuel ds;
  ds.cout_matieres_ht = m.mat;
  ds.cout_main_oeuvre_ht = taux > 0 ? arrondirCentimes(m.heures * taux) : 0;
  ds.cout_materiel_ht = m.matl;
  ds.cout_sous_traitance_ht = m.st;
  return ds;
}

void ecrireDpgf(Ecrivain& e, const std::vector<LigneDevis>& lignes, const Parametres& parametres) {
  lxw_worksheet* ws = e.feuille("DPGF");
  lxw_format* deuxDecimales = e.format("0.00");
  for (int c = 0; c < kColonnes; ++c) {
    worksheet_set_column(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), c == C ? 28 : 10, nullptr);
    worksheet_write_string(ws, 0, static_cast<lxw_col_t>(c), kGroupes[c], nullptr);
    worksheet_write_string(ws, 1, static_cast<lxw_col_t>(c), kTitres[c], nullptr);
  }

  // Marked from the whole list, so a line whose children the sheet leaves out counts as a parent
  // too.
  std::map<std::string, bool> aDesEnfants;
  for (const auto& l : lignes)
    if (l.ligne_parent_id) aDesEnfants[*l.ligne_parent_id] = true;

  const double taux = parametres.taux_horaire_moyen;
  // Zero-based for the library: 2 is the sheet's row 3, under the two heading rows. Formulas count
  // from 1, hence the + 1 in `n`.
  lxw_row_t rangee = 2;
  for (const auto& [ligne, niveau] : rangeesExport(lignes)) {
    const auto& l = *ligne;
    const std::string n = std::to_string(rangee + 1);
    const double q = l.quantite;
    const auto [heures, st, matl, mat] = montantsExportes(l, taux);
    const double ds = l.prix_unitaire_ht;
    // A line without a price breakdown shows 0 for both K and the selling price.
    const double k = l.prix_decompose ? l.prix_decompose->coefficient_k : 0;
    const double pu = l.prix_decompose ? l.prix_decompose->prix_vente_ht : 0;

    auto texte = [&](int c, const std::string& v) { worksheet_write_string(ws, rangee, static_cast<lxw_col_t>(c), v.c_str(), nullptr); };
    auto nombre = [&](int c, double v) { worksheet_write_number(ws, rangee, static_cast<lxw_col_t>(c), v, nullptr); };
    texte(A, l.numero.value_or(""));
    nombre(B, static_cast<double>(l.ordre));
    texte(C, l.designation);
    nombre(D, q);
    texte(E, l.unite);
    // One figure per column from F to Q, in that order, read as valeurs[c - F]: K, six columns
    // from F counting both, is valeurs[5], the equipment total.
    const double valeurs[] = {heures, arrondirCentimes(heures * q), st,  arrondirCentimes(st * q),
                              matl,   arrondirCentimes(matl * q),   mat, arrondirCentimes(mat * q),
                              ds,     arrondirCentimes(ds * q),     k,   pu};
    // A line with children gets plain numbers: no formula ties it to the rows below, so its
    // figures stay put when those are edited in the sheet.
    if (aDesEnfants.count(l.id)) {
      for (int c = F; c <= Q; ++c) nombre(c, valeurs[c - F]);
    } else {
      // The library computes nothing itself: the figure given with the formula is what a reader
      // that does not recalculate shows.
      auto formule = [&](int c, const std::string& f, lxw_format* fmt = nullptr) {
        worksheet_write_formula_num(ws, rangee, static_cast<lxw_col_t>(c), f.c_str(), fmt, valeurs[c - F]);
      };
      nombre(F, heures);
      nombre(H, st);
      nombre(J, matl);
      nombre(L, mat);
      // On row 3 this reads F3*D3. The formulas start from the four numbers above and the quantity
      // in D.
      formule(G, "F" + n + "*D" + n);
      formule(I, "H" + n + "*D" + n);
      formule(K, "J" + n + "*D" + n);
      formule(M, "L" + n + "*D" + n);
      // Hours are turned into money by the rate in Parametres!B2; the other three are already
      // amounts per unit.
      formule(N, "F" + n + "*'Parametres'!$B$2+H" + n + "+J" + n + "+L" + n);
      formule(O, "N" + n + "*D" + n);
      // K is derived from the price, and the price formula does not read K, so there is no
      // circular reference. The test avoids a division by zero on a row without direct cost.
      formule(P, "IF(N" + n + ">0,Q" + n + "/N" + n + ",\"\")", deuxDecimales);
      // The first three percentages are each taken on the direct cost and added; the last applies
      // to their sum. With a cost of 100 and rates of 5, 3, 12 and 10, that is (105 + 15) × 1.10 =
      // 132, and K is 1.32.
      formule(Q, "((N" + n + "*(1+'Parametres'!$B$3/100)+N" + n + "*('Parametres'!$B$4/100+'Parametres'!$B$5/100))*(1+'Parametres'!$B$6/100))");
    }
    // A line without a type is written as a prestation, which is also how typeDe counts it when
    // the sheet comes back.
    texte(R, l.type_ligne ? std::string(code(*l.type_ligne)) : "prestation");
    texte(S, l.categorie_id.value_or(""));
    // The id is what garderLignesConnues matches on, and the level below is what marks a row as a
    // child on import.
    texte(T, l.id);
    nombre(U, niveau);
    ++rangee;
  }
}

void ecrireParametres(Ecrivain& e, const Devis& devis, const Parametres& p) {
  lxw_worksheet* ws = e.feuille("Parametres");
  worksheet_set_column(ws, 0, 0, 18, nullptr);
  worksheet_set_column(ws, 1, 1, 24, nullptr);
  worksheet_write_string(ws, 0, 0, "Paramètre", nullptr);
  worksheet_write_string(ws, 0, 1, "Valeur", nullptr);
  // The order is fixed by the price formulas, which read these values at B2 to B6: a new parameter
  // has to go after them, or the formulas must change too.
  const std::pair<const char*, double> nombres[] = {{"THM (€/h)", p.taux_horaire_moyen},
                                                    {"F.C (%)", p.frais_chantier_pct_defaut},
                                                    {"F.op (%)", p.frais_operation_pct_defaut},
                                                    {"F.G (%)", p.frais_generaux_pct_defaut},
                                                    {"B&A (%)", p.benefice_aleas_pct_defaut}};
  lxw_row_t r = 1;
  for (const auto& [nom, valeur] : nombres) {
    worksheet_write_string(ws, r, 0, nom, nullptr);
    worksheet_write_number(ws, r++, 1, valeur, nullptr);
  }
  worksheet_write_string(ws, r, 0, "Devis", nullptr);
  worksheet_write_string(ws, r++, 1, devis.nom_chantier.c_str(), nullptr);
  worksheet_write_string(ws, r, 0, "Numéro", nullptr);
  worksheet_write_string(ws, r, 1, devis.numero.c_str(), nullptr);
}

// ------------------------------------------------------------------ import

// The columns of the DPGF sheet, found once from its headers.
struct ColonnesDpgf {
  // The direct cost, K and price columns have no place here because the import does not read them.
  // Amounts are taken per unit, not from the totals.
  std::optional<std::size_t> numero, designation, quantite, unite, heures, st, matl, mat, niveau, type, categorie, id;
  explicit ColonnesDpgf(const Entetes& e)
      : numero(e.colonne({"numero", "numéro", "n°", "no"})),
        designation(e.colonne({"designation", "désignation", "desig"})),
        quantite(e.colonne({"qte", "qté", "quantite", "quantité"})),
        unite(e.colonne({"unite", "unité", "unit"})),
        heures(e.colonne({"h t.u", "h tu", "h_tu", "heures", "heures tu"})),
        st(e.colonne({"st pu", "st_pu", "sous_traitance pu", "sous-traitance pu"})),
        matl(e.colonne({"matl pu", "matl_pu", "materiel pu", "matériel pu"})),
        mat(e.colonne({"mat pu", "mat_pu", "materiaux pu", "matériaux pu", "mat pu"})),
        niveau(e.colonne({"_niveau", "niveau"})),
        type(e.colonne({"type", "type_ligne", "type ligne"})),
        categorie(e.colonne({"categorie", "catégorie", "categorie_id"})),
        id(e.colonne({"_id", "id_ligne", "id"})) {}
};

// Past these lengths a text is no longer something typed; it would make the quote's PDF and the
// search slow for every later use.
std::optional<std::string> texteTropLong(const Rangee& l, const ColonnesDpgf& c) {
  return refusPremierTexteLong(l, {{c.designation, kLongueurMaxDesignation, "désignation"},
                                   {c.numero, kLongueurMaxNom, "numéro"},
                                   {c.unite, kLongueurMaxNom, "unité"},
                                   {c.type, kLongueurMaxNom, "type"},
                                   {c.categorie, kLongueurMaxNom, "catégorie"},
                                   {c.id, kLongueurMaxNom, "_id"}});
}

// What the first pass keeps of a row, at the same index as in the table, so that the second pass
// can look ahead at the rows that follow.
struct RangeeDpgf {
  std::optional<std::string> designation, type;
  bool enfant = false;
  std::optional<std::string> refus;  // a text past its length cap: the row is left out
};

}  // namespace

// The DPGF sheet goes first, and both must be written before octets() closes the workbook. The
// temporary file goes away with `e`, on success or on a throw.
std::string exporterClasseurXlsx(const Devis& devis, const std::vector<LigneDevis>& lignes,
                                 const Parametres& parametres) {
  Ecrivain e;
  ecrireDpgf(e, lignes, parametres);
  ecrireParametres(e, devis, parametres);
  return e.octets();
}

ImportClasseur importerClasseurDepuisFichier(std::string_view octets, const Parametres& parametres, double tva) {
  // Checked before the bytes are handed to the reader.
  verifierTailleTableur(octets.size());
  if (octets.empty()) throw Erreur("Fichier vide : aucun classeur à importer.");
  const auto feuilles = lireTableur(octets);
  ImportClasseur resultat;
  if (feuilles.empty()) {
    // Row 0 stands for the file as a whole; rejected rows are numbered from 3.
    resultat.rejets.push_back({0, "Feuille DPGF introuvable"});
    return resultat;
  }
  const Feuille* feuille = &feuilles.front();
  for (const auto& f : feuilles)
    if (normaliserEntete(f.nom) == "dpgf") {
      feuille = &f;
      break;
    }
  // The heading row's index counted from 0, so row 2 of the sheet, below the group headings.
  const auto tableau = lignesObjets(*feuille, 1);
  const Entetes entetes(tableau.entetes);
  const ColonnesDpgf col(entetes);

  std::vector<RangeeDpgf> rangees;
  for (const auto& l : tableau.lignes) {
    RangeeDpgf r;
    // A row refused for a text too long reads as one without designation for the structure.
    r.refus = texteTropLong(l, col);
    if (!r.refus) {
      r.designation = lireTexte(cellule(l, col.designation));
      r.type = lireTexte(cellule(l, col.type));
      // A lot or sub-part may have no name (the editor creates them so): its row still holds the tree.
      if (!r.designation && (r.type == "section" || r.type == "sous_section")) r.designation = "";
    }
    // The type is enough for a sub-part, so it stays a child even in a sheet without the level
    // column.
    r.enfant = lireNombre(cellule(l, col.niveau)) == 1.0 || r.type == "sous_section";
    rangees.push_back(std::move(r));
  }

  std::int64_t ordre = 1;
  // `lot` is the current root group, `parent` the group the next child joins. For a section S, a
  // sub-part A, a line, a sub-part B and a line, the first line goes under A and the second under
  // B, while A and B both hang from S.
  std::optional<std::string> lot, parent;
  const double taux = parametres.taux_horaire_moyen;

  for (std::size_t i = 0; i < rangees.size(); ++i) {
    const auto& source = tableau.lignes[i];
    const auto& r = rangees[i];
    // As the sheet numbers it: index 0 is row 3.
    const auto numeroRangee = static_cast<std::int64_t>(i) + 3;
    if (r.refus) {
      resultat.rejets.push_back({numeroRangee, *r.refus + " — ligne ignorée"});
      continue;
    }
    if (!r.designation) {
      resultat.rejets.push_back({numeroRangee, "Désignation manquante — ligne ignorée"});
      continue;
    }
    // An empty quantity means 1; one that is written but is no finite number ("NaN", "inf", "1e999")
    // is refused rather than silently replaced.
    const auto quantite = lireNombre(cellule(source, col.quantite));
    if (!quantite && lireTexte(cellule(source, col.quantite))) {
      resultat.rejets.push_back({numeroRangee, "Quantité illisible — ligne ignorée"});
      continue;
    }

    LigneDevis l;
    // A row added by hand has no id and gets a new one, so the merge takes it as a new line.
    l.id = lireTexte(cellule(source, col.id)).value_or(nouvelIdentifiant());
    l.numero = lireTexte(cellule(source, col.numero));
    l.designation = *r.designation;
    l.unite = lireTexte(cellule(source, col.unite)).value_or("u");
    l.quantite = quantite.value_or(1);
    l.prix_unitaire_ht = 0;
    l.cout_unitaire_ht = 0;
    l.tva = tva;
    // Counted over the rows kept, across the whole tree: siblings sorted by it come out in the
    // sheet's order, whatever the N° column says.
    l.ordre = ordre++;
    const auto categorie = lireTexte(cellule(source, col.categorie));

    // Completes `l` as a line with its own amounts. The group types are still possible here: a
    // sub-part with no lot above it, or a section placed at level 1. Other types, or none, make a
    // prestation.
    auto lignePrix = [&](std::optional<std::string> parentId) {
      l.type_ligne = r.type == "section"        ? TypeLigne::section
                     : r.type == "sous_section" ? TypeLigne::sous_section
                                                : TypeLigne::prestation;
      l.categorie_id = categorie;
      l.ligne_parent_id = std::move(parentId);
      const double heures = lireNombre(cellule(source, col.heures)).value_or(0);
      l.manuel_ds = dsImporte({heures, lireNombre(cellule(source, col.st)).value_or(0),
                               lireNombre(cellule(source, col.matl)).value_or(0),
                               lireNombre(cellule(source, col.mat)).value_or(0)},
                              taux);
      if (heures > 0) l.heures_unitaires = heures;
      l.ds_saisie_directe = true;
    };

    if (!r.enfant) {
      lot.reset();
      parent.reset();
      // The next row that has a designation decides whether this one is a group; rows about to be
      // rejected are passed over, so they do not cut a parent from its children.
      const RangeeDpgf* suivante = nullptr;
      for (std::size_t j = i + 1; j < rangees.size() && !suivante; ++j)
        if (rangees[j].designation) suivante = &rangees[j];
      const bool suiviDEnfant = suivante && suivante->enfant;
      if (suiviDEnfant || r.type == "section") {
        // A typed section is a lot even when empty. An untyped root followed by a sub-part must be
        // one too, while a root followed by plain children is a grouping prestation.
        if (r.type == "section" || (suivante && suivante->type == "sous_section")) {
          l.type_ligne = TypeLigne::section;
          l.categorie_id = categorie;
        } else {
          // No amounts are set on this line; ligneFusionnee takes their absence as a reason to
          // keep the current costing.
          l.type_ligne = TypeLigne::prestation;
        }
        l.est_ligne_regroupement = true;
        lot = parent = l.id;
      } else {
        lignePrix(std::nullopt);
      }
    } else if (!parent) {
      // Reported yet kept: the row becomes a root line with its amounts. `parent` stays empty, so
      // a plain child right after it is reported as well.
      resultat.rejets.push_back({numeroRangee, "Sous-ligne « " + *r.designation + " » sans parent — traitée comme racine"});
      lignePrix(std::nullopt);
    } else if (r.type == "sous_section") {
      l.type_ligne = TypeLigne::sous_section;
      l.categorie_id = categorie;
      // Attached to the lot rather than to `parent`, which may still be the previous sub-part:
      // consecutive sub-parts are siblings.
      l.ligne_parent_id = lot;
      parent = l.id;
    } else {
      lignePrix(parent);
    }
    resultat.lignes.push_back(std::move(l));
  }
  return resultat;
}

namespace {

// Equal as a number written to the workbook and read back.
bool proche(double a, double b) { return std::abs(a - b) <= 1e-9 * std::max({1.0, std::abs(a), std::abs(b)}); }

// A missing sub-contracting amount equals 0, because the sheet shows 0 for it.
bool memesMontants(const DebourseSecManuel& a, const DebourseSecManuel& b) {
  return proche(a.cout_matieres_ht, b.cout_matieres_ht) && proche(a.cout_main_oeuvre_ht, b.cout_main_oeuvre_ht) &&
         proche(a.cout_materiel_ht, b.cout_materiel_ht) &&
         proche(a.cout_sous_traitance_ht.value_or(0), b.cout_sous_traitance_ht.value_or(0));
}

TypeLigne typeDe(const LigneDevis& l) { return l.type_ligne.value_or(TypeLigne::prestation); }

// The current line with what its row changed. Answers nothing when the row made another kind of line
// of it (the imported line then stands as read). `entiere` tells whether the line kept its costing.
std::optional<LigneDevis> ligneFusionnee(const LigneDevis& lue, const LigneDevis& actuelle, double taux, bool& entiere) {
  // Compared through typeDe, so a current line without a type still matches the "prestation" its
  // row was given.
  if (typeDe(lue) != typeDe(actuelle)) return std::nullopt;
  // Starting from the current line keeps whatever the sheet does not carry; from here on, only
  // what the row may change is copied over.
  LigneDevis l = actuelle;
  l.ligne_parent_id = lue.ligne_parent_id;
  l.ordre = lue.ordre;
  l.numero = lue.numero;
  l.designation = lue.designation;
  l.unite = lue.unite;
  // An empty category cell leaves the current category in place.
  if (lue.categorie_id) l.categorie_id = lue.categorie_id;
  // Copied only on a real change, so a quantity that merely went through the sheet keeps its link
  // to the plan.
  if (!proche(lue.quantite, actuelle.quantite)) {
    l.quantite = lue.quantite;
    if (l.quantite_pilotee_par_plan) l.quantite_pilotee_par_plan = false;  // typed in the sheet
  }
  entiere = true;
  // Lots and sub-parts, and grouping lines the sheet reads as lots, carry no amounts of their own.
  if (typeDe(lue) != TypeLigne::prestation || !lue.manuel_ds) return l;
  // Compared with what the export would have written, not with the line's raw amounts: labour went
  // out as hours and comes back rounded to the cent, which must not pass for an edit.
  if (memesMontants(*lue.manuel_ds, dsImporte(montantsExportes(actuelle, taux), taux))) return l;
  // New amounts: the row's direct entry replaces the line's costing, as for any new row.
  entiere = false;
  // The work package, recipe and grouping mark go along with the old costing; kept, they would
  // contradict the amounts now typed on the line.
  l.manuel_ds = lue.manuel_ds;
  l.heures_unitaires = lue.heures_unitaires;
  l.ds_saisie_directe = true;
  l.ouvrage_snapshot.reset();
  l.ouvrage_id.reset();
  l.manuel_recette.reset();
  l.est_ligne_regroupement.reset();
  return l;
}

}  // namespace

std::vector<LigneDevis> garderLignesConnues(std::vector<LigneDevis> importees, const std::vector<LigneDevis>& actuelles,
                                            const Parametres& parametres) {
  std::map<std::string, const LigneDevis*> parId;
  // emplace keeps the first line when two share an id. The pointers hold because `actuelles` is
  // not modified.
  for (const auto& l : actuelles) parId.emplace(l.id, &l);
  // Ids found in the sheet, price lines that kept their costing, and lines whose quantity the
  // sheet changed. The two loops further down rely on these once the merge is done.
  std::set<std::string> lues, entieres, quantiteChangee;
  for (auto& l : importees) {
    lues.insert(l.id);
    const auto it = parId.find(l.id);
    // An unknown id leaves the line as read, and it takes no part in the steps below.
    if (it == parId.end()) continue;
    bool entiere = false;
    if (auto fusion = ligneFusionnee(l, *it->second, parametres.taux_horaire_moyen, entiere)) {
      l = std::move(*fusion);
      // Lots and sub-parts also come back with `entiere` true, so the price line test keeps them
      // out: a child missing from the sheet is not restored under them and counts as deleted.
      if (entiere && quotes::estLignePrix(l)) entieres.insert(l.id);
      if (!proche(l.quantite, it->second->quantite)) quantiteChangee.insert(l.id);
    }
  }
  // The phases of a price line never show in the sheet: they stay under the line that kept its costing,
  // and follow its quantity when the sheet changed it.
  for (const auto& l : actuelles)
    if (!lues.contains(l.id) && l.ligne_parent_id && entieres.contains(*l.ligne_parent_id)) {
      importees.push_back(l);
      // Lets the children of a restored line follow it in turn, provided they come after it in
      // `actuelles`.
      entieres.insert(l.id);
    }
  // Runs once the phases are back in the list, since that list is what suivrePhases is given to
  // work on.
  for (std::size_t i = 0; i < importees.size(); ++i)
    if (quantiteChangee.contains(importees[i].id)) quotes::suivrePhases(importees, importees[i]);
  return importees;
}

}  // namespace merovak::documents
