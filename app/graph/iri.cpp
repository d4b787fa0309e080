/*
 * Builds the IRIs of graph resources from record ids, and takes such IRIs apart to recover the
 * ids. Apart from one raw variant, builders percent-encode ids before joining them with "/", so a
 * slash inside an id cannot pass for a separator; parsers therefore split first and decode last.
 * Zones, work bundles and drawings nest under their quote's IRI, while quote lines have a root of
 * their own that carries both the quote id and the line id. An id parser answers nothing when the
 * layout does not match.
 */
#include "app/graph/iri.hpp"

#include <algorithm>
#include <cctype>
#include <vector>

#include "app/graph/vocabulaire.hpp"

namespace merovak::graph {

namespace {

std::string base(std::string_view chemin) { return std::string(kBase) + std::string(chemin); }

// `substr` stops at the end of the text, so a text shorter than the prefix simply compares
// unequal.
bool commencePar(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
bool finitPar(std::string_view s, std::string_view f) {
  return s.size() >= f.size() && s.substr(s.size() - f.size()) == f;
}

// The rest after base + prefix, when the IRI starts so.
std::optional<std::string_view> reste(std::string_view iri, std::string_view prefixe) {
  if (!commencePar(iri, kBase)) return std::nullopt;
  iri.remove_prefix(kBase.size());
  if (!commencePar(iri, prefixe)) return std::nullopt;
  return iri.substr(prefixe.size());
}

// The whole rest is decoded as the id, without looking for further separators; an empty rest gives
// nothing.
std::optional<std::string> identifiantSimple(std::string_view iri, std::string_view prefixe) {
  auto r = reste(iri, prefixe);
  if (!r || r->empty()) return std::nullopt;
  return decoderComposant(*r);
}

// Splits at "/"; every part must be non-empty.
std::optional<std::vector<std::string_view>> segments(std::string_view s) {
  // "q1/zone/z1" gives three parts; "", "q1/" and "q1//z1" are refused because one part is empty.
  std::vector<std::string_view> res;
  while (true) {
    auto p = s.find('/');
    auto seg = s.substr(0, p);
    if (seg.empty()) return std::nullopt;
    res.push_back(seg);
    if (p == std::string_view::npos) return res;
    s.remove_prefix(p + 1);
  }
}

// B/quote/{q}/{mot}/{x}...: the decoded segments when the layout matches the expected words.
std::optional<std::vector<std::string_view>> motifDevis(std::string_view iri, std::size_t n) {
  // The parts are returned still encoded: callers test the fixed words by position, then decode
  // only the ids.
  auto r = reste(iri, "/quote/");
  if (!r) return std::nullopt;
  auto s = segments(*r);
  if (!s || s->size() != n) return std::nullopt;
  return s;
}

// At most 17 digits, so that `std::stoll` on an accepted text cannot overflow 64 bits.
bool chiffres(std::string_view s) {
  return !s.empty() && s.size() < 18 &&
         std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string encoderComposant(std::string_view texte) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string res;
  res.reserve(texte.size());
  // Bytes are taken as unsigned: `isalnum` requires it, and the shift below must give an index
  // from 0 to 15. "a/b" becomes "a%2Fb", and each byte of a UTF-8 character gets its own escape.
  for (unsigned char c : texte) {
    if (std::isalnum(c) ||
        std::string_view("-_.!~*'()").find(static_cast<char>(c)) != std::string_view::npos) {
      res += static_cast<char>(c);
    } else {
      res += '%';
      res += kHex[c >> 4];
      res += kHex[c & 15];
    }
  }
  return res;
}

// Undoes `encoderComposant`, which writes "%" itself as "%25". Lower-case hex digits are accepted
// too.
std::string decoderComposant(std::string_view texte) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string res;
  res.reserve(texte.size());
  for (std::size_t i = 0; i < texte.size(); ++i) {
    // A "%" without two hex digits after it is kept as it is, so "50%" stays "50%". "%2F" gives 2
    // * 16 + 15 = 47, the slash.
    if (texte[i] == '%' && i + 2 < texte.size() && hex(texte[i + 1]) >= 0 && hex(texte[i + 2]) >= 0) {
      res += static_cast<char>(hex(texte[i + 1]) * 16 + hex(texte[i + 2]));
      i += 2;
    } else {
      res += texte[i];
    }
  }
  return res;
}

std::string iriParametres() { return base("/company/settings"); }
std::string iriMateriau(std::string_view id) { return base("/material/") + encoderComposant(id); }
std::string iriEngin(std::string_view id) { return base("/equipment-catalog/") + encoderComposant(id); }
std::string iriMaterielReutilisable(std::string_view id) {
  return base("/reusable-tool/") + encoderComposant(id);
}
std::string iriFacture(std::string_view id) { return base("/invoice/") + encoderComposant(id); }
std::string iriOrganisation(std::string_view id) { return base("/organization/") + encoderComposant(id); }
std::string iriOuvrage(std::string_view id) { return base("/work-package/") + encoderComposant(id); }
std::string iriDevis(std::string_view id) { return base("/quote/") + encoderComposant(id); }
std::string iriClientSnapshot(std::string_view d) { return iriDevis(d) + "/client-snapshot"; }
std::string iriZone(std::string_view d, std::string_view z) {
  return iriDevis(d) + "/zone/" + encoderComposant(z);
}
std::string iriLotTravaux(std::string_view d, std::string_view l) {
  return iriDevis(d) + "/work-bundle/" + encoderComposant(l);
}
std::string iriPlan(std::string_view d, std::string_view p) {
  return iriDevis(d) + "/drawing/" + encoderComposant(p);
}
// The index is written in decimal and must not be negative: `chiffres` refuses a sign, so
// `idsPagePlan` could not read the IRI back.
std::string iriPagePlan(std::string_view d, std::string_view p, std::int64_t index) {
  return iriPlan(d, p) + "/page/" + std::to_string(index);
}
std::string iriMesure(std::string_view d, std::string_view p, std::int64_t index, std::string_view m) {
  return iriPagePlan(d, p, index) + "/measurement/" + encoderComposant(m);
}
// The final "/" keeps quote "q1" from also matching the lines of "q10".
std::string prefixeLignesDevis(std::string_view d) { return base("/quote-line/") + encoderComposant(d) + "/"; }
std::string iriLigne(std::string_view d, std::string_view l) {
  return base("/quote-line/") + encoderComposant(d) + "/" + encoderComposant(l);
}
std::string iriSnapshotOuvrage(std::string_view d, std::string_view l) {
  return iriLigne(d, l) + "/snapshot-ouvrage";
}
std::string iriNoeudCout(std::string_view d, std::string_view l, std::string_view kind) {
  return iriLigne(d, l) + "/cost/" + std::string(kind);
}
// Same layout as `iriNoeudCout` with the ids left raw; both give the same IRI when the ids hold
// only characters the encoder keeps.
std::string iriNoeudCoutNonEncode(std::string_view d, std::string_view l, std::string_view kind) {
  return base("/quote-line/") + std::string(d) + "/" + std::string(l) + "/cost/" + std::string(kind);
}

ContexteComposants contexteOuvrage(std::string_view id) {
  auto w = iriOuvrage(id);
  return {w, btp::hasWorkPackageBesoin, w + "/need/", w + "/labor/", w + "/equipment/"};
}
// The snapshot is its own subject, but its components hang from the line's IRI, under "snapshot-"
// words that keep them apart from the components of the line's own recipe.
ContexteComposants contexteSnapshotOuvrage(std::string_view d, std::string_view l) {
  auto li = iriLigne(d, l);
  return {li + "/snapshot-ouvrage", btp::hasWorkPackageBesoin, li + "/snapshot-need/",
          li + "/snapshot-labor/", li + "/snapshot-equipment/"};
}
// Here the line itself is the subject, and its needs are linked by `hasBesoin` rather than
// `hasWorkPackageBesoin`.
ContexteComposants contexteRecetteLigne(std::string_view d, std::string_view l) {
  auto li = iriLigne(d, l);
  return {li, btp::hasBesoin, li + "/need/", li + "/labor/", li + "/equipment/"};
}

bool estIriParametres(std::string_view iri) { return iri == iriParametres(); }
std::optional<std::string> idMateriau(std::string_view iri) { return identifiantSimple(iri, "/material/"); }
std::optional<std::string> idEngin(std::string_view iri) {
  return identifiantSimple(iri, "/equipment-catalog/");
}
std::optional<std::string> idMaterielReutilisable(std::string_view iri) {
  return identifiantSimple(iri, "/reusable-tool/");
}
std::optional<std::string> idFacture(std::string_view iri) { return identifiantSimple(iri, "/invoice/"); }
std::optional<std::string> idOrganisation(std::string_view iri) {
  return identifiantSimple(iri, "/organization/");
}

std::optional<std::string> idDevis(std::string_view iri) {
  auto r = reste(iri, "/quote/");
  // A further "/" means a resource below the quote, not the quote itself.
  if (!r || r->empty() || r->find('/') != std::string_view::npos) return std::nullopt;
  return decoderComposant(*r);
}

std::optional<std::string> idDevisDuClientSnapshot(std::string_view iri) {
  auto r = reste(iri, "/quote/");
  constexpr std::string_view kFin = "/client-snapshot";
  // The size test refuses an empty quote id.
  if (!r || !finitPar(*r, kFin) || r->size() == kFin.size()) return std::nullopt;
  return decoderComposant(r->substr(0, r->size() - kFin.size()));
}

namespace {
// Matches quote id, word, id: "q1/zone/z1" with "zone" gives q1 and z1. Anything deeper has more
// than three parts and is refused.
std::optional<IdsDevis2> motifDevis2(std::string_view iri, std::string_view mot) {
  auto s = motifDevis(iri, 3);
  if (!s || (*s)[1] != mot) return std::nullopt;
  return IdsDevis2{decoderComposant((*s)[0]), decoderComposant((*s)[2])};
}
}  // namespace

std::optional<IdsDevis2> idsZone(std::string_view iri) { return motifDevis2(iri, "zone"); }
std::optional<IdsDevis2> idsLotTravaux(std::string_view iri) { return motifDevis2(iri, "work-bundle"); }
std::optional<IdsDevis2> idsPlan(std::string_view iri) { return motifDevis2(iri, "drawing"); }

std::optional<IdsPage> idsPagePlan(std::string_view iri) {
  // Five parts, as in "q1/drawing/p1/page/0"; a measurement on that page has seven, so neither
  // parser accepts the other's IRIs.
  auto s = motifDevis(iri, 5);
  if (!s || (*s)[1] != "drawing" || (*s)[3] != "page" || !chiffres((*s)[4])) return std::nullopt;
  return IdsPage{decoderComposant((*s)[0]), decoderComposant((*s)[2]), std::stoll(std::string((*s)[4]))};
}

std::optional<IdsMesure> idsMesure(std::string_view iri) {
  auto s = motifDevis(iri, 7);
  if (!s || (*s)[1] != "drawing" || (*s)[3] != "page" || !chiffres((*s)[4]) || (*s)[5] != "measurement")
    return std::nullopt;
  return IdsMesure{decoderComposant((*s)[0]), decoderComposant((*s)[2]), std::stoll(std::string((*s)[4])),
                   decoderComposant((*s)[6])};
}

bool estRessourceDuPlan(std::string_view iri, std::string_view iriDuPlan) {
  // The character after the drawing's IRI must be "/", otherwise drawing "p1" would claim the
  // resources of "p10". The size test comes before that character is read.
  return iri == iriDuPlan ||
         (commencePar(iri, iriDuPlan) && iri.size() > iriDuPlan.size() && iri[iriDuPlan.size()] == '/');
}

std::optional<IdsDevis2> idsLigne(std::string_view iri) {
  auto r = reste(iri, "/quote-line/");
  if (!r) return std::nullopt;
  // "/cost/" too, so that a cost node belongs to its line like every other sub-resource.
  static constexpr std::string_view kMarques[] = {
      "/need/",          "/labor/",          "/equipment/",          "/snapshot-ouvrage",
      "/snapshot-need/", "/snapshot-labor/", "/snapshot-equipment/", "/cost/"};
  std::size_t fin = r->size();
  // The earliest mark ends the line's part: "d1/l1/need/n1" is cut to "d1/l1". A mark that is
  // absent gives `npos`, the largest value, so it never wins the minimum.
  for (auto m : kMarques) fin = std::min(fin, r->find(m));
  auto tete = r->substr(0, fin);
  auto sep = tete.find('/');
  // Both ids must be present: no separator, a leading one or a trailing one gives nothing.
  if (sep == std::string_view::npos || sep == 0 || sep + 1 == tete.size()) return std::nullopt;
  return IdsDevis2{decoderComposant(tete.substr(0, sep)), decoderComposant(tete.substr(sep + 1))};
}

std::optional<IdsDevis2> idsSnapshotOuvrage(std::string_view iri) {
  auto r = reste(iri, "/quote-line/");
  constexpr std::string_view kFin = "/snapshot-ouvrage";
  // Accepts only the snapshot itself, where `idsLigne` also takes the line and its other
  // sub-resources.
  if (!r || !finitPar(*r, kFin)) return std::nullopt;
  auto tete = r->substr(0, r->size() - kFin.size());
  auto sep = tete.find('/');
  if (sep == std::string_view::npos || sep == 0 || sep + 1 == tete.size()) return std::nullopt;
  return IdsDevis2{decoderComposant(tete.substr(0, sep)), decoderComposant(tete.substr(sep + 1))};
}

std::optional<IdOuvrage> idOuvrage(std::string_view iri) {
  auto r = reste(iri, "/work-package/");
  if (!r) return std::nullopt;
  auto sep = r->find('/');
  auto id = r->substr(0, sep);
  if (id.empty()) return std::nullopt;
  // The flag is true for the work package itself and false for anything below it: "w1/need/n1"
  // gives w1 and false.
  return IdOuvrage{decoderComposant(id), sep == std::string_view::npos};
}

}  // namespace merovak::graph
