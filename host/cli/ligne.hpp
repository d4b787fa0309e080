#pragma once
// The command line of the same executable: `merovak [--data-dir DIR] [--base locale] SOUS-COMMANDE …`
// runs one command on the store and leaves, without a window. Exit status: 0 success, 1 refused input
// (the French message on stderr), 2 usage error.
#include <ostream>
#include <string>
#include <vector>

namespace merovak::host::cli {

// True when the first argument that is neither a flag nor a flag's value names a subcommand.
bool estSousCommande(const std::vector<std::string>& arguments);

int executer(const std::vector<std::string>& arguments, std::ostream& sortie, std::ostream& erreurs);

// The "Commandes" part of `merovak --help`: one line per subcommand.
std::string aideSousCommandes();

}  // namespace merovak::host::cli
