// A request body reads as nlohmann's own parser reads it: same value, same number types, same
// refusals, including the texts that simdjson refuses and nlohmann accepts.
#include "app/core/json_corps.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace merovak {
namespace {

using nlohmann::json;

// The value's text with the type of every number (nlohmann keeps unsigned, signed and float apart).
std::string signature(const json& j) {
  std::string s;
  std::function<void(const json&)> parcourir = [&](const json& v) {
    s += std::to_string(static_cast<int>(v.type())) + ":";
    if (v.is_structured()) {
      for (auto it = v.begin(); it != v.end(); ++it) {
        if (v.is_object()) s += it.key() + "=";
        parcourir(*it);
      }
    } else {
      s += v.dump(-1, ' ', false, json::error_handler_t::replace);
    }
    s += ";";
  };
  parcourir(j);
  return s;
}

std::string lu(const std::function<json()>& lire) {
  try {
    return signature(lire());
  } catch (const json::exception&) {
    return "(refusé)";
  }
}

TEST(JsonCorps, LitCommeLeParseurDeReference) {
  const std::string profond = "{\"a\":" + std::string(3000, '[') + std::string(3000, ']') + "}";
  const std::string gros = "{\"lignes\":[" + [] {
    std::string s = "0";  // over 4 MiB: buffers of its own
    for (int i = 1; i < 600000; ++i) s += ",{\"x\":" + std::to_string(i) + "}";
    return s;
  }() + "]}";
  const std::string textes[] = {
      R"({"devis":{"lignes":[{"id":"l1","quantite":2.5,"tva":10,"notes":null,"est":true}]},"n":-3})",
      R"({"a":1,"a":{"b":2},"a":"dernier"})",  // the last duplicate wins
      R"({"a":18446744073709551615,"b":9223372036854775807,"c":-9223372036854775808})",
      R"({"a":18446744073709551616,"b":-9223372036854775809,"c":123456789012345678901234567890})",
      R"({"b":-0.0,"c":1e-400,"d":1E5,"e":4.9e-324,"f":0.1})",
      R"({"a":1e400})",
      R"({"a":-1e400})",
      R"({"a":"é\u00e9\ud83d\ude00\n\u0000b"})",
      R"({"a":"\ud800"})",
      R"({"a":"\udc00x"})",
      "{\"a\":\"\xff\xfe\"}",
      "{\"a\":\"\xc3\"}",
      "{\"a\":\"x\x01\"}",
      R"({"a":01})",
      R"({"a":1.})",
      R"({"a":[1,2,]})",
      R"({"a" 1})",
      "{}x",
      "{} ",
      "",
      "   ",
      "[1,2]",
      "\"texte\"",
      "nul",
      profond,
      profond.substr(0, profond.size() - 1),
      gros,
  };
  for (const auto& texte : textes) {
    EXPECT_EQ(lu([&] { return lireJson(texte); }), lu([&] { return json::parse(texte); })) << texte.substr(0, 80);
  }
  // "-0" reads as unsigned 0 where nlohmann keeps a signed 0: equal values, the same text once written.
  EXPECT_EQ(lireJson(R"({"a":-0})"), json::parse(R"({"a":-0})"));
  // A small body after a large one, with the kept buffers.
  EXPECT_EQ(lireJson(R"({"b":[true]})"), json::parse(R"({"b":[true]})"));
}

// Bodies read at the same time: one takes the kept buffers, the others their own.
TEST(JsonCorps, LecturesSimultanees) {
  std::string texte = R"({"lignes":[)";
  for (int i = 0; i < 2000; ++i) texte += (i ? "," : "") + std::string(R"({"id":"l)") + std::to_string(i) + R"(","q":1.5})";
  texte += "]}";
  const json attendu = json::parse(texte);
  std::atomic<int> differents{0};
  std::vector<std::thread> fils;
  for (int f = 0; f < 4; ++f)
    fils.emplace_back([&] {
      for (int i = 0; i < 25; ++i)
        if (lireJson(texte) != attendu) ++differents;
    });
  for (auto& f : fils) f.join();
  EXPECT_EQ(differents, 0);
}

TEST(JsonCorps, ReponseAutourDuResultat) {
  const json resultats[] = {json::object(), json{{"total_ht", 12.5}, {"lignes", {1, 2}}}, json("\xff"), json(nullptr)};
  for (const auto& r : resultats) {
    const std::string attendu = json{{"result", r}}.dump(-1, ' ', false, json::error_handler_t::replace);
    EXPECT_EQ(texteResultat(r), attendu);
  }
}

}  // namespace
}  // namespace merovak
