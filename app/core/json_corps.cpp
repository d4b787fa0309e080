#include "app/core/json_corps.hpp"

#include <malloc.h>
#include <simdjson.h>

#include <mutex>

namespace merovak {

namespace {

using nlohmann::json;
namespace dom = simdjson::dom;

// The type is checked before each read. Recursion is bounded by the parser's depth limit (1,024 levels).
json construire(dom::element e) {
  switch (e.type()) {
    case dom::element_type::OBJECT: {
      json objet(json::value_t::object);
      auto& membres = objet.get_ref<json::object_t&>();
      const dom::object champs = e.get_object().value_unsafe();
      for (const dom::key_value_pair membre : champs)
        membres.insert_or_assign(std::string(membre.key), construire(membre.value));
      return objet;
    }
    case dom::element_type::ARRAY: {
      json liste(json::value_t::array);
      auto& elements = liste.get_ref<json::array_t&>();
      const dom::array tableau = e.get_array().value_unsafe();
      elements.reserve(tableau.size());
      for (const dom::element v : tableau) elements.push_back(construire(v));
      return liste;
    }
    case dom::element_type::STRING:
      return json(std::string(e.get_string().value_unsafe()));
    case dom::element_type::INT64: {
      // nlohmann holds non-negative integers as unsigned.
      const std::int64_t n = e.get_int64().value_unsafe();
      return n >= 0 ? json(static_cast<std::uint64_t>(n)) : json(n);
    }
    case dom::element_type::UINT64:
      return json(e.get_uint64().value_unsafe());
    case dom::element_type::DOUBLE:
      return json(e.get_double().value_unsafe());
    case dom::element_type::BOOL:
      return json(e.get_bool().value_unsafe());
    case dom::element_type::NULL_VALUE:
      break;
  }
  return json(nullptr);
}

// The parser's buffers (some ten times the text) and the padded copy of the text it reads.
struct Analyseur {
  dom::parser parseur;
  std::string texte;
};

// One parser keeps its buffers for the next body up to this size: allocating them for each request
// cost more than the parse (the allocator merged every block the previous request had freed). A body
// read while it is busy, or a larger one, gets buffers of its own.
constexpr std::size_t kTailleGardee = std::size_t{4} << 20;
std::mutex verrouGarde;
Analyseur garde;

}  // namespace

json lireJson(std::string_view texte) {
  std::unique_lock prise(verrouGarde, std::defer_lock);
  Analyseur ponctuel;
  Analyseur& a = texte.size() <= kTailleGardee && prise.try_lock() ? garde : ponctuel;
  a.texte.reserve(texte.size() + simdjson::SIMDJSON_PADDING);
  a.texte.assign(texte);
  dom::element racine;
  if (a.parseur.parse(a.texte).get(racine) != simdjson::SUCCESS) return json::parse(texte);
  return construire(racine);
}

void reglerAllocateurPourCorps() { mallopt(M_MXFAST, 0); }

std::string texteResultat(const json& resultat) {
  // Written around the result rather than copied into a wrapping object.
  return "{\"result\":" + resultat.dump(-1, ' ', false, json::error_handler_t::replace) + "}";
}

}  // namespace merovak
