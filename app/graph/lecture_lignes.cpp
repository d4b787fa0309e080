#include "app/graph/lecture_lignes.hpp"

#include <algorithm>
#include <future>
#include <optional>
#include <thread>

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

namespace {

// The statements of `texte` written from `sortie` on, one slot a line at most; answers how many.
std::size_t lireDans(std::string_view texte, Quad* sortie) {
  std::size_t n = 0;
  while (!texte.empty()) {
    auto fin = texte.find('\n');
    auto l = rogner(texte.substr(0, fin));
    texte = fin == std::string_view::npos ? std::string_view{} : texte.substr(fin + 1);
    if (l.empty() || l.front() == '#' || l.starts_with("@prefix") || !l.ends_with(" .")) continue;
    if (auto q = ligne(rogner(l.substr(0, l.size() - 2)))) sortie[n++] = std::move(*q);
  }
  return n;
}

std::size_t lignes(std::string_view texte) { return static_cast<std::size_t>(std::count(texte.begin(), texte.end(), '\n')) + 1; }

// Below this, a second thread costs more than it saves.
constexpr std::size_t kSeuilDeuxMoities = 8 << 20;

}  // namespace

std::vector<Quad> lireLignesQuads(std::string_view texte) {
  // A long text is read in two halves at once (a restore's parse is most of its wait when the store
  // is empty), each into its own slots of the result; the gap between them is closed after.
  const auto milieu = texte.size() >= kSeuilDeuxMoities ? texte.find('\n', texte.size() / 2) : std::string_view::npos;
  if (milieu == std::string_view::npos || std::thread::hardware_concurrency() < 2) {
    std::vector<Quad> res(lignes(texte));
    res.resize(lireDans(texte, res.data()));
    return res;
  }
  const auto debut = texte.substr(0, milieu + 1), suite = texte.substr(milieu + 1);
  const auto place = lignes(debut);
  std::vector<Quad> res(place + lignes(suite));
  auto seconde = std::async(std::launch::async, [&] { return lireDans(suite, res.data() + place); });
  const auto n = lireDans(debut, res.data());
  const auto m = seconde.get();
  std::move(res.begin() + static_cast<std::ptrdiff_t>(place), res.begin() + static_cast<std::ptrdiff_t>(place + m),
            res.begin() + static_cast<std::ptrdiff_t>(n));
  res.resize(n + m);
  return res;
}

}  // namespace merovak::graph
