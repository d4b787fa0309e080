#pragma once
// Field readers shared by the record readers: first literal as text, number, integer, code (class link
// first), JSON; components and the parts common to several records.
#include <nlohmann/json.hpp>

#include "app/graph/index_quads.hpp"
#include "app/graph/lecture.hpp"
#include "app/graph/vocabulaire.hpp"

namespace merovak::graph::champs {

std::string texte(const IndexQuads& idx, std::string_view s, const std::string& p, std::string defaut = {});
std::optional<std::string> texteOpt(const IndexQuads& idx, std::string_view s, const std::string& p);
std::optional<std::int64_t> entierOpt(const IndexQuads& idx, std::string_view s, const std::string& p);
std::int64_t entier(const IndexQuads& idx, std::string_view s, const std::string& p, std::int64_t defaut = 0);
std::optional<std::vector<std::string>> tags(const IndexQuads& idx, std::string_view s);
std::optional<ParametresMarge> marges(const IndexQuads& idx, std::string_view s, const std::string& fc,
                                      const std::string& fop, const std::string& fg, const std::string& ba);
// The components linked from `proprietaire`, by sort index; components without resource are skipped
// with a warning.
std::vector<Composant> lireComposants(const IndexQuads& idx, std::string_view proprietaire,
                                      const std::string& lien, Avertissements& av);
// A work package (catalogue or frozen) on `s`, with the given id.
Ouvrage ouvrageDepuis(const IndexQuads& idx, std::string_view s, std::string id, Avertissements& av);
Client clientDepuis(const IndexQuads& idx, std::string_view s, std::string id, std::string nomDefaut);

template <class E>
std::optional<E> codeLu(const IndexQuads& idx, std::string_view s, const std::string& pLitteral,
                        const std::string& pClasse) {
  for (auto iri : idx.iris(s, pClasse))
    if (auto v = codeDepuisClasse<E>(iri)) return v;
  if (auto l = idx.litteral(s, pLitteral)) return depuisCode<E>(*l);
  return std::nullopt;
}
template <class E>
std::optional<E> codeLitteral(const IndexQuads& idx, std::string_view s, const std::string& p) {
  auto l = idx.litteral(s, p);
  return l ? depuisCode<E>(*l) : std::nullopt;
}
template <class T>
std::optional<T> jsonLu(std::optional<std::string_view> texteJson) {
  if (!texteJson) return std::nullopt;
  try {
    return nlohmann::json::parse(*texteJson).get<T>();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace merovak::graph::champs
