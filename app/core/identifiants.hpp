#pragma once
// Record identifiers: random version-4 UUIDs in lowercase hexadecimal with hyphens.
#include <string>

namespace merovak {

// From the system's cryptographic generator, e.g. "3f2b8c1e-9d4a-4e6f-a1b2-c3d4e5f60718".
std::string nouvelIdentifiant();

}  // namespace merovak
