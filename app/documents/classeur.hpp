#pragma once
// The quote as a DPGF workbook (itemised price schedule with live formulas) and back.
//
// Export: sheet "DPGF" (group headings on row 1, column headings on row 2, one row per line from
// row 3, in tree order) and sheet "Parametres" (hourly rate, the four markup percentages, site name,
// number). A line without children gets formulas, each stored with the application's figure as its
// cached result, so that a spreadsheet that recalculates shows the same selling prices.
//
// Import: the DPGF sheet (else the first sheet) read back into lines. Identifiers, tree, quantities,
// units, categories and the per-unit amounts (hours, sub-contracting, equipment, materials) are read;
// direct costs, K and prices are not, the editor prices the lines again.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/records.hpp"
#include "app/documents/entetes.hpp"

namespace merovak::documents {

inline constexpr const char* kTypeXlsx = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

// `lignes` are the quote's lines as priced (`rechiffrerLignes`); `parametres` fill the Parametres
// sheet, the one the formulas read. Answers the workbook's bytes. Raises `Erreur` when it cannot be
// written.
std::string exporterClasseurXlsx(const Devis& devis, const std::vector<LigneDevis>& lignes,
                                 const Parametres& parametres);

struct ImportClasseur {
  std::vector<LigneDevis> lignes;
  std::vector<RejetImport> rejets;
};

// Raises the size message above 8 MiB, on an empty file and the reader's errors; bad rows become
// rejects (a text past its length cap, a quantity written but not a finite number). Every line takes
// `tva`; labour per unit is hours × the settings' hourly rate.
ImportClasseur importerClasseurDepuisFichier(std::string_view octets, const Parametres& parametres, double tva);

// The imported lines matched by id to the quote's current ones (`actuelles`, priced as for the export,
// under the same `parametres`): a row of the same kind keeps its line — work package, recipe, materials,
// VAT, markups, notes — taking the sheet's place in the tree, number, designation, unit, category and,
// when it changed, quantity (then typed, no longer the plan's). A row whose per-unit amounts differ from
// what the export wrote becomes their direct entry, as a new row does. Phases, which the sheet never
// shows, stay under a price line that kept its costing. Rows with unknown ids stand as read.
std::vector<LigneDevis> garderLignesConnues(std::vector<LigneDevis> importees, const std::vector<LigneDevis>& actuelles,
                                            const Parametres& parametres);

}  // namespace merovak::documents
