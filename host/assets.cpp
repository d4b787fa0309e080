/*
 * Maps a request path to an interface file, gives its bytes and names its MIME type.
 * `resoudreAsset` picks an `Asset` descriptor through `chercher`, and `contenuAsset` turns that
 * descriptor into plain bytes, decompressing Brotli data on first use and keeping the result for
 * later calls. `typeContenu` works on the path text alone. The disk table and the content cache
 * are function-level statics, filled lazily and never emptied.
 */
#include "host/assets.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>

namespace merovak::host {

namespace {

// Interface work: MEROVAK_UI_DIR names a built interface folder served instead of the compiled-in
// one, so a rebuilt interface needs no relink. Only the files listed at start-up are served.
struct FichierDisque {
  std::string octets;
  Asset asset{};
};

const std::map<std::string, FichierDisque, std::less<>>& fichiersDisque() {
  static const auto fichiers = [] {
    std::map<std::string, FichierDisque, std::less<>> table;
    const char* dossier = std::getenv("MEROVAK_UI_DIR");
    if (!dossier || !*dossier) return table;
    namespace fs = std::filesystem;
    std::error_code ec;
    // A folder that cannot be opened sets `ec` and yields no entries, so lookups fall back to the
    // compiled-in table.
    for (const auto& e : fs::recursive_directory_iterator(dossier, ec)) {
      if (!e.is_regular_file()) continue;
      std::ifstream in(e.path(), std::ios::binary);
      std::ostringstream tampon;
      tampon << in.rdbuf();
      std::string chemin = "/" + fs::relative(e.path(), dossier).generic_string();
      auto& f = table[chemin];
      f.octets = tampon.str();
    }
    // Descriptors are filled in a second pass because they point into the map's own keys and
    // strings; map nodes keep their addresses, even when the table is returned. The compressed
    // size 0 marks the bytes as raw.
    for (auto& [chemin, f] : table)
      f.asset = Asset{chemin.c_str(), reinterpret_cast<const unsigned char*>(f.octets.data()), 0, f.octets.size()};
    return table;
  }();
  return fichiers;
}

// A path absent from the disk table is still looked up in the compiled-in one, which must be
// sorted by path for the binary search. An entry without data counts as not found.
const Asset* chercher(std::string_view chemin) {
  const auto& disque = fichiersDisque();
  if (auto d = disque.find(chemin); d != disque.end()) return &d->second.asset;
  auto table = tableAssets();
  auto it = std::lower_bound(table.begin(), table.end(), chemin,
                             [](const Asset& a, std::string_view c) { return std::string_view(a.chemin) < c; });
  if (it != table.end() && std::string_view(it->chemin) == chemin && it->donnees) return &*it;
  return nullptr;
}

}  // namespace

// "/devis" tries "/devis", then "/devis.html", then "/index.html"; the result is null only when
// the index itself is missing.
const Asset* resoudreAsset(std::string_view chemin) {
  if (chemin.empty() || chemin == "/") return chercher("/index.html");
  if (auto* a = chercher(chemin)) return a;
  if (auto* a = chercher(std::string(chemin) + ".html")) return a;
  return chercher("/index.html");
}

// The cache key is the descriptor's address, so pass the pointer's target from `resoudreAsset`,
// not a copy. Returned references stay valid because entries are never erased.
const std::string& contenuAsset(const Asset& asset) {
  static std::mutex mutex;
  static std::map<const Asset*, std::string> cache;
  std::lock_guard verrou(mutex);
  auto it = cache.find(&asset);
  if (it != cache.end()) return it->second;
  if (asset.tailleCompressee == 0)
    return cache.emplace(&asset, std::string(reinterpret_cast<const char*>(asset.donnees), asset.taille)).first->second;
  std::string octets(asset.taille, '\0');
  // Holds the buffer's capacity going in and the decoded length coming out; a shorter result is
  // rejected too, and nothing is cached on failure.
  size_t taille = asset.taille;
  if (BrotliDecoderDecompress(asset.tailleCompressee, asset.donnees, &taille,
                              reinterpret_cast<uint8_t*>(octets.data())) != BROTLI_DECODER_RESULT_SUCCESS ||
      taille != asset.taille)
    throw std::runtime_error(std::string("asset corrompu : ") + asset.chemin);
  return cache.emplace(&asset, std::move(octets)).first->second;
}

std::string typeContenu(std::string_view chemin) {
  static const std::map<std::string_view, std::string_view> types = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".webmanifest", "application/manifest+json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".ico", "image/x-icon"},
      {".jpg", "image/jpeg"},
      {".webp", "image/webp"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".ttf", "font/ttf"},
      {".ttl", "text/turtle; charset=utf-8"},
      {".txt", "text/plain; charset=utf-8"},
      {".wasm", "application/wasm"},
      {".map", "application/json"},
  };
  auto point = chemin.rfind('.');
  auto barre = chemin.rfind('/');
  // The dot must follow the last slash: "/v1.2/notice" has no extension, while "/app.js.map" gives
  // ".map". Matching is case-sensitive.
  if (point != std::string_view::npos && (barre == std::string_view::npos || point > barre)) {
    auto it = types.find(chemin.substr(point));
    if (it != types.end()) return std::string(it->second);
  }
  return "application/octet-stream";
}

}  // namespace merovak::host
