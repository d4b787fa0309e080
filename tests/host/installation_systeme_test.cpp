// A copy installed by the system's package manager: the in-app updater says so and touches nothing,
// without even asking the update server.
#include <gtest/gtest.h>

#include <fstream>

#include "app/updates/installation.hpp"
#include "tests/host/hote_test_support.hpp"

namespace merovak::test {
namespace {

using nlohmann::json;

TEST(InstallationSysteme, LaMiseAJourIntegreeRenvoieAuGestionnaireDePaquets) {
  const int serveurMuet = portLibre();
  HoteTest h(host::Mode::SansFenetre, {}, [&](host::ReglagesApplication& r) {
    std::ofstream(r.dossierDonnees / "configuration.json") << json{
        {"urlMiseAJour", "http://127.0.0.1:" + std::to_string(serveurMuet) + "/latest.json"},
        {"clePubliqueMiseAJour", "dW50cnVzdGVk"}}.dump();
    r.executable = "/usr/bin/merovak";
  });
  for (const char* commande : {"miseajour/verifier", "miseajour/installer"}) {
    auto [statut, corps] = h.commande(commande);
    EXPECT_EQ(statut, 422) << commande;
    EXPECT_EQ(corps["error"]["message"], updates::kMessageInstallationSysteme) << commande << " " << corps;
  }
}

}  // namespace
}  // namespace merovak::test
