/*
 * Appends an incremental update to a finished PDF so that it carries an XML invoice and the
 * PDF/A-3 declarations, with the original bytes kept as the start of the result. The old trailer
 * and catalog are parsed first, since they give the first free object number, the entries to carry
 * over and the offset of the previous cross-reference table. The new objects are built as strings,
 * then written in sequence while their byte offsets are noted for the closing table. One set of
 * dates, title and author feeds both the Info dictionary and the XMP packet, which must agree.
 */
#include "app/invoices/pdfa.hpp"

#include <cmath>
#include <cstdint>
#include <ctime>
#include <functional>
#include <regex>
#include <vector>

#include "app/core/erreurs.hpp"

namespace merovak::invoices {

namespace {

[[noreturn]] void illisible() { throw Erreur("PDF de la facture illisible : pièce jointe Factur-X impossible."); }

// ---- ICC ------------------------------------------------------------------------------------------

void u32(std::string& s, std::uint32_t v) {
  // Most significant byte first, as ICC stores its numbers: 0x02100000 becomes the bytes 02 10 00
  // 00.
  for (int i = 3; i >= 0; --i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void u16(std::string& s, std::uint16_t v) {
  s += static_cast<char>(v >> 8);
  s += static_cast<char>(v & 0xFF);
}
// Signed fixed point with 16 fractional bits: 0.9642 × 65536 rounds to 63190, stored as 00 00 F6
// D6. Going through int32 first keeps the two's complement bits of a negative value.
void s15f16(std::string& s, double v) { u32(s, static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(v * 65536)))); }
void aligner(std::string& s) {
  while (s.size() % 4) s += '\0';
}
// Yields 20 bytes: the type signature, four reserved zero bytes and three fixed-point numbers.
std::string xyz(double x, double y, double z) {
  std::string t = "XYZ ";
  u32(t, 0);
  s15f16(t, x);
  s15f16(t, y);
  s15f16(t, z);
  return t;
}

// ---- Dates and strings ----------------------------------------------------------------------------

struct Dates {
  std::string pdf, xmp;
};
Dates dates(Horodatage t) {
  // The timestamp is in milliseconds, time_t in seconds.
  const std::time_t s = static_cast<std::time_t>(t / 1000);
  std::tm tm{};
  localtime_r(&s, &tm);
  // The sign is split off before the division, so a zone at -12600 s gives -210 min, then '-', 03
  // and 30: -03'30' in the PDF form and -03:30 in the XMP form.
  const long decalage = tm.tm_gmtoff / 60;
  const char signe = decalage < 0 ? '-' : '+';
  const long h = std::labs(decalage) / 60, m = std::labs(decalage) % 60;
  char pdf[64], xmp[64];
  std::snprintf(pdf, sizeof pdf, "D:%04d%02d%02d%02d%02d%02d%c%02ld'%02ld'", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, signe, h, m);
  std::snprintf(xmp, sizeof xmp, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, signe, h, m);
  return {pdf, xmp};
}

// A PDF text string as UTF-16BE hex, so that any character survives.
std::string chaineHex(const std::string& utf8) {
  std::string hex = "<FEFF";
  auto ajouter = [&](std::uint32_t u) {
    char t[8];
    std::snprintf(t, sizeof t, "%04X", u);
    hex += t;
  };
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    std::uint32_t cp = c;
    int n = 0;
    // The lead byte tells how many continuation bytes follow and which of its own low bits belong
    // to the code point; a byte below 0xC0 is taken as it is.
    if (c >= 0xF0) cp = c & 0x07, n = 3;
    else if (c >= 0xE0) cp = c & 0x0F, n = 2;
    else if (c >= 0xC0) cp = c & 0x1F, n = 1;
    ++i;
    // Each continuation byte adds six bits. The bound on i stops a sequence cut off at the end of
    // the string from reading past it.
    for (int k = 0; k < n && i < utf8.size(); ++k, ++i) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
    // Beyond the 16-bit range a surrogate pair is needed: U+1F600 less 0x10000 is 0xF600, whose
    // high ten bits 0x3D give D83D and low ten bits 0x200 give DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      ajouter(0xD800 + (cp >> 10));
      ajouter(0xDC00 + (cp & 0x3FF));
    } else {
      ajouter(cp);
    }
  }
  return hex + ">";
}

// Quotes stay as they are, so the result suits element content but not an attribute value.
std::string xmlTexte(const std::string& t) {
  std::string r;
  for (char c : t) {
    if (c == '&') r += "&amp;";
    else if (c == '<') r += "&lt;";
    else if (c == '>') r += "&gt;";
    else r += c;
  }
  return r;
}

// PDF/A accepts properties outside its predefined schemas only when the packet describes them, so
// the four names passed to `propriete` must match the four fx: elements written at the end. Adding
// an fx: element means adding its description too.
std::string xmp(const MetaPdfA& m, const Dates& d) {
  auto propriete = [](const char* nom, const char* description) {
    return std::string("<rdf:li rdf:parseType=\"Resource\"><pdfaProperty:name>") + nom +
           "</pdfaProperty:name><pdfaProperty:valueType>Text</pdfaProperty:valueType>"
           "<pdfaProperty:category>external</pdfaProperty:category><pdfaProperty:description>" +
           description + "</pdfaProperty:description></rdf:li>\n";
  };
  return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
         "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
         "<rdf:Description rdf:about=\"\" xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\">"
         "<pdfaid:part>3</pdfaid:part><pdfaid:conformance>B</pdfaid:conformance></rdf:Description>\n"
         "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
         "<dc:format>application/pdf</dc:format>"
         "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">" +
         xmlTexte(m.titre) + "</rdf:li></rdf:Alt></dc:title><dc:creator><rdf:Seq><rdf:li>" + xmlTexte(m.auteur) +
         "</rdf:li></rdf:Seq></dc:creator></rdf:Description>\n"
         "<rdf:Description rdf:about=\"\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\"><pdf:Producer>Merovak</pdf:Producer>"
         "</rdf:Description>\n"
         "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"><xmp:CreatorTool>Merovak</xmp:CreatorTool>"
         "<xmp:CreateDate>" + d.xmp + "</xmp:CreateDate><xmp:ModifyDate>" + d.xmp + "</xmp:ModifyDate></rdf:Description>\n"
         "<rdf:Description rdf:about=\"\" xmlns:pdfaExtension=\"http://www.aiim.org/pdfa/ns/extension/\" "
         "xmlns:pdfaSchema=\"http://www.aiim.org/pdfa/ns/schema#\" xmlns:pdfaProperty=\"http://www.aiim.org/pdfa/ns/property#\">\n"
         "<pdfaExtension:schemas><rdf:Bag><rdf:li rdf:parseType=\"Resource\">"
         "<pdfaSchema:schema>Factur-X PDFA Extension Schema</pdfaSchema:schema>"
         "<pdfaSchema:namespaceURI>urn:factur-x:pdfa:CrossIndustryDocument:invoice:1p0#</pdfaSchema:namespaceURI>"
         "<pdfaSchema:prefix>fx</pdfaSchema:prefix><pdfaSchema:property><rdf:Seq>\n" +
         propriete("DocumentFileName", "The name of the embedded XML document") +
         propriete("DocumentType", "The type of the hybrid document in capital letters, e.g. INVOICE or ORDER") +
         propriete("Version", "The actual version of the standard applying to the embedded XML document") +
         propriete("ConformanceLevel", "The conformance level of the embedded XML document") +
         "</rdf:Seq></pdfaSchema:property></rdf:li></rdf:Bag></pdfaExtension:schemas></rdf:Description>\n"
         "<rdf:Description rdf:about=\"\" xmlns:fx=\"urn:factur-x:pdfa:CrossIndustryDocument:invoice:1p0#\">"
         "<fx:DocumentType>INVOICE</fx:DocumentType><fx:DocumentFileName>" + xmlTexte(m.nomFichierXml) +
         "</fx:DocumentFileName><fx:Version>1.0</fx:Version><fx:ConformanceLevel>" + xmlTexte(m.niveau) +
         "</fx:ConformanceLevel></rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>";
}

// What the update needs from the original file.
struct Origine {
  // Offset of the table that the new trailer chains to through /Prev.
  std::size_t prev = 0;
  // The trailer's /Size, one above the highest object number, hence the first number free for new
  // objects.
  long taille = 0;
  // Object number of the catalog, reused when it is rewritten.
  long racine = 0;
  std::string catalogue;  // the catalog dictionary's entries, without the outer << >>
};

// Searches run backwards from the end, so in a file that already has updates the latest trailer
// and the latest catalog definition win. A file without the `trailer` keyword, as with pure
// cross-reference streams, is refused.
Origine lireOrigine(const std::string& pdf) {
  if (!pdf.starts_with("%PDF-")) illisible();
  Origine o;
  const auto sx = pdf.rfind("startxref");
  const auto tr = pdf.rfind("trailer");
  if (sx == std::string::npos || tr == std::string::npos || tr > sx) illisible();
  // Skips the nine letters of "startxref"; stoul then passes over the line break and stops after
  // the digits.
  o.prev = std::stoul(pdf.substr(sx + 9, 24));
  const std::string trailer = pdf.substr(tr, sx - tr);
  std::smatch m;
  if (!std::regex_search(trailer, m, std::regex(R"(/Size\s+(\d+))"))) illisible();
  o.taille = std::stol(m[1]);
  if (!std::regex_search(trailer, m, std::regex(R"(/Root\s+(\d+)\s+0\s+R)"))) illisible();
  o.racine = std::stol(m[1]);
  // The leading line break keeps object 12 from matching inside "112 0 obj".
  const std::string entete = "\n" + std::to_string(o.racine) + " 0 obj";
  const auto debut = pdf.rfind(entete);
  if (debut == std::string::npos) illisible();
  const auto fin = pdf.find("endobj", debut);
  const auto ouvre = pdf.find("<<", debut);
  // Taking the last >> before endobj keeps nested dictionaries inside the extracted entries.
  const auto ferme = fin == std::string::npos ? fin : pdf.rfind(">>", fin);
  if (fin == std::string::npos || ouvre == std::string::npos || ferme == std::string::npos || ferme < ouvre) illisible();
  o.catalogue = pdf.substr(ouvre + 2, ferme - ouvre - 2);
  // The rewritten catalog adds its own /Names and /Metadata, and a dictionary must not hold the
  // same key twice.
  if (o.catalogue.find("/Names") != std::string::npos || o.catalogue.find("/Metadata") != std::string::npos)
    illisible();
  return o;
}

// /Length counts the content alone; the line break before endstream is outside it.
std::string flux(const std::string& dictionnaire, const std::string& contenu) {
  return "<< " + dictionnaire + " /Length " + std::to_string(contenu.size()) + " >>\nstream\n" + contenu +
         "\nendstream";
}

// Two hashes of 16 hex digits make the 16-byte file identifier. It depends on the content and not
// on the clock, but std::hash values may differ between library implementations, so it should not
// be stored as a lasting key.
std::string identifiant(const std::string& a, const std::string& b) {
  char t[40];
  std::snprintf(t, sizeof t, "%016zX%016zX", std::hash<std::string>()(a), std::hash<std::string>()(b + a.substr(0, 64)));
  return t;
}

}  // namespace

// Lays the profile out as a 128-byte header, a tag count, a table of 12-byte entries and the tag
// data. The data is assembled before the header because the header starts with the total size.
std::string profilIccSrgb() {
  struct Etiquette {
    const char* signature;
    std::string donnees;
  };
  std::string desc = "desc";
  u32(desc, 0);
  const std::string nom = "sRGB IEC61966-2.1";
  // The count includes the terminating zero: 17 characters give 18.
  u32(desc, static_cast<std::uint32_t>(nom.size() + 1));
  desc += nom + '\0';
  // The Unicode and Macintosh variants of the description are left empty, yet their fields,
  // including the fixed 67 bytes, must be present in an ICC v2 description.
  u32(desc, 0);
  u32(desc, 0);
  u16(desc, 0);
  desc += '\0';
  desc += std::string(67, '\0');
  std::string cprt = "text";
  u32(cprt, 0);
  cprt += std::string("No copyright, use freely") + '\0';
  std::string courbe = "curv";
  u32(courbe, 0);
  // A count of 1 means that one exponent follows instead of a sampled curve: 0x0233 is 563, and
  // 563 / 256 is about 2.2.
  u32(courbe, 1);
  u16(courbe, 0x0233);  // gamma 2.2 as u8Fixed8
  // The three primaries add up to the white point within rounding (X: 0.4361 + 0.3851 + 0.1431 =
  // 0.9643 against 0.9642), so none of them can be changed alone.
  const std::vector<Etiquette> etiquettes{
      {"desc", desc},
      {"cprt", cprt},
      {"wtpt", xyz(0.9642, 1.0, 0.8249)},
      {"rXYZ", xyz(0.4361, 0.2225, 0.0139)},
      {"gXYZ", xyz(0.3851, 0.7169, 0.0971)},
      {"bXYZ", xyz(0.1431, 0.0606, 0.7141)},
      {"rTRC", courbe},
      {"gTRC", courbe},
      {"bTRC", courbe},
  };
  std::string table, donnees;
  // With nine tags the data starts at 128 + 4 + 108 = 240. The 108 bytes of desc put cprt at 348,
  // and its 33 bytes are padded to 36, so wtpt lands at 384.
  const std::size_t debut = 128 + 4 + 12 * etiquettes.size();
  for (const auto& e : etiquettes) {
    table += e.signature;
    u32(table, static_cast<std::uint32_t>(debut + donnees.size()));
    // The size recorded is the one before padding; only the offsets take the padding into account.
    u32(table, static_cast<std::uint32_t>(e.donnees.size()));
    donnees += e.donnees;
    aligner(donnees);
  }
  std::string entete;
  u32(entete, static_cast<std::uint32_t>(debut + donnees.size()));
  u32(entete, 0);
  u32(entete, 0x02100000);
  entete += "mntrRGB XYZ ";
  // A constant creation date keeps the profile identical from one call to the next.
  for (std::uint16_t v : {2026, 1, 1, 0, 0, 0}) u16(entete, v);
  entete += "acsp";
  entete += std::string(24, '\0');  // platform, flags, manufacturer, model, attributes
  u32(entete, 0);                   // perceptual intent
  s15f16(entete, 0.9642);
  s15f16(entete, 1.0);
  s15f16(entete, 0.8249);
  // 80 bytes are written by now, so 48 zeros complete the header. A field added above shortens
  // this padding by itself, but the fields before it must keep their positions.
  entete += std::string(128 - entete.size(), '\0');
  std::string compte;
  u32(compte, static_cast<std::uint32_t>(etiquettes.size()));
  return entete + compte + table + donnees;
}

// Both input strings are taken as complete files in memory; the XML is embedded byte for byte,
// without being parsed.
std::string joindreFacturX(const std::string& pdf, const std::string& xml, const MetaPdfA& meta) {
  const Origine o = lireOrigine(pdf);
  const Dates d = dates(meta.date);
  std::string res = pdf;
  // Makes the first new object start on its own line.
  if (!res.ends_with("\n")) res += "\n";

  // New objects from `taille` on, then the catalog rewritten under its own number.
  const long n = o.taille;
  // With a /Size of 12 the new objects are 12 to 17, and the new /Size is 12 + 7 - 1 = 18, because
  // the catalog reuses its old number.
  const long metadata = n, fichier = n + 1, descripteur = n + 2, icc = n + 3, intention = n + 4, info = n + 5;
  const std::string nomPdf = "(" + meta.nomFichierXml + ")";
  // The order matters: the first six entries must follow their consecutive numbers, and the
  // catalog must come last, since the table below relies on both. In /text#2Fxml, #2F is the slash
  // escaped inside a PDF name.
  std::vector<std::pair<long, std::string>> objets{
      {metadata, flux("/Type /Metadata /Subtype /XML", xmp(meta, d))},
      {fichier, flux("/Type /EmbeddedFile /Subtype /text#2Fxml /Params << /Size " + std::to_string(xml.size()) +
                         " /ModDate (" + d.pdf + ") >>",
                     xml)},
      {descripteur, "<< /Type /Filespec /F " + nomPdf + " /UF " + nomPdf + " /Desc (Factur-X) /AFRelationship /Data /EF << /F " +
                 std::to_string(fichier) + " 0 R /UF " + std::to_string(fichier) + " 0 R >> >>"},
      {icc, flux("/N 3", profilIccSrgb())},
      {intention, "<< /Type /OutputIntent /S /GTS_PDFA1 /OutputConditionIdentifier (sRGB IEC61966-2.1) "
                  "/Info (sRGB IEC61966-2.1) /DestOutputProfile " + std::to_string(icc) + " 0 R >>"},
      {info, "<< /Title " + chaineHex(meta.titre) + " /Author " + chaineHex(meta.auteur) +
                 " /Producer (Merovak) /Creator (Merovak) /CreationDate (" + d.pdf + ") /ModDate (" + d.pdf + ") >>"},
      {o.racine, "<<" + o.catalogue + " /Metadata " + std::to_string(metadata) + " 0 R /OutputIntents [" +
                     std::to_string(intention) + " 0 R] /AF [" + std::to_string(descripteur) + " 0 R] /Names << /EmbeddedFiles << /Names [" +
                     nomPdf + " " + std::to_string(descripteur) + " 0 R] >> >> >>"},
  };
  std::vector<std::pair<long, std::size_t>> positions;
  for (const auto& [numero, corps] : objets) {
    // The offset is taken before the object is written, so it points at its number.
    positions.emplace_back(numero, res.size());
    res += std::to_string(numero) + " 0 obj\n" + corps + "\nendobj\n";
  }
  const std::size_t xref = res.size();
  auto entree = [](std::size_t position) {
    char t[24];
    // A table entry must be exactly 20 bytes, which the space before the line break completes.
    std::snprintf(t, sizeof t, "%010zu 00000 n \n", position);
    return std::string(t);
  };
  // Two subsections: one entry for the rewritten catalog, then the run of new objects starting at
  // n.
  res += "xref\n" + std::to_string(o.racine) + " 1\n" + entree(positions.back().second);
  res += std::to_string(n) + " " + std::to_string(objets.size() - 1) + "\n";
  for (std::size_t i = 0; i + 1 < positions.size(); ++i) res += entree(positions[i].second);
  const std::string id = identifiant(pdf, xml);
  // /Prev lets a reader find the untouched objects through the old table, while /Root and /Info
  // select the new versions.
  res += "trailer\n<< /Size " + std::to_string(n + static_cast<long>(objets.size()) - 1) + " /Root " +
         std::to_string(o.racine) + " 0 R /Info " + std::to_string(info) + " 0 R /Prev " + std::to_string(o.prev) +
         " /ID [<" + id + "> <" + id + ">] >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return res;
}

}  // namespace merovak::invoices
