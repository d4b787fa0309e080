#pragma once
// Splitting an http(s) URL into the origin an HTTP client connects to and the path it asks for.
#include <optional>
#include <string>

namespace merovak {

struct Url {
  std::string schema;  // "http" or "https"
  std::string hote;    // without brackets for IPv6
  int port = 0;        // explicit or the scheme's default
  std::string chemin;  // "" or beginning with '/', query included

  // "scheme://host:port", the form an HTTP client is built from.
  std::string origine() const;
};

// Nothing when the text is not an http or https URL with a host and a valid port.
std::optional<Url> analyserUrl(const std::string& texte);

// True for localhost, 127.0.0.0/8 and ::1.
bool estHoteBouclage(const std::string& hote);

}  // namespace merovak
