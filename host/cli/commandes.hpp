#pragma once
// The subcommands: each runs bridge commands through an `Acces` and prints their outcome. A refusal
// is raised as `Erreur` (exit 1); what is wrong with the command line itself as `ErreurUsage` (exit 2).
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/core/erreurs.hpp"
#include "host/cli/acces.hpp"

namespace merovak::host::cli {

class ErreurUsage : public Erreur {
 public:
  using Erreur::Erreur;
};

struct Demande {
  std::vector<std::string> positionnels;
  std::optional<std::filesystem::path> sortie;  // -o
  bool json = false;                            // --json
};

struct SousCommande {
  const char* nom;
  const char* usage;  // after `merovak NOM`
  const char* resume;
  std::size_t positionnels;
  bool sortieRequise;
  bool jsonPermis;
  // Answers the exit status (0, or 1 when the input was refused without an exception).
  int (*executer)(Acces& acces, const Demande& demande, std::ostream& sortie, std::ostream& erreurs);
};

const std::vector<SousCommande>& sousCommandes();

}  // namespace merovak::host::cli
