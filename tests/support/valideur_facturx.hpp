#pragma once
// Runs the EN 16931 checker on a Cross Industry Invoice: MEROVAK_EINVOICE_VALIDER, else
// <repository>/../shared/einvoice/valider. Answers its exit code and output; a missing checker is a
// failure of the caller's test, never a skip.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

namespace merovak::test {

struct VerdictEn16931 {
  int code = -1;
  std::string sortie;
};

inline std::filesystem::path cheminValideurEn16931(const std::filesystem::path& depot) {
  if (const char* v = std::getenv("MEROVAK_EINVOICE_VALIDER"); v && *v) return v;
  return depot / ".." / "shared" / "einvoice" / "valider";
}

inline VerdictEn16931 validerEn16931(const std::filesystem::path& valideur, const std::filesystem::path& xml) {
  VerdictEn16931 v;
  if (!std::filesystem::exists(valideur)) {
    v.sortie = "vérificateur EN 16931 introuvable : " + valideur.string() +
               " (MEROVAK_EINVOICE_VALIDER peut le désigner)";
    return v;
  }
  const std::string commande = "'" + valideur.string() + "' '" + xml.string() + "' 2>&1";
  FILE* p = popen(commande.c_str(), "r");
  if (!p) return v;
  std::array<char, 4096> tampon{};
  while (std::fgets(tampon.data(), tampon.size(), p)) v.sortie += tampon.data();
  const int etat = pclose(p);
  v.code = WIFEXITED(etat) ? WEXITSTATUS(etat) : -1;
  return v;
}

}  // namespace merovak::test
