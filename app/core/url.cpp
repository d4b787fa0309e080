/*
 * Splits a URL text into scheme, host, port and path, and recognises loopback hosts. analyserUrl
 * strips the brackets of an IPv6 host and origine puts them back, so estHoteBouclage can take the
 * stored host as it is.
 */
#include "app/core/url.hpp"

#include "app/core/texte.hpp"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>

namespace merovak {

namespace {
}  // namespace

std::string Url::origine() const {
  // Only an IPv6 host contains a colon here, and without brackets it would run into the port.
  bool v6 = hote.find(':') != std::string::npos;
  return schema + "://" + (v6 ? "[" + hote + "]" : hote) + ":" + std::to_string(port);
}

std::optional<Url> analyserUrl(const std::string& texte) {
  auto sep = texte.find("://");
  if (sep == std::string::npos) return std::nullopt;
  Url u;
  u.schema = minuscules(texte.substr(0, sep));
  if (u.schema != "http" && u.schema != "https") return std::nullopt;
  std::string reste = texte.substr(sep + 3);
  auto finAutorite = reste.find_first_of("/?#");
  std::string autorite = reste.substr(0, finAutorite);
  u.chemin = finAutorite == std::string::npos ? "" : reste.substr(finAutorite);
  // The fragment is cut, as it is not part of an HTTP request.
  if (auto diese = u.chemin.find('#'); diese != std::string::npos) u.chemin.erase(diese);
  if (!u.chemin.empty() && u.chemin[0] == '?') u.chemin = "/" + u.chemin;
  // User information in a URL only hides where a request really goes.
  if (autorite.find('@') != std::string::npos) return std::nullopt;

  std::string port;
  // Handled apart because the colons of an IPv6 address would be mistaken for the one before the
  // port.
  if (!autorite.empty() && autorite[0] == '[') {
    auto fin = autorite.find(']');
    if (fin == std::string::npos) return std::nullopt;
    u.hote = autorite.substr(1, fin - 1);
    std::string apres = autorite.substr(fin + 1);
    if (!apres.empty()) {
      if (apres[0] != ':') return std::nullopt;
      port = apres.substr(1);
    }
  } else {
    // Without a colon, substr takes the whole text. An empty port, as in "h:", gets the default.
    auto dp = autorite.rfind(':');
    u.hote = autorite.substr(0, dp);
    if (dp != std::string::npos) port = autorite.substr(dp + 1);
  }
  u.hote = minuscules(u.hote);
  if (u.hote.empty()) return std::nullopt;
  if (port.empty()) {
    u.port = u.schema == "https" ? 443 : 80;
  } else {
    // At most five digits means std::stoi cannot throw; 99999 converts and is then refused by the
    // range.
    if (port.size() > 5 ||
        !std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c); }))
      return std::nullopt;
    u.port = std::stoi(port);
    if (u.port < 1 || u.port > 65535) return std::nullopt;
  }
  return u;
}

bool estHoteBouclage(const std::string& hote) {
  std::string h = minuscules(hote);
  if (h == "localhost") return true;
  in_addr v4{};
  if (inet_pton(AF_INET, h.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (inet_pton(AF_INET6, h.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
  return false;
}

}  // namespace merovak
