/*
 * Gives typed access to the members of one JSON object. The typed readers test `present` first,
 * then pass through `lire`, which calls `decoder` to check the JSON kind before converting.
 * `decoder` picks its branch from the requested type at compile time and calls itself for list
 * elements. Its messages state only what was expected; each level above adds where, so the final
 * text names the argument and the position in the list.
 */
#pragma once
// Reading a command's JSON arguments by name. A missing or invalid argument raises `Erreur` with a
// French message naming it; a null argument counts as absent. Records decode through their own
// `from_json`, enumerations through their code lists.
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "app/core/codes.hpp"
#include "app/core/erreurs.hpp"

namespace merovak {

class Arguments {
 public:
  explicit Arguments(const nlohmann::json& corps);

  bool present(const char* nom) const;

  template <class T>
  T requis(const char* nom) const {
    if (!present(nom)) throw Erreur("Argument manquant : « " + std::string(nom) + " ».");
    return lire<T>(nom);
  }

  // The argument's JSON as given (any type).
  const nlohmann::json& brut(const char* nom) const {
    if (!present(nom)) throw Erreur("Argument manquant : « " + std::string(nom) + " ».");
    return corps_.at(nom);
  }
  template <class T>
  std::optional<T> optionnel(const char* nom) const {
    if (!present(nom)) return std::nullopt;
    return lire<T>(nom);
  }

  // The default serves only for an absent or null argument; a present but invalid one still
  // raises.
  template <class T>
  T ou(const char* nom, T defaut) const {
    return present(nom) ? lire<T>(nom) : std::move(defaut);
  }

 private:
  template <class T>
  T lire(const char* nom) const {
    try {
      // `T` must be default-constructible, since decoding fills an existing value.
      T valeur{};
      decoder(corps_.at(nom), valeur);
      return valeur;
    } catch (const Erreur& e) {
      throw Erreur("Argument « " + std::string(nom) + " » invalide : " + e.what());
    } catch (const nlohmann::json::exception&) {
      throw Erreur("Argument « " + std::string(nom) + " » invalide.");
    }
  }

  template <class T>
  struct EstListe : std::false_type {};
  template <class T>
  struct EstListe<std::vector<T>> : std::true_type {};

  // A whole number that `T` holds, compared in its own JSON kind: through a double, 2^63 passed for
  // an int64 (the maximum rounds up to it) and was read as its negative.
  template <class T>
  static bool entierDans(const nlohmann::json& j) {
    using L = std::numeric_limits<T>;
    if (j.is_number_unsigned()) return j.get<std::uint64_t>() <= static_cast<std::uint64_t>(L::max());
    if (j.is_number_integer()) {
      const auto v = j.get<std::int64_t>();
      // An unsigned `T` refuses all negatives here; without this test the conversion to unsigned
      // below would turn -1 into a huge number.
      if (v < 0) return L::is_signed && v >= static_cast<std::int64_t>(L::min());
      return static_cast<std::uint64_t>(v) <= static_cast<std::uint64_t>(L::max());
    }
    if (!j.is_number_float()) return false;
    const double d = j.get<double>();
    // Accepts 3.0 but not 3.5. The upper bound is two to the power `digits`, exact as a double and
    // excluded: 2^31 for a 32-bit int. NaN fails the first comparison.
    return d == std::trunc(d) && d >= static_cast<double>(L::min()) && d < std::ldexp(1.0, L::digits);
  }

  template <class T>
  static void decoder(const nlohmann::json& j, T& valeur) {
    // `bool` must be tested before the integral branch, because it is an integral type itself.
    if constexpr (std::is_same_v<T, bool>) {
      if (!j.is_boolean()) throw Erreur("un booléen est attendu.");
      valeur = j.get<bool>();
    } else if constexpr (std::is_same_v<T, double>) {
      if (!j.is_number()) throw Erreur("un nombre est attendu.");
      valeur = j.get<double>();
    } else if constexpr (std::is_integral_v<T>) {
      if (!entierDans<T>(j)) throw Erreur("un nombre entier est attendu.");
      valeur = j.get<T>();
    } else if constexpr (std::is_same_v<T, std::string>) {
      if (!j.is_string()) throw Erreur("un texte est attendu.");
      valeur = j.get<std::string>();
    } else if constexpr (std::is_enum_v<T>) {
      if (!j.is_string()) throw Erreur("un code texte est attendu.");
      const auto v = depuisCode<T>(j.get_ref<const std::string&>());
      if (!v) {
        std::string possibles;
        for (const auto& c : listeCodes(T{}))
          possibles += (possibles.empty() ? "" : ", ") + std::string(c.code);
        throw Erreur("« " + j.get<std::string>() + " » n'est pas une valeur possible (" + possibles + ").");
      }
      valeur = *v;
    } else if constexpr (EstListe<T>::value) {
      if (!j.is_array()) throw Erreur("une liste est attendue.");
      valeur.clear();
      valeur.reserve(j.size());
      for (std::size_t i = 0; i < j.size(); ++i) {
        try {
          decoder(j[i], valeur.emplace_back());
        } catch (const Erreur& e) {
          // Nested lists add one prefix per level, outermost first: "élément 2 : élément 0 : un
          // nombre est attendu."
          throw Erreur("élément " + std::to_string(i) + " : " + e.what());
        }
      }
    } else {
      if (!j.is_object()) throw Erreur("un objet est attendu.");
      valeur = j.get<T>();
    }
  }

  // A reference, not a copy: the JSON passed to the constructor must outlive this object.
  const nlohmann::json& corps_;
};

}  // namespace merovak
