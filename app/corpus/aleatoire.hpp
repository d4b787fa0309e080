#pragma once
// The corpus's random source: mulberry32, so that a seed gives the same corpus wherever it is drawn.
#include <cstdint>
#include <span>

namespace merovak::corpus {

class Mulberry32 {
 public:
  // The seed is read as a 32-bit integer: truncated towards zero, then taken modulo 2³² (a value
  // that is not finite gives 0).
  explicit Mulberry32(double graine);

  // A number in [0, 1): the state moves on by 0x6D2B79F5, then is mixed.
  double tirage();
  // lo + floor(tirage × (hi − lo + 1)).
  int entier(int lo, int hi);
  // An index into a list of `taille` elements (taille > 0).
  std::size_t indice(std::size_t taille);
  template <class T>
  const T& choix(std::span<const T> liste) {
    return liste[indice(liste.size())];
  }

 private:
  std::uint32_t etat_;
};

}  // namespace merovak::corpus
