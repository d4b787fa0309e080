#pragma once
// A request body's JSON text in, its value out, and a command's result written as its answer: what
// the bridge does with every JSON command, kept here so that the benchmarks measure the same path.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace merovak {

// Parses `texte` as nlohmann::json::parse would, with the same value for every text it accepts
// (the last of duplicate keys wins; integers above 2^64 and below -2^63 read as doubles; only "-0"
// reads as an unsigned 0, not a signed one: equal, and written alike) and a
// `nlohmann::json::exception` for every text it refuses (broken syntax, invalid UTF-8, lone
// surrogates, unescaped control characters, numbers beyond a double, trailing text).
// simdjson reads the text, several times faster on large bodies; the few texts it refuses that
// nlohmann accepts (huge integers, nesting past 1,024 levels) go through nlohmann's parser.
nlohmann::json lireJson(std::string_view texte);

// Turns off glibc's fast bins (mallopt M_MXFAST 0) for the whole process; the bridge calls it once
// when it starts. A large body's value is some hundred thousand small blocks: once freed, they sat in
// the fast bins until the next large allocation merged them all back (malloc_consolidate), which cost
// about as much as reading the body; freed blocks now merge as they are freed.
void reglerAllocateurPourCorps();

// `{"result": …}` as the answer to a command; invalid UTF-8 in a text is replaced, not refused.
std::string texteResultat(const nlohmann::json& resultat);

}  // namespace merovak
