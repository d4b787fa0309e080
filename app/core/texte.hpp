#pragma once
// Small text helpers shared by the subsystems (ASCII rules: model answers and settings are compared
// on ASCII letters; other bytes pass unchanged).
#include <algorithm>
#include <cctype>
#include <string>

namespace merovak {

// Without leading and trailing white space.
inline std::string rogner(const std::string& s) {
  constexpr const char* blancs = " \t\r\n\f\v";
  auto debut = s.find_first_not_of(blancs);
  if (debut == std::string::npos) return {};
  return s.substr(debut, s.find_last_not_of(blancs) - debut + 1);
}

// ASCII letters in lower case.
inline std::string minuscules(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

}  // namespace merovak
