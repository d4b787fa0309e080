// What a start does with the files an update set aside: the new program is on trial until it answers;
// an install cut short, or a new program that never answered, is rolled back; a file that cannot be
// put back is reported, never passed over.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "app/core/erreurs.hpp"
#include "host/miseajour/paquet.hpp"
#include "tests/host/hote_test_support.hpp"

namespace merovak::test {
namespace {

namespace fs = std::filesystem;
using host::miseajour::RepriseInstallation;

void ecrire(const fs::path& p, const std::string& texte) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << texte;
}

std::string lire(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// An installed 0.2.0 and the unpacked 0.3.0, which replaces two files and adds one.
struct Installation {
  DossierTemp dossier;
  fs::path installation = dossier / "installation";
  fs::path cote = installation / ".merovak-ancienne-version";

  Installation() {
    ecrire(installation / "merovak", "programme 0.2.0");
    ecrire(installation / "ressources" / "a.txt", "a 0.2.0");
    ecrire(dossier / "source" / "merovak", "programme 0.3.0");
    ecrire(dossier / "source" / "ressources" / "a.txt", "a 0.3.0");
    ecrire(dossier / "source" / "ressources" / "b.txt", "b 0.3.0");
  }
  void installer() { host::miseajour::remplacerInstallation(dossier / "source", installation, "merovak"); }
  // The program's files, without the set-aside folder.
  std::map<std::string, std::string> fichiers() const {
    std::map<std::string, std::string> r;
    for (auto it = fs::recursive_directory_iterator(installation); it != fs::recursive_directory_iterator(); ++it) {
      if (it->path() == cote) {
        it.disable_recursion_pending();
        continue;
      }
      if (it->is_regular_file()) r[fs::relative(it->path(), installation).string()] = lire(it->path());
    }
    return r;
  }
  void journalEnCours() {
    const fs::path journal = cote / "journal";
    auto texte = lire(journal);
    texte.replace(texte.find("installee"), 9, "en-cours");
    std::ofstream(journal, std::ios::trunc) << texte;
  }
};

const std::map<std::string, std::string> kAncienne = {{"merovak", "programme 0.2.0"}, {"ressources/a.txt", "a 0.2.0"}};
const std::map<std::string, std::string> kNouvelle = {
    {"merovak", "programme 0.3.0"}, {"ressources/a.txt", "a 0.3.0"}, {"ressources/b.txt", "b 0.3.0"}};

TEST(RepriseMiseAJour, UnDemarrageGardeOuRestaure) {
  struct Cas {
    const char* nom;
    std::function<void(Installation&)> avant;  // what happened between the install and the start checked
    RepriseInstallation attendue;
    const std::map<std::string, std::string>* fichiers;
    bool coteGarde;
  };
  namespace m = host::miseajour;
  const Cas cas[] = {
      {"first start of the new program", [](Installation&) {}, RepriseInstallation::AConfirmer, &kNouvelle, true},
      {"the new program answered",
       [](Installation& i) {
         m::reprendreInstallation(i.installation);
         m::confirmerInstallation(i.installation);
       },
       RepriseInstallation::Aucune, &kNouvelle, false},
      {"the new program started and never answered",
       [](Installation& i) { m::reprendreInstallation(i.installation); }, RepriseInstallation::Restauree, &kAncienne,
       false},
      {"a clean stop before any answer is no failure",
       [](Installation& i) {
         m::reprendreInstallation(i.installation);
         m::suspendreConfirmation(i.installation);
       },
       RepriseInstallation::AConfirmer, &kNouvelle, true},
      {"cut short after the last move", [](Installation& i) { i.journalEnCours(); }, RepriseInstallation::Restauree,
       &kAncienne, false},
      {"cut short before the program was moved",
       [](Installation& i) {
         // The program was last: its old file never left, the resources were already replaced.
         fs::rename(i.cote / "fichiers" / "merovak", i.installation / "merovak");
         i.journalEnCours();
       },
       RepriseInstallation::Restauree, &kAncienne, false},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    Installation i;
    i.installer();
    ASSERT_EQ(i.fichiers(), kNouvelle);
    c.avant(i);
    EXPECT_EQ(m::reprendreInstallation(i.installation), c.attendue);
    EXPECT_EQ(i.fichiers(), *c.fichiers);
    EXPECT_EQ(fs::exists(i.cote), c.coteGarde);
  }
}

TEST(RepriseMiseAJour, UnFichierQuiNePeutEtreRemisEstSignale) {
  Installation i;
  i.installer();
  i.journalEnCours();
  // Where the old resource must go back now stands a folder that is not empty.
  fs::remove(i.installation / "ressources" / "a.txt");
  ecrire(i.installation / "ressources" / "a.txt" / "occupe", "x");
  try {
    host::miseajour::reprendreInstallation(i.installation);
    ADD_FAILURE() << "reported as rolled back";
  } catch (const Erreur& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find("l'ancienne version n'a pas pu être remise en place pour : "), std::string::npos) << message;
    EXPECT_NE(message.find((i.installation / "ressources" / "a.txt").string()), std::string::npos) << message;
  }
  EXPECT_EQ(lire(i.cote / "fichiers" / "ressources" / "a.txt"), "a 0.2.0") << "kept for the next start";
  EXPECT_EQ(lire(i.installation / "merovak"), "programme 0.2.0") << "the other files are back";
}

// The host itself: the first answered request confirms the new program; a start after a trial that
// never answered rolls back and says that the installed program is no longer this one.
TEST(RepriseMiseAJour, LHoteConfirmeALaPremiereReponseOuRestaure) {
  auto hote = [](Installation& i) {
    return std::make_unique<HoteTest>(host::Mode::SansFenetre, fs::path{}, [&](host::ReglagesApplication& r) {
      r.executable = i.installation / "merovak";
    });
  };
  {
    Installation i;
    i.installer();
    auto h = hote(i);
    EXPECT_FALSE(h->app->installationRestauree());
    EXPECT_TRUE(fs::exists(i.cote));
    EXPECT_EQ(h->commande("app/info").first, 200);
    for (int n = 0; n < 200 && fs::exists(i.cote); ++n) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(fs::exists(i.cote));
    EXPECT_EQ(i.fichiers(), kNouvelle);
  }
  {
    Installation i;
    i.installer();
    host::miseajour::reprendreInstallation(i.installation);  // a start that never answered
    auto h = hote(i);
    EXPECT_TRUE(h->app->installationRestauree());
    EXPECT_EQ(i.fichiers(), kAncienne);
  }
}

}  // namespace
}  // namespace merovak::test
