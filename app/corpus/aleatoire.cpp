/*
 * Turns a seed into repeatable pseudo-random numbers, with integer and index draws that scale a
 * fraction in [0, 1).
 */
#include "app/corpus/aleatoire.hpp"

#include <cmath>

namespace merovak::corpus {

namespace {

std::uint32_t versUint32(double x) {
  if (!std::isfinite(x)) return 0;
  // fmod keeps the sign of x, so a negative remainder is raised by 2³²: -1 becomes 4294967295.
  // Casting a negative double straight to unsigned would be undefined.
  double r = std::fmod(std::trunc(x), 4294967296.0);
  if (r < 0) r += 4294967296.0;
  return static_cast<std::uint32_t>(r);
}

}  // namespace

Mulberry32::Mulberry32(double graine) : etat_(versUint32(graine)) {}

double Mulberry32::tirage() {
  // Unsigned 32-bit arithmetic wraps exactly as the reference's Math.imul and `| 0` do.
  etat_ += 0x6D2B79F5u;
  std::uint32_t t = (etat_ ^ (etat_ >> 15)) * (1u | etat_);
  t = (t + (t ^ (t >> 7)) * (61u | t)) ^ t;
  return static_cast<double>(t ^ (t >> 14)) / 4294967296.0;
}

int Mulberry32::entier(int lo, int hi) {
  return lo + static_cast<int>(std::floor(tirage() * (hi - lo + 1)));
}

std::size_t Mulberry32::indice(std::size_t taille) {
  return static_cast<std::size_t>(std::floor(tirage() * static_cast<double>(taille)));
}

}  // namespace merovak::corpus
