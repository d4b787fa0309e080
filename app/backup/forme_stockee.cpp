#include "app/backup/forme_stockee.hpp"

#include <zstd.h>

#include <memory>

#include "app/backup/fichiers_partages.hpp"
#include "app/core/erreurs.hpp"

namespace merovak::backup {

namespace {

// Fast rather than small: a million statements' text shrinks tens of times at level 1 in a tenth
// of a second, and storing it is what costs.
constexpr int kNiveau = 1;
// A frame announcing more than this is not one of ours.
constexpr unsigned long long kTailleMax = 4ULL << 30;
constexpr std::size_t kMorceau = 1 << 20;

[[noreturn]] void illisible() {
  throw Erreur("Sauvegarde locale illisible (contenu compressé endommagé).");
}

struct LibererCompression {
  void operator()(ZSTD_CCtx* c) const { ZSTD_freeCCtx(c); }
};

// One frame, with the size of the text in its header and a checksum at its end; written piece by piece, so that no buffer of
// the text's size is set aside for an output many times smaller.
std::string compresser(std::string_view texte) {
  std::unique_ptr<ZSTD_CCtx, LibererCompression> cx(ZSTD_createCCtx());
  if (!cx) throw std::bad_alloc();
  ZSTD_CCtx_setParameter(cx.get(), ZSTD_c_compressionLevel, kNiveau);
  ZSTD_CCtx_setParameter(cx.get(), ZSTD_c_checksumFlag, 1);
  ZSTD_CCtx_setPledgedSrcSize(cx.get(), texte.size());
  std::string sortie;
  std::unique_ptr<char[]> morceau(new char[kMorceau]);
  ZSTD_inBuffer entree{texte.data(), texte.size(), 0};
  for (;;) {
    ZSTD_outBuffer out{morceau.get(), kMorceau, 0};
    const auto reste = ZSTD_compressStream2(cx.get(), &out, &entree, ZSTD_e_end);
    if (ZSTD_isError(reste)) throw Erreur(std::string("Compression de la sauvegarde impossible : ") + ZSTD_getErrorName(reste));
    sortie.append(morceau.get(), out.pos);
    if (reste == 0) return sortie;
  }
}

std::size_t tailleTrame(std::string_view valeur) {
  const auto n = ZSTD_findFrameCompressedSize(valeur.data(), valeur.size());
  if (ZSTD_isError(n)) illisible();
  return n;
}

}  // namespace

ValeurStockee formeStockee(db::Connexion& cx, std::string_view texte, std::optional<std::size_t> finSection) {
  if (!finSection || *finSection > texte.size()) {
    auto avecReferences = remplacerFichiersParReferences(cx, texte);
    return {avecReferences ? std::move(*avecReferences) : std::string(texte), false};
  }
  const auto suite = texte.substr(*finSection);
  ValeurStockee v{compresser(texte.substr(0, *finSection)), true};
  if (auto avecReferences = remplacerFichiersParReferences(cx, suite))
    v.octets += *avecReferences;
  else
    v.octets += suite;
  return v;
}

std::string_view partieEnClair(std::string_view valeur, bool compressee) {
  return compressee ? valeur.substr(tailleTrame(valeur)) : valeur;
}

std::string texteStocke(db::Connexion& cx, const db::Statement& st, int colonne,
                        std::vector<std::string>* avertissements) {
  const auto valeur = st.octets(colonne);
  if (!st.estBlob(colonne)) return developperReferences(cx, valeur, avertissements);
  const auto trame = tailleTrame(valeur);
  const auto taille = ZSTD_getFrameContentSize(valeur.data(), trame);
  if (taille == ZSTD_CONTENTSIZE_UNKNOWN || taille == ZSTD_CONTENTSIZE_ERROR || taille > kTailleMax) illisible();
  const auto suite = developperReferences(cx, valeur.substr(trame), avertissements);
  std::string texte;
  texte.resize(static_cast<std::size_t>(taille) + suite.size());
  const auto lus = ZSTD_decompress(texte.data(), static_cast<std::size_t>(taille), valeur.data(), trame);
  if (ZSTD_isError(lus) || lus != taille) illisible();
  texte.replace(static_cast<std::size_t>(taille), suite.size(), suite);
  return texte;
}

}  // namespace merovak::backup
