/*
 * Draws 200 identifiers and checks that each has the form of a version 4 UUID and that no two are
 * equal.
 */
#include "app/core/identifiants.hpp"

#include <gtest/gtest.h>

#include <set>

namespace merovak {
namespace {

// xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx in lowercase hexadecimal, y one of 8, 9, a, b.
bool formeUuid4(const std::string& id) {
  if (id.size() != 36) return false;
  for (std::size_t i = 0; i < id.size(); ++i) {
    const bool tiret = i == 8 || i == 13 || i == 18 || i == 23;
    const char c = id[i];
    // Refuses both a missing hyphen at its four places and a hyphen anywhere else.
    if (tiret != (c == '-')) return false;
    if (!tiret && !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return id[14] == '4' && std::string("89ab").find(id[19]) != std::string::npos;
}

TEST(Identifiants, Uuid4EnMinusculesEtDistincts) {
  // Shows that the checker itself refuses capitals, so the loop below proves lowercase output.
  EXPECT_FALSE(formeUuid4("3F2B8C1E-9D4A-4E6F-A1B2-C3D4E5F60718"));
  std::set<std::string> vus;
  for (int i = 0; i < 200; ++i) {
    const std::string id = nouvelIdentifiant();
    EXPECT_TRUE(formeUuid4(id)) << id;
    vus.insert(id);
  }
  // A set keeps one copy of equal texts, so a repeat would leave fewer than 200.
  EXPECT_EQ(vus.size(), 200u);
}

}  // namespace
}  // namespace merovak
