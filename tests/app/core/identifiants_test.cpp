#include "app/core/identifiants.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace merovak {
namespace {

TEST(Identifiants, Uuid4EnMinusculesEtDistincts) {
  const std::regex forme("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
  std::set<std::string> vus;
  for (int i = 0; i < 200; ++i) {
    const std::string id = nouvelIdentifiant();
    EXPECT_TRUE(std::regex_match(id, forme)) << id;
    vus.insert(id);
  }
  EXPECT_EQ(vus.size(), 200u);
}

}  // namespace
}  // namespace merovak
