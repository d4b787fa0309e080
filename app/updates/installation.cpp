#include "app/updates/installation.hpp"

namespace merovak::updates {

bool installeeParLeSysteme(const std::filesystem::path& executable) {
  const auto chemin = executable.lexically_normal();
  auto it = chemin.begin();
  if (it == chemin.end() || *it != "/" || ++it == chemin.end() || *it != "usr") return false;
  // /usr/local belongs to the administrator, not to the package manager.
  return ++it != chemin.end() && *it != "local" && std::next(it) != chemin.end();
}

}  // namespace merovak::updates
