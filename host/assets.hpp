#pragma once
// The interface's files, compressed with Brotli and compiled into the executable.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace merovak::host {

struct Asset {
  const char* chemin;  // begins with '/'
  const unsigned char* donnees;
  std::size_t tailleCompressee;
  std::size_t taille;
};

// Generated at build time from ui/dist and ontology/.
std::span<const Asset> tableAssets();

// Root → /index.html; the path; else the path followed by ".html"; else /index.html.
// Null only when the table has no index.html.
const Asset* resoudreAsset(std::string_view chemin);

// Decompressed bytes (cached after the first request).
const std::string& contenuAsset(const Asset& asset);

// Media type chosen from the file extension.
std::string typeContenu(std::string_view chemin);

}  // namespace merovak::host
