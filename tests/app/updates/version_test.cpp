/*
 * Checks the ordering of version numbers and the update decision that rests on it.
 * comparerVersions is run over a table of pairs, and estPlusRecente must say yes only for a
 * strictly newer version.
 */
#include "app/updates/version.hpp"

#include <gtest/gtest.h>

namespace merovak::updates {
namespace {

// `attendu` is the sign of a compared with b: 1 when a is newer, 0 when they rank equal, -1 when a
// is older, and nullopt when one of them cannot be read as a version.
struct CasVersions {
  const char* a;
  const char* b;
  std::optional<int> attendu;
  const char* pourquoi;
};

TEST(Versions, Ordre) {
  const CasVersions cas[] = {
      {"0.2.0", "0.2.0", 0, "the same release"},
      {"0.3.0", "0.2.0", 1, "minor step"},
      {"0.2.1", "0.2.0", 1, "patch step"},
      {"1.0.0", "0.99.99", 1, "major wins over everything after it"},
      {"0.10.0", "0.9.9", 1, "numbers, not text: \"10\" < \"9\" as text"},
      {"v0.3.0", "0.3.0", 0, "a leading v is only decoration"},
      {"1.2", "1.2.0", 0, "a missing part counts as 0"},
      {"1.2.0.1", "1.2", 1, "a fourth part counts"},
      {"1.0.0-beta", "1.0.0", -1, "a pre-release comes before its release"},
      {"1.0.0-beta.2", "1.0.0-beta.10", -1, "numeric pre-release parts compare as numbers"},
      {"1.0.0-alpha", "1.0.0-alpha.1", -1, "fewer pre-release parts first"},
      {"1.0.0-rc.1", "0.9.0", 1, "a pre-release of a newer version is still newer"},
      {"1.0.0+build5", "1.0.0", 0, "build metadata never orders"},
      {"", "0.2.0", std::nullopt, "empty is no version"},
      {"0.3", "abc", std::nullopt, "words are no version"},
      {"0..1", "0.0.1", std::nullopt, "an empty part"},
      {"1.0.0-", "1.0.0", std::nullopt, "an empty pre-release"},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(comparerVersions(c.a, c.b), c.attendu) << c.a << " / " << c.b << " : " << c.pourquoi;
    if (c.attendu) {
      // Swapping the arguments must negate the result, so 1 becomes -1 and 0 stays 0. Unreadable
      // pairs have no sign to negate.
      EXPECT_EQ(comparerVersions(c.b, c.a), -*c.attendu) << "symmetry: " << c.pourquoi;
    }
  }
}

TEST(Versions, SeuleUneVersionPlusRecenteEstUneMiseAJour) {
  EXPECT_TRUE(estPlusRecente("0.3.0", "0.2.0"));
  EXPECT_FALSE(estPlusRecente("0.2.0", "0.2.0"));
  EXPECT_FALSE(estPlusRecente("0.1.9", "0.2.0"));
  // Unreadable text counts as not newer, so it is not taken for an update.
  EXPECT_FALSE(estPlusRecente("n'importe quoi", "0.2.0"));
}

}  // namespace
}  // namespace merovak::updates
