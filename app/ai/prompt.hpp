#pragma once
// What the local model is told: the system prompt and the user message built from a description.
#include <string>

namespace merovak::ai {

extern const char* const PROMPT_SYSTEME_CHIFFRAGE;

// The seven lines of the user message around the trimmed description.
std::string messageUtilisateurChiffrage(const std::string& description);

}  // namespace merovak::ai
