#pragma once
// minisign signatures of update packages, checked with libsodium (Ed25519).
//
// Public key text: an "untrusted comment:" line, then base64 of "Ed" + key id (8 bytes) + key (32).
// Signature text: an "untrusted comment:" line; base64 of the algorithm ("Ed": the package itself is
// signed, "ED": its BLAKE2b-512 digest is) + key id + signature (64); a "trusted comment:" line; base64
// of the global signature (64) over the signature followed by the trusted comment's text.
// A package is accepted only when both signatures verify with the configured key.
#include <sodium.h>

#include <array>
#include <cstdint>
#include <optional>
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

// One signature checked against a package that arrives in pieces. The "ED" form hashes each piece as
// it comes (nothing is kept); the older "Ed" form signs the package itself, so its pieces are kept
// until `verifierPaquet` (callers that cannot hold the package refuse it: see `prehachee`).
// Every failure throws `Erreur` with a French message naming the signature.
class VerificationSignature {
 public:
  // Reads the text and checks that it was made with `cle`'s key id (unreadable text, unknown
  // algorithm, another key).
  VerificationSignature(std::string_view texteSignature, const ClePublique& cle);

  bool prehachee() const { return prehachee_; }
  // The trusted comment, once its global signature verifies (it can be read before the package).
  const std::string& commentaireVerifie() const;

  void ajouter(std::string_view morceau);
  // Throws when the pieces given are not the signed package. Call once.
  void verifierPaquet();

 private:
  ClePublique cle_;
  bool prehachee_ = true;
  std::array<unsigned char, 64> signature_{};
  std::array<unsigned char, 64> globale_{};
  std::string commentaire_;
  crypto_generichash_state etat_{};
  std::string paquet_;  // the "Ed" form only
};

// The whole package at once: the trusted comment after checking everything (package first).
std::string verifierSignature(std::string_view paquet, std::string_view texteSignature, const ClePublique& cle);

// The `version:` field of a trusted comment whose fields are separated by tabs
// ("timestamp:1767225600\tfile:merovak.tar.gz\tversion:0.3.0"); nothing when there is none or it is empty.
std::optional<std::string> versionSignee(std::string_view commentaire);

}  // namespace merovak::updates
