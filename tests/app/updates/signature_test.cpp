/*
 * Checks the verification of minisign signatures over update packages. Test helpers make the key
 * pairs and signature texts, and lireClePublique reads the public key. Verification then runs
 * either in one call to verifierSignature or through VerificationSignature, which takes the
 * signature first, then the package in pieces, and gives its verdict in verifierPaquet. Refusals
 * are matched on the text of the Erreur, so a case passes only when it fails for the expected
 * reason.
 */
#include "app/updates/signature.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "app/core/base64.hpp"
#include "app/core/erreurs.hpp"
#include "tests/support/minisign.hpp"

namespace merovak::updates {
namespace {

using test::nouvellePaire;
using test::signerMinisign;
using test::texteClePublique;

// The explicit length of 15 (7 + 1 + 7) keeps the NUL byte and what follows it; without it the
// string would stop after 7 characters. The total is 5015 bytes, more than one 4096-byte piece.
const std::string kPaquet = std::string("merovak\0binaire", 15) + std::string(5000, 'x');

// Replaces line `n` (0-based) of a signature text.
std::string remplacerLigne(const std::string& texte, int n, const std::string& ligne) {
  std::string r;
  int i = 0;
  std::size_t debut = 0;
  while (debut < texte.size()) {
    auto fin = texte.find('\n', debut);
    r += (i == n ? ligne : texte.substr(debut, fin - debut)) + "\n";
    // Steps past the newline just found, so the text must end with one. The new line is given
    // without its newline, which is added above.
    debut = fin + 1;
    ++i;
  }
  return r;
}

TEST(Signature, AccepteLesDeuxFormesDeMinisign) {
  const auto paire = nouvellePaire();
  const auto cle = lireClePublique(texteClePublique(paire));
  for (bool prehache : {true, false}) {
    SCOPED_TRACE(prehache ? "ED (BLAKE2b-512)" : "Ed (legacy)");
    // On success the call returns the trusted comment without its prefix, so the tab inside it
    // must survive unchanged.
    EXPECT_EQ(verifierSignature(kPaquet, signerMinisign(kPaquet, paire, prehache, "timestamp:1\tfile:m.tar.gz"), cle),
              "timestamp:1\tfile:m.tar.gz");
  }
  // Windows line ends, as a signature file edited on Windows carries.
  auto texte = signerMinisign(kPaquet, paire);
  std::string crlf;
  for (char c : texte) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_NO_THROW(verifierSignature(kPaquet, crlf, cle));
}

// One way to spoil a valid signature. `preparer` returns the signature text and may change the
// package through its reference, which is how a package gets altered after signing; `message` is a
// fragment expected in the error.
struct CasRefus {
  const char* nom;
  std::function<std::string(const test::PaireMinisign&, std::string& paquet, ClePublique& cle)> preparer;
  const char* message;
};

TEST(Signature, RefusNommeLaSignature) {
  const CasRefus cas[] = {
      {"tampered package (one byte)",
       [](const auto& p, std::string& paquet, ClePublique&) {
         // Signing comes before the change, otherwise the signature would match the altered
         // package.
         auto s = signerMinisign(paquet, p);
         // Flips the lowest bit of one byte in the filler, turning an 'x' into a 'y' and leaving
         // the length unchanged.
         paquet[100] ^= 1;
         return s;
       },
       "le paquet ne correspond pas à sa signature"},
      {"tampered package, legacy form",
       [](const auto& p, std::string& paquet, ClePublique&) {
         auto s = signerMinisign(paquet, p, false);
         paquet += "!";
         return s;
       },
       "le paquet ne correspond pas à sa signature"},
      {"another key pair",
       [](const auto&, std::string& paquet, ClePublique&) { return signerMinisign(paquet, nouvellePaire()); },
       "elle n'a pas été faite avec la clé de Merovak"},
      {"another key under the same key id",
       [](const auto& p, std::string& paquet, ClePublique&) {
         auto autre = nouvellePaire();
         // With the key id copied, the id comparison passes and only the signature check itself
         // can refuse, hence a different message from the case above.
         autre.id = p.id;
         return signerMinisign(paquet, autre);
       },
       "le paquet ne correspond pas à sa signature"},
      {"trusted comment changed after signing",
       [](const auto& p, std::string& paquet, ClePublique&) {
         return remplacerLigne(signerMinisign(paquet, p), 2, "trusted comment: timestamp:9999999999\tfile:autre");
       },
       "le commentaire signé a été modifié"},
      {"global signature of another comment",
       [](const auto& p, std::string& paquet, ClePublique&) {
         auto vraie = signerMinisign(paquet, p, true, "a");
         auto autre = signerMinisign(paquet, p, true, "b");
         // Starting at size - 2 skips the final newline, so rfind finds the one before the last
         // line. The trailing newline is then dropped because remplacerLigne adds its own.
         auto ligne = autre.substr(autre.rfind('\n', autre.size() - 2) + 1);
         ligne.pop_back();
         return remplacerLigne(vraie, 3, ligne);
       },
       "le commentaire signé a été modifié"},
      {"three lines only",
       [](const auto& p, std::string& paquet, ClePublique&) {
         auto s = signerMinisign(paquet, p);
         // Keeps the text up to and including the third newline, which removes the global
         // signature.
         return s.substr(0, s.rfind('\n', s.size() - 2) + 1);
       },
       "illisible"},
      {"signature line not base64",
       [](const auto& p, std::string& paquet, ClePublique&) {
         return remplacerLigne(signerMinisign(paquet, p), 1, "###");
       },
       "illisible"},
      {"unknown algorithm",
       [](const auto& p, std::string& paquet, ClePublique&) {
         auto s = signerMinisign(paquet, p);
         // Takes the text between the first and second newlines, the package signature, and
         // decodes it to reach its raw bytes.
         auto brut = *decoderBase64(s.substr(s.find('\n') + 1, s.find('\n', s.find('\n') + 1) - s.find('\n') - 1));
         // The first two bytes name the algorithm; "EX" is neither "ED" nor "Ed".
         brut[1] = 'X';
         return remplacerLigne(s, 1, encoderBase64(brut));
       },
       "algorithme inconnu"},
      {"empty text", [](const auto&, std::string&, ClePublique&) { return std::string(); }, "illisible"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    const auto paire = nouvellePaire();
    auto cle = lireClePublique(texteClePublique(paire));
    std::string paquet = kPaquet;
    // Must run before the verification, since it may alter `paquet`. The key pair and the package
    // copy are new for each case, so no change leaks into the next.
    const auto texte = c.preparer(paire, paquet, cle);
    try {
      verifierSignature(paquet, texte, cle);
      ADD_FAILURE() << "accepted";
    } catch (const Erreur& e) {
      EXPECT_NE(std::string(e.what()).find("Signature de la mise à jour"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

// The package may arrive in pieces of any size; its trusted comment can be read before any of it.
TEST(Signature, VerifieUnPaquetArriveEnMorceaux) {
  const auto paire = nouvellePaire();
  const auto cle = lireClePublique(texteClePublique(paire));
  const auto texte = signerMinisign(kPaquet, paire, true, "timestamp:1\tversion:0.3.0");
  // With 5015 bytes, pieces of 7 leave a last one of 3 and pieces of 4096 leave 919; substr
  // shortens the last piece by itself.
  for (std::size_t morceau : {std::size_t{1}, std::size_t{7}, std::size_t{4096}, kPaquet.size()}) {
    SCOPED_TRACE(morceau);
    // A new object for each size, as the pieces added build up inside it.
    VerificationSignature v(texte, cle);
    EXPECT_TRUE(v.prehachee());
    EXPECT_EQ(v.commentaireVerifie(), "timestamp:1\tversion:0.3.0");
    for (std::size_t i = 0; i < kPaquet.size(); i += morceau) v.ajouter(std::string_view(kPaquet).substr(i, morceau));
    EXPECT_NO_THROW(v.verifierPaquet());
  }
  VerificationSignature tronque(texte, cle);
  // One byte short; the lack shows only when verifierPaquet closes the check.
  tronque.ajouter(std::string_view(kPaquet).substr(0, kPaquet.size() - 1));
  EXPECT_THROW(tronque.verifierPaquet(), Erreur) << "a package cut short";
}

TEST(Signature, VersionDuCommentaireSigne) {
  // A field counts only if it starts with "version:" right after a tab or at the start of the
  // comment. Its value is trimmed, and an empty one gives no version.
  const std::pair<const char*, std::optional<std::string>> cas[] = {
      {"timestamp:1767225600\tfile:merovak.tar.gz\tversion:0.3.0", "0.3.0"},
      {"version:1.0.0-beta.2\ttimestamp:1", "1.0.0-beta.2"},
      {"timestamp:1\tversion: 0.3.1 ", "0.3.1"},
      {"timestamp:1767225600\tfile:merovak.tar.gz", std::nullopt},  // minisign's default comment
      {"timestamp:1\tversion:", std::nullopt},
      {"timestamp:1 version:0.3.0", std::nullopt},  // fields are separated by tabs
      {"timestamp:1\tfile:version:0.3.0", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [commentaire, version] : cas) {
    SCOPED_TRACE(commentaire);
    EXPECT_EQ(versionSignee(commentaire), version);
  }
}

TEST(Signature, ClePubliqueMalFormee) {
  const auto paire = nouvellePaire();
  const auto ligneCle = texteClePublique(paire).substr(texteClePublique(paire).find('\n') + 1);
  EXPECT_NO_THROW(lireClePublique(ligneCle)) << "the comment line may be left out";
  // "Ed" plus 10 bytes is too short for a minisign key, which takes 42 bytes: 2 for the algorithm,
  // 8 for the id and 32 for the key. "Xx" plus 40 has the right length, so only the algorithm is
  // at fault.
  const std::pair<std::string, const char*> cas[] = {
      {"", "aucune clé"},
      {"untrusted comment: seul\n", "aucune clé"},
      {"untrusted comment: x\n@@@\n", "base64"},
      {"untrusted comment: x\n" + encoderBase64("Ed" + std::string(10, 'a')) + "\n", "longueur"},
      {"untrusted comment: x\n" + encoderBase64("Xx" + std::string(40, 'a')) + "\n", "algorithme"},
      {ligneCle + ligneCle, "une seule ligne"},
  };
  for (const auto& [texte, raison] : cas) {
    try {
      lireClePublique(texte);
      ADD_FAILURE() << "accepted: " << texte;
    } catch (const Erreur& e) {
      EXPECT_NE(std::string(e.what()).find(raison), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace merovak::updates
