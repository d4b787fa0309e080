#include "tests/support/fichiers_temp.hpp"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace merovak::test {

DossierTemp::DossierTemp() {
  std::string modele = (std::filesystem::temp_directory_path() / "merovak-test-XXXXXX").string();
  if (!mkdtemp(modele.data())) throw std::runtime_error("mkdtemp");
  chemin_ = modele;
}

DossierTemp::~DossierTemp() {
  std::error_code ec;
  std::filesystem::remove_all(chemin_, ec);
}

}  // namespace merovak::test
