#include "app/core/arguments.hpp"

#include <gtest/gtest.h>

namespace merovak {
namespace {

// Whole numbers at the edges of their type: a value past the maximum is refused, not wrapped
// (2^63 read as an int64 once became -9223372036854775808).
TEST(Arguments, EntiersAuxBornesDeLeurType) {
  using nlohmann::json;
  const std::string refus = "Argument « n » invalide : un nombre entier est attendu.";
  struct Cas {
    const char* pourquoi;
    json valeur;
    std::string attendu;
  };
  const std::vector<Cas> cas = {
      {"the largest int64", json(std::numeric_limits<std::int64_t>::max()), "9223372036854775807"},
      {"the smallest int64", json(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
      {"2^63, one past the largest", json(std::uint64_t{1} << 63), refus},
      {"2^64 - 1", json(std::numeric_limits<std::uint64_t>::max()), refus},
      {"1e300", json(1e300), refus},
      {"a fraction", json(2.5), refus},
  };
  for (const auto& c : cas) {
    std::string lu;
    try {
      lu = std::to_string(Arguments(json{{"n", c.valeur}}).requis<std::int64_t>("n"));
    } catch (const Erreur& e) {
      lu = e.what();
    }
    EXPECT_EQ(lu, c.attendu) << c.pourquoi;
  }
  EXPECT_THROW(Arguments(json{{"n", 2147483648.0}}).requis<int>("n"), Erreur);
  EXPECT_EQ(Arguments(json{{"n", 2147483647}}).requis<int>("n"), 2147483647);
}

}  // namespace
}  // namespace merovak
