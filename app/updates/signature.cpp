/*
 * Checks a package against a minisign signature and an Ed25519 public key, using libsodium.
 * lireClePublique decodes the key; a VerificationSignature then parses the signature text on
 * construction, takes the package in pieces through ajouter, and gives its verdict in
 * verifierPaquet. commentaireVerifie checks the trusted comment separately, and versionSignee
 * reads a version out of that comment. verifierSignature runs the whole sequence for a package
 * held in memory. Every refusal is an Erreur.
 */
#include "app/updates/signature.hpp"

#include <sodium.h>

#include <optional>
#include <vector>

#include "app/core/base64.hpp"
#include "app/core/erreurs.hpp"
#include "app/core/texte.hpp"

namespace merovak::updates {

namespace {

void initialiserSodium() {
  // sodium_init is safe to call more than once and from several threads.
  if (sodium_init() < 0) throw Erreur("Vérification de la signature impossible : libsodium n'a pas pu démarrer.");
}

// Splits on \n, drops one \r per line, and removes blank lines at the end only, so inner ones
// still count: "a\r\n\n" gives just "a".
std::vector<std::string> lignes(std::string_view texte) {
  std::vector<std::string> r;
  std::size_t debut = 0;
  // `<=` lets the empty piece after a final newline through; substr accepts a start equal to the
  // size.
  while (debut <= texte.size()) {
    auto fin = texte.find('\n', debut);
    auto ligne = texte.substr(debut, fin == std::string_view::npos ? std::string_view::npos : fin - debut);
    if (!ligne.empty() && ligne.back() == '\r') ligne.remove_suffix(1);
    r.emplace_back(ligne);
    if (fin == std::string_view::npos) break;
    debut = fin + 1;
  }
  while (!r.empty() && rogner(r.back()).empty()) r.pop_back();
  return r;
}

bool commencePar(std::string_view s, std::string_view prefixe) { return s.substr(0, prefixe.size()) == prefixe; }

const unsigned char* octets(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

const std::string kIllisible = "Signature de la mise à jour illisible : ";

}  // namespace

ClePublique lireClePublique(std::string_view texte) {
  const std::string invalide = "Clé publique de mise à jour invalide : ";
  auto l = lignes(texte);
  std::optional<std::string> donnees;
  for (const auto& ligne : l) {
    auto r = rogner(ligne);
    if (r.empty() || commencePar(r, "untrusted comment:")) continue;
    if (donnees) throw Erreur(invalide + "une seule ligne de clé est attendue.");
    donnees = decoderBase64(r);
    if (!donnees) throw Erreur(invalide + "la clé n'est pas en base64.");
  }
  if (!donnees) throw Erreur(invalide + "aucune clé.");
  // 42 bytes: 2 for the algorithm, 8 for the key id, 32 for the key itself.
  if (donnees->size() != 42) throw Erreur(invalide + "longueur inattendue.");
  if (donnees->compare(0, 2, "Ed") != 0) throw Erreur(invalide + "algorithme inconnu (Ed25519 attendu).");
  ClePublique c;
  std::copy(donnees->begin() + 2, donnees->begin() + 10, c.id.begin());
  std::copy(donnees->begin() + 10, donnees->end(), c.cle.begin());
  return c;
}

VerificationSignature::VerificationSignature(std::string_view texteSignature, const ClePublique& cle) : cle_(cle) {
  // libsodium has to be initialised before its other functions, including the hash set up at the
  // end of this constructor.
  initialiserSodium();
  auto l = lignes(texteSignature);
  if (l.size() != 4 || !commencePar(l[0], "untrusted comment:") || !commencePar(l[2], "trusted comment: "))
    throw Erreur(kIllisible + "quatre lignes minisign attendues.");
  auto signature = decoderBase64(rogner(l[1]));
  // 74 bytes: 2 for the algorithm, 8 for the key id, 64 for the signature.
  if (!signature || signature->size() != 74) throw Erreur(kIllisible + "ligne de signature invalide.");
  auto globale = decoderBase64(rogner(l[3]));
  if (!globale || globale->size() != crypto_sign_BYTES) throw Erreur(kIllisible + "signature du commentaire invalide.");

  const std::string algorithme = signature->substr(0, 2);
  // "ED" signs the BLAKE2b hash of the package, "Ed" signs the package itself. This flag decides
  // what ajouter stores and what verifierPaquet checks.
  prehachee_ = algorithme == "ED";
  if (!prehachee_ && algorithme != "Ed") throw Erreur(kIllisible + "algorithme inconnu.");
  // Comparing ids gives a wrong key its own message; the proof comes only from the signature
  // checks.
  if (!std::equal(cle.id.begin(), cle.id.end(), octets(*signature) + 2))
    throw Erreur("Signature de la mise à jour refusée : elle n'a pas été faite avec la clé de Merovak.");
  std::copy(octets(*signature) + 10, octets(*signature) + 74, signature_.begin());
  std::copy(octets(*globale), octets(*globale) + crypto_sign_BYTES, globale_.begin());
  // Kept untrimmed, because the global signature covers these exact bytes.
  commentaire_ = l[2].substr(std::string_view("trusted comment: ").size());
  crypto_generichash_init(&etat_, nullptr, 0, crypto_generichash_BYTES_MAX);
}

// The global signature covers the 64 signature bytes followed by the comment, which ties the
// comment to that signature. It says nothing about the package, which is verifierPaquet's job.
const std::string& VerificationSignature::commentaireVerifie() const {
  std::string signe(reinterpret_cast<const char*>(signature_.data()), signature_.size());
  signe += commentaire_;
  if (crypto_sign_verify_detached(globale_.data(), octets(signe), signe.size(), cle_.cle.data()) != 0)
    throw Erreur("Signature de la mise à jour invalide : le commentaire signé a été modifié.");
  return commentaire_;
}

// Hashed mode keeps only the running state; the other mode holds the entire package in memory,
// since Ed25519 needs the full message at once.
void VerificationSignature::ajouter(std::string_view morceau) {
  if (prehachee_)
    crypto_generichash_update(&etat_, octets(morceau), morceau.size());
  else
    paquet_.append(morceau);
}

// Call it once, after the last ajouter: finalising ends the hash state.
void VerificationSignature::verifierPaquet() {
  int resultat;
  if (prehachee_) {
    unsigned char empreinte[crypto_generichash_BYTES_MAX];
    // The output length must equal the one given to crypto_generichash_init, hence the same
    // constant.
    crypto_generichash_final(&etat_, empreinte, sizeof empreinte);
    resultat = crypto_sign_verify_detached(signature_.data(), empreinte, sizeof empreinte, cle_.cle.data());
  } else {
    resultat = crypto_sign_verify_detached(signature_.data(), octets(paquet_), paquet_.size(), cle_.cle.data());
  }
  if (resultat != 0)
    throw Erreur("Signature de la mise à jour invalide : le paquet ne correspond pas à sa signature.");
}

std::string verifierSignature(std::string_view paquet, std::string_view texteSignature, const ClePublique& cle) {
  VerificationSignature v(texteSignature, cle);
  v.ajouter(paquet);
  v.verifierPaquet();
  // Returned as a copy, since `v` ends with this function.
  return v.commentaireVerifie();
}

// Walks tab-separated fields: "timestamp:1\tversion:0.3.0" gives "0.3.0". The first version field
// decides, so an empty one gives nullopt even if another follows. No signature is checked here;
// pass text that commentaireVerifie returned.
std::optional<std::string> versionSignee(std::string_view commentaire) {
  std::size_t debut = 0;
  for (;;) {
    const auto fin = commentaire.find('\t', debut);
    auto champ = rogner(std::string(commentaire.substr(debut, fin == std::string_view::npos ? fin : fin - debut)));
    if (commencePar(champ, "version:")) {
      auto version = rogner(champ.substr(8));
      if (version.empty()) return std::nullopt;
      return version;
    }
    if (fin == std::string_view::npos) return std::nullopt;
    debut = fin + 1;
  }
}

}  // namespace merovak::updates
