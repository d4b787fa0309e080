#pragma once
// The glossary of pricing terms shown by `TermeBtp`: a closed set of entries named by key.
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace merovak::catalogues {

struct TermeBtp {
  std::string cle;
  std::string libelle;
  std::optional<std::string> abreviation;
  std::string aide;
  bool operator==(const TermeBtp&) const = default;
};

// Every entry, in the glossary's order.
const std::vector<TermeBtp>& glossaire();

// The entry of `cle`; raises `Erreur` for a key outside the glossary.
const TermeBtp& termeBtp(const std::string& cle);

// The abbreviation when asked for and the entry has one, else the label.
const std::string& texteTerme(const TermeBtp& terme, bool abrege);

// JSON keys: cle, libelle, abreviation (absent when none), aide.
void to_json(nlohmann::json& j, const TermeBtp& t);

}  // namespace merovak::catalogues
