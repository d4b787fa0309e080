#pragma once
// Failures carry the French text the user sees; the bridge turns them into error answers.
#include <stdexcept>
#include <string>

namespace merovak {

class Erreur : public std::runtime_error {
 public:
  explicit Erreur(const std::string& message) : std::runtime_error(message) {}
  virtual const char* nom() const noexcept { return "Erreur"; }
};

}  // namespace merovak
