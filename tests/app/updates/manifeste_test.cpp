/*
 * Checks how lireManifeste turns the JSON update manifest into a version, optional notes and date,
 * and package entries keyed by platform. Valid manifests are compared field by field, while
 * malformed ones must throw an Erreur whose text names the cause. The last test pins the platform
 * key that this build looks for.
 */
#include "app/updates/manifeste.hpp"

#include <gtest/gtest.h>

#include "app/core/base64.hpp"
#include "app/core/erreurs.hpp"

namespace merovak::updates {
namespace {

// The manifest carries the signature text in base64, so the test encodes it here and expects the
// plain four lines back.
const std::string kSignature = encoderBase64("untrusted comment: x\nRUQ=\ntrusted comment: t\nAA==\n");

TEST(Manifeste, LitLesChampsEtDecodeLaSignature) {
  // The spaces around the version must be trimmed. The raw string is split to splice in the
  // signature, whose base64 needs no JSON escaping.
  auto m = lireManifeste(R"({"version": " 0.3.0 ", "notes": "Corrections\nPDF", "pub_date": "2026-01-15T10:00:00Z",
    "platforms": {"linux-x86_64": {"url": "https://www.merovak.fr/downloads/merovak-0.3.0.tar.gz", "signature": ")" +
                         kSignature + R"("}}})");
  EXPECT_EQ(m.version, "0.3.0");
  EXPECT_EQ(m.notes, "Corrections\nPDF");
  EXPECT_EQ(m.date, "2026-01-15T10:00:00Z");
  ASSERT_EQ(m.plateformes.count("linux-x86_64"), 1u);
  EXPECT_EQ(m.plateformes["linux-x86_64"].url, "https://www.merovak.fr/downloads/merovak-0.3.0.tar.gz");
  EXPECT_EQ(m.plateformes["linux-x86_64"].signature, "untrusted comment: x\nRUQ=\ntrusted comment: t\nAA==\n");
}

TEST(Manifeste, NotesEtDateFacultatives) {
  // Blank notes and a null date both count as absent. An empty platforms object is accepted,
  // whereas a missing one is refused below.
  auto m = lireManifeste(R"({"version": "0.3.0", "notes": "  ", "pub_date": null, "platforms": {}})");
  EXPECT_EQ(m.notes, std::nullopt);
  EXPECT_EQ(m.date, std::nullopt);
  EXPECT_TRUE(m.plateformes.empty());
}

TEST(Manifeste, RefusAvecUnMessageQuiDitPourquoi) {
  const std::pair<std::string, const char*> cas[] = {
      {"pas du json", "ce n'est pas un objet JSON"},
      {"[]", "ce n'est pas un objet JSON"},
      {R"({"platforms": {}})", "version absente"},
      {R"({"version": "", "platforms": {}})", "version absente"},
      {R"({"version": 3, "platforms": {}})", "« version » doit être un texte"},
      {R"({"version": "0.3.0"})", "« platforms » absent"},
      {R"({"version": "0.3.0", "platforms": {"linux-x86_64": "x"}})", "mal formée"},
      {R"({"version": "0.3.0", "platforms": {"linux-x86_64": {"url": "ftp://x/y", "signature": "QQ=="}}})",
       "adresse du paquet"},
      {R"({"version": "0.3.0", "platforms": {"linux-x86_64": {"url": "https://x/y"}}})", "signature du paquet « linux-x86_64 » absente"},
      {R"({"version": "0.3.0", "platforms": {"linux-x86_64": {"url": "https://x/y", "signature": "%%%"}}})", "base64"},
  };
  for (const auto& [texte, raison] : cas) {
    try {
      lireManifeste(texte);
      // Reached only when nothing was thrown; an exception of another type escapes the catch and
      // fails the test too.
      ADD_FAILURE() << "accepted: " << texte;
    } catch (const Erreur& e) {
      EXPECT_NE(std::string(e.what()).find("Manifeste de mise à jour invalide"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(raison), std::string::npos) << texte << " → " << e.what();
    }
  }
}

TEST(Manifeste, PlateformeCouranteDeCetteConstruction) {
#if defined(__linux__) && defined(__x86_64__)
  // Must match the key spelled in the manifest, or the package entry would not be found.
  EXPECT_EQ(plateformeCourante(), "linux-x86_64");
#else
  EXPECT_FALSE(plateformeCourante().empty());
#endif
}

}  // namespace
}  // namespace merovak::updates
