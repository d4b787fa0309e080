#pragma once
// Key pairs and signatures in minisign's text forms, made with libsodium inside the tests, so that
// no key of the maker is ever needed.
#include <sodium.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/core/base64.hpp"

namespace merovak::test {

struct PaireMinisign {
  std::array<std::uint8_t, 8> id{};
  std::array<std::uint8_t, crypto_sign_PUBLICKEYBYTES> publique{};
  std::array<std::uint8_t, crypto_sign_SECRETKEYBYTES> secrete{};
};

inline PaireMinisign nouvellePaire() {
  if (sodium_init() < 0) throw std::runtime_error("libsodium");
  PaireMinisign p;
  randombytes_buf(p.id.data(), p.id.size());
  crypto_sign_keypair(p.publique.data(), p.secrete.data());
  return p;
}

inline std::string octets(const auto& tableau) {
  return std::string(reinterpret_cast<const char*>(tableau.data()), tableau.size());
}

// The two-line public key text.
inline std::string texteClePublique(const PaireMinisign& p) {
  return "untrusted comment: minisign public key\n" + encoderBase64("Ed" + octets(p.id) + octets(p.publique)) + "\n";
}

// A trusted comment as a release is signed: `minisign -S -t "…"` with the version it carries.
inline std::string commentaireVersion(const std::string& version) {
  return "timestamp:1767225600\tfile:merovak.tar.gz\tversion:" + version;
}

// The four-line signature text; `prehache`: the "ED" form over BLAKE2b-512, else the legacy "Ed".
inline std::string signerMinisign(std::string_view message, const PaireMinisign& p, bool prehache = true,
                                  const std::string& commentaire = "timestamp:1767225600\tfile:merovak.tar.gz") {
  std::array<std::uint8_t, crypto_sign_BYTES> sig{};
  const auto* m = reinterpret_cast<const unsigned char*>(message.data());
  if (prehache) {
    std::array<std::uint8_t, crypto_generichash_BYTES_MAX> h{};
    crypto_generichash(h.data(), h.size(), m, message.size(), nullptr, 0);
    crypto_sign_detached(sig.data(), nullptr, h.data(), h.size(), p.secrete.data());
  } else {
    crypto_sign_detached(sig.data(), nullptr, m, message.size(), p.secrete.data());
  }
  std::string global = octets(sig) + commentaire;
  std::array<std::uint8_t, crypto_sign_BYTES> sigGlobale{};
  crypto_sign_detached(sigGlobale.data(), nullptr, reinterpret_cast<const unsigned char*>(global.data()), global.size(),
                       p.secrete.data());
  return "untrusted comment: signature from minisign secret key\n" +
         encoderBase64(std::string(prehache ? "ED" : "Ed") + octets(p.id) + octets(sig)) + "\ntrusted comment: " +
         commentaire + "\n" + encoderBase64(octets(sigGlobale)) + "\n";
}

}  // namespace merovak::test
