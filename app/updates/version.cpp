#include "app/updates/version.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace merovak::updates {

namespace {

struct Version {
  std::vector<std::uint64_t> nombres;
  std::string preversion;  // empty for a release
};

bool estChiffre(char c) { return c >= '0' && c <= '9'; }

std::optional<Version> lire(std::string_view texte) {
  if (!texte.empty() && (texte.front() == 'v' || texte.front() == 'V')) texte.remove_prefix(1);
  Version v;
  // Build metadata ("+abc") never orders versions.
  if (auto plus = texte.find('+'); plus != std::string_view::npos) texte = texte.substr(0, plus);
  if (auto tiret = texte.find('-'); tiret != std::string_view::npos) {
    v.preversion = std::string(texte.substr(tiret + 1));
    if (v.preversion.empty()) return std::nullopt;
    texte = texte.substr(0, tiret);
  }
  if (texte.empty()) return std::nullopt;
  std::size_t debut = 0;
  for (;;) {
    auto fin = texte.find('.', debut);
    auto partie = texte.substr(debut, fin == std::string_view::npos ? std::string_view::npos : fin - debut);
    if (partie.empty() || partie.size() > 18) return std::nullopt;
    std::uint64_t n = 0;
    for (char c : partie) {
      if (!estChiffre(c)) return std::nullopt;
      n = n * 10 + static_cast<std::uint64_t>(c - '0');
    }
    v.nombres.push_back(n);
    if (fin == std::string_view::npos) break;
    debut = fin + 1;
  }
  return v;
}

int signe(auto a, auto b) { return a < b ? -1 : (a > b ? 1 : 0); }

std::vector<std::string_view> identifiants(std::string_view s) {
  std::vector<std::string_view> r;
  std::size_t debut = 0;
  for (;;) {
    auto fin = s.find('.', debut);
    r.push_back(s.substr(debut, fin == std::string_view::npos ? std::string_view::npos : fin - debut));
    if (fin == std::string_view::npos) return r;
    debut = fin + 1;
  }
}

bool estNombre(std::string_view s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// Dot-separated identifiers: numbers compare as numbers and come before words; when one list is a
// prefix of the other, the shorter comes first ("beta" < "beta.1").
int comparerPreversions(std::string_view a, std::string_view b) {
  auto ia = identifiants(a), ib = identifiants(b);
  for (std::size_t i = 0; i < std::min(ia.size(), ib.size()); ++i) {
    const auto x = ia[i], y = ib[i];
    const bool nx = estNombre(x), ny = estNombre(y);
    int c = 0;
    if (nx && ny)
      c = x.size() != y.size() ? signe(x.size(), y.size()) : signe(x.compare(y), 0);
    else if (nx != ny)
      c = nx ? -1 : 1;
    else
      c = signe(x.compare(y), 0);
    if (c != 0) return c;
  }
  return signe(ia.size(), ib.size());
}

}  // namespace

std::optional<int> comparerVersions(std::string_view a, std::string_view b) {
  auto va = lire(a), vb = lire(b);
  if (!va || !vb) return std::nullopt;
  const auto n = std::max(va->nombres.size(), vb->nombres.size());
  for (std::size_t i = 0; i < n; ++i) {
    auto x = i < va->nombres.size() ? va->nombres[i] : 0;
    auto y = i < vb->nombres.size() ? vb->nombres[i] : 0;
    if (x != y) return signe(x, y);
  }
  if (va->preversion.empty() || vb->preversion.empty())
    return signe(va->preversion.empty() ? 1 : 0, vb->preversion.empty() ? 1 : 0);
  return comparerPreversions(va->preversion, vb->preversion);
}

bool estPlusRecente(std::string_view candidate, std::string_view courante) {
  auto c = comparerVersions(candidate, courante);
  return c && *c > 0;
}

}  // namespace merovak::updates
