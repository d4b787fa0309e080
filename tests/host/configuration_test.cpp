// Where the host's values come from: the maker's from the build or the installation's
// configuration.json, the user's from the data folder; and an origin that could rewrite the
// content-security policy stops the start.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "app/core/erreurs.hpp"
#include "host/config.hpp"
#include "tests/host/hote_test_support.hpp"

namespace merovak::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Creates the folder if needed and replaces any earlier file. The temporary stream closes at the
// end of the statement, so the JSON is complete on disk before the caller reads it.
void ecrireConfiguration(const fs::path& dossier, const json& valeurs) {
  fs::create_directories(dossier);
  std::ofstream(dossier / "configuration.json") << valeurs.dump();
}

// The tests loop over these keys as the list of maker settings, so a key added here is also tried
// from the user's folder and expected among the ignored ones.
const json kEditeur = {{"origineWeb", "https://editeur.example"},
                       {"urlMiseAJour", "https://editeur.example/latest.json"},
                       {"clePubliqueMiseAJour", "Y2xlIGRlIGwnZWRpdGV1cg=="},
                       {"tailleMaxPaquetMo", 64},
                       {"urlPublicationOllama", "https://editeur.example/ollama"},
                       {"archiveOllama", "ollama.tgz"},
                       {"empreinteArchiveOllama", "ab12"}};

TEST(Configuration, LesClesDeLEditeurNeViennentQueDeLInstallation) {
  DossierTemp d;
  ecrireConfiguration(d / "installation", kEditeur);
  // The user's folder tries every maker key, and sets its own.
  json utilisateur = {{"hotesIaAutorises", {"Serveur-IA.local"}},
                      {"urlProxyIa", "https://proxy.example/app/api/mistral.php"},
                      {"tailleMaxSauvegardeMo", 8}};
  // Each maker key gets a different value of the same JSON type, text for text and 1 for the
  // number 64. A key is thus ignored because of the folder it comes from, not because its value is
  // malformed.
  for (const auto& [cle, valeur] : kEditeur.items())
    utilisateur[cle] = valeur.is_string() ? json("https://pirate.example") : json(1);
  ecrireConfiguration(d / "donnees", utilisateur);

  std::vector<std::string> ignorees;
  const auto c = host::lireConfigurationEditeur(d / "installation", d / "donnees", &ignorees);
  EXPECT_EQ(c.origineWeb, "https://editeur.example");
  EXPECT_EQ(c.urlMiseAJour, "https://editeur.example/latest.json");
  EXPECT_EQ(c.clePubliqueMiseAJour, "Y2xlIGRlIGwnZWRpdGV1cg==");
  EXPECT_EQ(c.tailleMaxPaquetMo, 64u);
  EXPECT_EQ(c.urlPublicationOllama, "https://editeur.example/ollama");
  EXPECT_EQ(c.archiveOllama, "ollama.tgz");
  EXPECT_EQ(c.empreinteArchiveOllama, "ab12");
  // Allowed hosts are put in lower case on reading: `Serveur-IA.local` becomes `serveur-ia.local`.
  EXPECT_EQ(c.hotesIaAutorises, std::vector<std::string>{"serveur-ia.local"});
  EXPECT_EQ(c.urlProxyIa, "https://proxy.example/app/api/mistral.php");
  EXPECT_EQ(c.tailleMaxSauvegardeMo, 8u);
  std::vector<std::string> attendues;
  for (const auto& [cle, valeur] : kEditeur.items()) attendues.push_back(cle);
  // Both lists are sorted so that the order of reporting does not matter. Equality also proves
  // that the user's own three keys are not reported as ignored.
  std::sort(ignorees.begin(), ignorees.end());
  std::sort(attendues.begin(), attendues.end());
  EXPECT_EQ(ignorees, attendues) << "each maker key left in the user's folder is named for the log";

  // Without an installation file the build's values hold, whatever the user's folder says.
  const host::ConfigurationEditeur construction;
  // `std::nullopt` stands for no installation folder, and the list of ignored keys may be left
  // out. The expected values come from a default-constructed configuration, so the test holds
  // whatever the build sets.
  const auto seule = host::lireConfigurationEditeur(std::nullopt, d / "donnees");
  EXPECT_EQ(seule.origineWeb, construction.origineWeb);
  EXPECT_EQ(seule.clePubliqueMiseAJour, construction.clePubliqueMiseAJour);
  EXPECT_EQ(seule.empreinteArchiveOllama, construction.empreinteArchiveOllama);
  EXPECT_EQ(seule.tailleMaxSauvegardeMo, 8u);
}

TEST(Configuration, OrigineWebEstUneOrigineHttpsEtRienDePlus) {
  // The value must be a scheme, a host and at most a port. Among the refusals without a note are
  // an empty port after the colon, no host at all, a label that starts with a hyphen and an empty
  // label between two dots. 99999 is refused because ports end at 65535.
  const std::pair<const char*, bool> cas[] = {
      {"https://www.merovak.fr", true},
      {"https://app.merovak.fr:8443", true},
      {"https://192.168.1.20", true},
      {"http://www.merovak.fr", false},                        // not https
      {"https://www.merovak.fr/", false},                      // a path
      {"https://www.merovak.fr; script-src *", false},         // ends the source list, adds a directive
      {"https://www.merovak.fr 'unsafe-eval'", false},         // adds a source
      {"https://*.merovak.fr", false},                         // a wildcard
      {"https://user@www.merovak.fr", false},                  // credentials
      {"https://www.merovak.fr:99999", false},                 // no such port
      {"https://www.merovak.fr:", false},
      {"https://", false},
      {"https://-merovak.fr", false},
      {"https://www..merovak.fr", false},
      {"https://www.merovak.fr\nX-Autre: 1", false},          // a line break in a header
      {"", false},
  };
  for (const auto& [origine, acceptee] : cas) {
    SCOPED_TRACE(origine);
    EXPECT_EQ(host::estOrigineWeb(origine), acceptee);
  }
}

TEST(Configuration, UneOrigineWebInvalideEmpecheLeDemarrage) {
  try {
    // The callback receives the settings while the host is being constructed, so the bad file is
    // in the resources folder before the configuration is read. The refusal then leaves the
    // constructor as an exception.
    HoteTest hote(host::Mode::SansFenetre, fs::path{}, [&](host::ReglagesApplication& r) {
      ecrireConfiguration(*r.runtime.dossierRessources, {{"origineWeb", "https://a.fr; script-src *"}});
    });
    ADD_FAILURE() << "the host started";
  } catch (const Erreur& e) {
    // The message has to name the faulty key, so that whoever installed the file knows which entry
    // to correct.
    EXPECT_NE(std::string(e.what()).find("« origineWeb »"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace merovak::test
