#pragma once
// A fresh temporary directory per test, removed afterwards; a free loopback port.
#include <filesystem>

namespace merovak::test {

class DossierTemp {
 public:
  DossierTemp();
  ~DossierTemp();
  DossierTemp(const DossierTemp&) = delete;
  DossierTemp& operator=(const DossierTemp&) = delete;
  const std::filesystem::path& chemin() const { return chemin_; }
  std::filesystem::path operator/(const std::string& nom) const { return chemin_ / nom; }

 private:
  std::filesystem::path chemin_;
};

}  // namespace merovak::test

namespace merovak::test {

// A loopback port nobody listens on (bound for a moment, then released).
int portLibre();

}  // namespace merovak::test
