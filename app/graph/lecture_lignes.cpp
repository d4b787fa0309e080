#include "app/graph/lecture_lignes.hpp"

#include <algorithm>
#include <optional>

namespace merovak::graph {

namespace {

std::string_view rogner(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// "<…>" at the start of s: the IRI, and s advanced past it and the following blanks.
std::optional<std::string> iri(std::string_view& s) {
  if (s.empty() || s.front() != '<') return std::nullopt;
  auto fin = s.find('>');
  if (fin == std::string_view::npos) return std::nullopt;
  std::string res(s.substr(1, fin - 1));
  if (res.find_first_of(" <\"") != std::string::npos) return std::nullopt;
  s = rogner(s.substr(fin + 1));
  return res;
}

// A quoted literal with its escapes decoded in one left-to-right pass.
std::optional<std::string> litteral(std::string_view& s) {
  if (s.empty() || s.front() != '"') return std::nullopt;
  std::string res;
  for (std::size_t i = 1; i < s.size(); ++i) {
    char c = s[i];
    if (c == '"') {
      s.remove_prefix(i + 1);
      return res;
    }
    if (c == '\\' && i + 1 < s.size()) {
      char e = s[++i];
      if (e == 'n')
        res += '\n';
      else if (e == 'r')
        res += '\r';
      else if (e == '"' || e == '\\')
        res += e;
      else
        return std::nullopt;
    } else {
      res += c;
    }
  }
  return std::nullopt;
}

bool estEtiquette(std::string_view t) {
  if (t.empty()) return false;
  for (char c : t)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || (c >= '0' && c <= '9')))
      return false;
  return true;
}

std::optional<Quad> ligne(std::string_view s) {
  auto sujet = iri(s);
  if (!sujet) return std::nullopt;
  auto predicat = iri(s);
  if (!predicat) return std::nullopt;
  if (!s.empty() && s.front() == '"') {
    auto texte = litteral(s);
    if (!texte) return std::nullopt;
    Quad q{*sujet, *predicat, *texte, TermeObjet::literal, std::nullopt, std::nullopt, ""};
    if (s.starts_with("^^")) {
      s.remove_prefix(2);
      auto type = iri(s);
      if (!type) return std::nullopt;
      q.datatype = *type;
    }
    if (s.starts_with("@")) {
      auto tag = rogner(s.substr(1));
      if (!estEtiquette(tag)) return std::nullopt;
      q.lang = std::string(tag);
      s = {};
    }
    if (!rogner(s).empty()) return std::nullopt;
    return q;
  }
  auto objet = iri(s);
  if (!objet || !s.empty()) return std::nullopt;
  return quadIri(*sujet, *predicat, *objet);
}

}  // namespace

std::vector<Quad> lireLignesQuads(std::string_view texte) {
  std::vector<Quad> res;
  // One statement a line at most: counting the lines is cheaper than growing the vector.
  res.reserve(static_cast<std::size_t>(std::count(texte.begin(), texte.end(), '\n')) + 1);
  while (!texte.empty()) {
    auto fin = texte.find('\n');
    auto l = rogner(texte.substr(0, fin));
    texte = fin == std::string_view::npos ? std::string_view{} : texte.substr(fin + 1);
    if (l.empty() || l.front() == '#' || l.starts_with("@prefix") || !l.ends_with(" .")) continue;
    if (auto q = ligne(rogner(l.substr(0, l.size() - 2)))) res.push_back(std::move(*q));
  }
  return res;
}

}  // namespace merovak::graph
