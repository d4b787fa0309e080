#pragma once
// minisign signatures of update packages, checked with libsodium (Ed25519).
//
// Public key text: an "untrusted comment:" line, then base64 of "Ed" + key id (8 bytes) + key (32).
// Signature text: an "untrusted comment:" line; base64 of the algorithm ("Ed": the package itself is
// signed, "ED": its BLAKE2b-512 digest is) + key id + signature (64); a "trusted comment:" line; base64
// of the global signature (64) over the signature followed by the trusted comment's text.
// A package is accepted only when both signatures verify with the configured key.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace merovak::updates {

struct ClePublique {
  std::array<std::uint8_t, 8> id{};
  std::array<std::uint8_t, 32> cle{};
};

// Reads the two-line text form (the comment line may be left out). Throws `Erreur` when it is not a
// minisign Ed25519 public key.
ClePublique lireClePublique(std::string_view texte);

// The signature's trusted comment after checking everything; throws `Erreur` with a French message
// naming the signature when the text is unreadable, made with another key, or when the package or the
// trusted comment was changed.
std::string verifierSignature(std::string_view paquet, std::string_view texteSignature, const ClePublique& cle);

}  // namespace merovak::updates
