/*
 * Builds small zip files in memory, byte by byte, with zlib doing the compression. Text passes
 * through deflate into an entry record holding its name, compressed bytes, checksum and declared
 * size, and a list of such records is then laid out as local headers, data, central directory and
 * end record. Both workbook builders end in that same layout step; one fills its records from real
 * contents, the other makes a sheet record by hand so that its declared size can differ from what
 * it inflates to.
 */
#pragma once
// Zip archives built byte by byte for the reader's tests: ordinary workbooks, and bombs whose entry
// inflates far beyond what its directory declares.
#include <zlib.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace merovak::test {

// Raw deflate (no zlib header), as zip entries hold it.
inline std::string deflaterBrut(std::string_view donnees, int vidage = Z_FINISH) {
  // Zeroing the struct leaves the allocator pointers null, which makes zlib use its default ones.
  z_stream z{};
  // Negative window bits select raw deflate: no zlib header or trailing checksum, as the zip
  // format expects.
  deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
  // The single deflate call below has no loop to supply more output, so the whole result must fit
  // here; the extra 64 bytes leave room for a flush marker when `vidage` is not Z_FINISH.
  std::string sortie(deflateBound(&z, donnees.size()) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(donnees.data()));
  z.avail_in = static_cast<uInt>(donnees.size());
  z.next_out = reinterpret_cast<Bytef*>(sortie.data());
  z.avail_out = static_cast<uInt>(sortie.size());
  deflate(&z, vidage);
  sortie.resize(z.total_out);
  deflateEnd(&z);
  return sortie;
}

// `crc` and `tailleDeclaree` go into both headers unchecked, so an entry can declare a size
// unrelated to `compresse`; the compressed size is taken from the string itself.
struct EntreeZip {
  std::string nom;
  std::string compresse;
  std::uint32_t crc = 0;
  std::uint32_t tailleDeclaree = 0;
};

// Checksum and declared size come from the uncompressed `contenu`, so this entry's headers agree
// with its data.
inline EntreeZip entreeZip(std::string nom, std::string_view contenu) {
  return {std::move(nom), deflaterBrut(contenu),
          static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(contenu.data()), static_cast<uInt>(contenu.size()))),
          static_cast<std::uint32_t>(contenu.size())};
}

// Local records and the central directory grow in parallel, one entry at a time, and are joined at
// the end. Counts and name lengths are cut to 16 bits, sizes and offsets to 32; there is no Zip64
// form.
inline std::string archiveZip(const std::vector<EntreeZip>& entrees) {
  std::string zip, central;
  // Little-endian, low byte first: 0x04034b50 comes out as 50 4B 03 04.
  auto u16 = [](std::string& s, std::uint32_t v) { s += static_cast<char>(v & 0xFF), s += static_cast<char>((v >> 8) & 0xFF); };
  auto u32 = [&](std::string& s, std::uint32_t v) { u16(s, v & 0xFFFF), u16(s, v >> 16); };
  for (const auto& e : entrees) {
    // Taken before the local header is written, since the directory must point at its signature.
    // After a first entry with a 5-byte name and 10 compressed bytes, the second starts at 30 + 5
    // + 10 = 45.
    const auto decalage = static_cast<std::uint32_t>(zip.size());
    // These 26 bytes are common to the local and central headers, so the two copies cannot
    // disagree. Method 8 is deflate, and date 0x21 is 1 January 1980.
    auto entete = [&](std::string& s) {
      u16(s, 20), u16(s, 0), u16(s, 8), u16(s, 0), u16(s, 0x21);
      u32(s, e.crc), u32(s, static_cast<std::uint32_t>(e.compresse.size())), u32(s, e.tailleDeclaree);
      u16(s, static_cast<std::uint32_t>(e.nom.size())), u16(s, 0);
    };
    u32(zip, 0x04034b50);
    entete(zip);
    zip += e.nom;
    zip += e.compresse;
    u32(central, 0x02014b50);
    u16(central, 20);
    entete(central);
    u16(central, 0), u16(central, 0), u16(central, 0), u32(central, 0), u32(central, decalage);
    central += e.nom;
  }
  // Must be read before `central` is appended, as the end record needs the directory's starting
  // offset.
  const auto debutCentral = static_cast<std::uint32_t>(zip.size());
  zip += central;
  u32(zip, 0x06054b50), u16(zip, 0), u16(zip, 0);
  u16(zip, static_cast<std::uint32_t>(entrees.size())), u16(zip, static_cast<std::uint32_t>(entrees.size()));
  u32(zip, static_cast<std::uint32_t>(central.size())), u32(zip, debutCentral), u16(zip, 0);
  return zip;
}

// The parts every workbook needs around its sheets (named "sheet1.xml"…, in this order).
inline std::string classeurZip(const std::vector<std::pair<std::string, std::string>>& feuilles,
                               const std::string& chainesPartagees = "", const std::string& styles = "") {
  // Sheet i gets number i + 1 in its part name, `sheetId` and `rId`, which is how the workbook
  // entry reaches its file. Names and row markup are inserted verbatim, so callers must pass them
  // already escaped.
  std::string sheets, rels;
  std::vector<EntreeZip> entrees;
  for (std::size_t i = 0; i < feuilles.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    sheets += "<sheet name=\"" + feuilles[i].first + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
    rels += "<Relationship Id=\"rId" + n +
            "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet" +
            n + ".xml\"/>";
    entrees.push_back(entreeZip("xl/worksheets/sheet" + n + ".xml",
                                "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                "<sheetData>" + feuilles[i].second + "</sheetData></worksheet>"));
  }
  const std::string ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
  entrees.push_back(entreeZip("_rels/.rels",
                              "<Relationships><Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                              "relationships/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"));
  entrees.push_back(entreeZip("xl/workbook.xml", "<workbook " + ns + "><sheets>" + sheets + "</sheets></workbook>"));
  // An empty argument leaves out both the part and its relationship, so no link points to an
  // absent entry.
  if (!chainesPartagees.empty()) {
    entrees.push_back(entreeZip("xl/sharedStrings.xml", "<sst " + ns + ">" + chainesPartagees + "</sst>"));
    rels += "<Relationship Id=\"rS\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
            "Target=\"sharedStrings.xml\"/>";
  }
  if (!styles.empty()) {
    entrees.push_back(entreeZip("xl/styles.xml", "<styleSheet " + ns + ">" + styles + "</styleSheet>"));
    rels += "<Relationship Id=\"rT\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
            "Target=\"styles.xml\"/>";
  }
  // Written after the optional parts because they add to `rels`; their ids rS and rT cannot clash
  // with the numbered rId ones.
  entrees.push_back(entreeZip("xl/_rels/workbook.xml.rels", "<Relationships>" + rels + "</Relationships>"));
  return archiveZip(entrees);
}

// A workbook whose only sheet inflates to `taille` bytes of blanks while its directory declares
// `tailleDeclaree`; built from one compressed MiB repeated, so it costs a few MiB to make.
inline std::string bombeZip(std::size_t taille, std::uint32_t tailleDeclaree) {
  const std::string mio(1u << 20, ' ');
  // A full flush ends on a byte boundary without marking a final block, so copies can be joined
  // into one valid stream.
  const std::string bloc = deflaterBrut(mio, Z_FULL_FLUSH);
  // The checksum stays 0 rather than being computed from the blanks.
  EntreeZip feuille{"xl/worksheets/sheet1.xml", {}, 0, tailleDeclaree};
  // Whole MiB only: a `taille` of 2.5 MiB gives two blocks, and anything under 1 MiB gives none.
  for (std::size_t n = 0; n < taille >> 20; ++n) feuille.compresse += bloc;
  // Compressing nothing with Z_FINISH yields just a final block, which ends the stream.
  feuille.compresse += deflaterBrut("");
  std::vector<EntreeZip> entrees{feuille};
  const std::string ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
  entrees.push_back(entreeZip("_rels/.rels",
                              "<Relationships><Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                              "relationships/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"));
  entrees.push_back(entreeZip("xl/workbook.xml", "<workbook " + ns + "><sheets><sheet name=\"Bombe\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"));
  entrees.push_back(entreeZip("xl/_rels/workbook.xml.rels",
                              "<Relationships><Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                              "relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>"));
  return archiveZip(entrees);
}

}  // namespace merovak::test
