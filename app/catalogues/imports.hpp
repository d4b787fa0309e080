#pragma once
// Catalogue imports from the user's own files: materials from a workbook, a CSV or a JSON file, work
// packages from a flat sheet (one row per component, named by its work package). Reading, header
// lookup and number reading are those of the workbook reader (`documents/tableur`, `entetes`); the
// header row is the first row. Pure, except the runner, which writes through the given writer.
#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "app/core/records.hpp"
#include "app/documents/entetes.hpp"
#include "app/documents/tableur.hpp"

namespace merovak::catalogues {

using documents::RejetImport;

// Decided on the sheet's headers: a work-package column with a quantity column makes a flat
// work-package sheet; otherwise a purchase-price column makes a materials sheet; else unknown (also
// for a sheet without rows).
enum class GenreFeuille { ouvrages_aplat, materiaux, inconnu };
GenreFeuille genreFeuille(const documents::LignesTableur& tableau);

struct LectureMateriaux {
  std::vector<Materiau> materiaux;  // `id` is empty when the row gave neither id nor reference
  std::vector<RejetImport> rejets;
};
// A name ending in ".json" is read as JSON (an array, or an object holding one under "materiaux",
// "items" or "materials"); anything else with the workbook reader, every materials sheet in order,
// rejects prefixed "[{sheet}] ". Rows count from 2 under the header; JSON elements from 1.
// Raises on an oversized workbook, unreadable JSON or JSON of the wrong shape.
LectureMateriaux lireMateriaux(std::string_view octets, std::string_view nomFichier);

struct ResultatImport {
  std::size_t importes = 0;
  std::vector<RejetImport> rejets;
};
inline constexpr std::size_t kTailleLotMateriaux = 120;
// Reads, then hands the materials to `ecrire` in consecutive batches of 120 and reports after each the
// whole percentage written. Nothing is written when nothing was read. A batch's failure is raised;
// the batches before it stay written.
ResultatImport importerMateriaux(std::string_view octets, std::string_view nomFichier,
                                 const std::function<void(std::vector<Materiau>)>& ecrire,
                                 const std::function<void(int)>& progression = {});

struct ConversionOuvrages {
  std::vector<Ouvrage> ouvrages;  // not stored: no id
  std::vector<RejetImport> rejets;
};
// Rows sharing a work-package name (exact text) make one work package, in order of first appearance.
ConversionOuvrages convertirOuvragesAplat(const documents::LignesTableur& tableau);

// Every flat work-package sheet of a workbook, rejects prefixed "[{sheet}] ".
ConversionOuvrages lireOuvragesAplat(std::string_view octets);

}  // namespace merovak::catalogues
