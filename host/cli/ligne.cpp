/*
 * Turns the arguments into one run of a subcommand and its exit status. lire sorts them into
 * options, command and request, verifier holds the request against the command's table entry, and
 * only then is the data directory opened and the command called. Usage errors are thus reported
 * before any data is touched. estSousCommande makes its own pass over the same arguments and
 * raises nothing.
 */
#include "host/cli/ligne.hpp"

#include <algorithm>

#include "host/cli/acces.hpp"
#include "host/cli/commandes.hpp"
#include "host/options.hpp"

namespace merovak::host::cli {

namespace {

// An option that takes a value must be listed here, or estSousCommande would read its value as the
// subcommand. --port and --token are listed although lire refuses them.
bool prendValeur(const std::string& a) {
  return a == "--data-dir" || a == "--base" || a == "--port" || a == "--token" || a == "-o" ||
         a == "--sortie";
}

// The pointer stays valid for the whole run, as it leads into a static table; null means an
// unknown name.
const SousCommande* trouver(const std::string& nom) {
  for (const auto& s : sousCommandes())
    if (nom == s.nom) return &s;
  return nullptr;
}

struct Ligne {
  const SousCommande* commande = nullptr;
  Options options;
  Demande demande;
  bool aide = false;
};

Ligne lire(const std::vector<std::string>& arguments) {
  Ligne l;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    // Moves i past the value, whatever it looks like: after -o, even --json is taken as the file
    // name.
    auto valeur = [&]() -> std::string {
      if (i + 1 >= arguments.size()) throw ErreurUsage("L'option " + a + " attend une valeur.");
      return arguments[++i];
    };
    // When an option is repeated the last value wins. A lone "-" is not an option and counts as a
    // word.
    if (a == "--data-dir")
      l.options.dossierDonnees = valeur();
    else if (a == "--base")
      l.options.base = valeur();
    else if (a == "-o" || a == "--sortie")
      l.demande.sortie = valeur();
    else if (a == "--json")
      l.demande.json = true;
    else if (a == "--help" || a == "-h")
      l.aide = true;
    else if (a.size() > 1 && a[0] == '-')
      throw ErreurUsage("Option inconnue : " + a + ". Voir merovak --help.");
    else if (!l.commande)
      l.commande = trouver(a);
    else
      l.demande.positionnels.push_back(a);
  }
  return l;
}

std::string usage(const SousCommande& s) {
  return std::string("Utilisation : merovak [--data-dir DIR] ") + s.nom + " " + s.usage + "\n";
}

// Expects l.commande to be set, which executer checks first.
void verifier(const Ligne& l) {
  const auto& s = *l.commande;
  const auto& d = l.demande;
  if (d.positionnels.size() < s.positionnels)
    throw ErreurUsage(std::string("Argument manquant pour ") + s.nom + ".\n" + usage(s));
  // Counting from 0, the index s.positionnels is that of the first extra word.
  if (d.positionnels.size() > s.positionnels)
    throw ErreurUsage("Argument en trop : « " + d.positionnels[s.positionnels] + " ».\n" + usage(s));
  if (s.sortieRequise && (!d.sortie || d.sortie->empty()))
    throw ErreurUsage(std::string("Fichier de sortie manquant : ") + s.nom + " attend -o FICHIER.\n" +
                      usage(s));
  if (!s.sortieRequise && d.sortie)
    throw ErreurUsage(std::string(s.nom) + " n'écrit pas de fichier (-o).\n" + usage(s));
  if (!s.jsonPermis && d.json)
    throw ErreurUsage(std::string(s.nom) + " n'a pas de sortie --json.\n" + usage(s));
}

}  // namespace

bool estSousCommande(const std::vector<std::string>& arguments) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (prendValeur(arguments[i])) {
      ++i;
      continue;
    }
    // The first word that is neither an option nor its value decides: in "--data-dir restaurer
    // lister-devis", lister-devis is looked up.
    if (!arguments[i].empty() && arguments[i][0] == '-') continue;
    return trouver(arguments[i]) != nullptr;
  }
  return false;
}

std::string aideSousCommandes() {
  std::string texte =
      "\nCommandes (sans fenêtre ; passent par le Merovak déjà ouvert sur le même dossier) :\n";
  for (const auto& s : sousCommandes()) {
    std::string gauche = std::string("  merovak ") + s.nom + " " + s.usage;
    // Pads to column 46, or by one space if the left part is longer: the 31 characters of "
    // merovak lister-devis [--json]" get 15 spaces.
    gauche.resize(std::max<std::size_t>(gauche.size() + 1, 46), ' ');
    texte += gauche + s.resume + "\n";
  }
  texte +=
      "  Options : --data-dir DIR, --base locale. Sortie : 0 réussite, 1 entrée refusée, 2 erreur "
      "d'utilisation.\n";
  return texte;
}

int executer(const std::vector<std::string>& arguments, std::ostream& sortie, std::ostream& erreurs) {
  Ligne l;
  try {
    l = lire(arguments);
    if (!l.commande) throw ErreurUsage("Commande inconnue. Voir merovak --help.");
    // Answered before verifier, so that "restaurer --help" works without a file.
    if (l.aide) {
      sortie << usage(*l.commande) << l.commande->resume << ".\n";
      return 0;
    }
    verifier(l);
  } catch (const ErreurUsage& e) {
    erreurs << e.what() << "\n";
    return 2;
  }
  // From here on every standard exception gives 1, whether it comes from the options, the opening
  // or the command.
  try {
    verifierBase(l.options);
    auto acces = ouvrirAcces(dossierDonnees(l.options));
    return l.commande->executer(*acces, l.demande, sortie, erreurs);
  } catch (const std::exception& e) {
    erreurs << e.what() << "\n";
    return 1;
  }
}

}  // namespace merovak::host::cli
