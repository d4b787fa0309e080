#include "app/core/identifiants.hpp"

#include <sys/random.h>

#include <array>
#include <cstdint>
#include <random>

namespace merovak {

std::string nouvelIdentifiant() {
  std::array<std::uint8_t, 16> octets{};
  if (getrandom(octets.data(), octets.size(), 0) != static_cast<ssize_t>(octets.size())) {
    std::random_device alea;  // the kernel call failed: the library's own device is the fallback
    for (auto& o : octets) o = static_cast<std::uint8_t>(alea());
  }
  octets[6] = static_cast<std::uint8_t>((octets[6] & 0x0F) | 0x40);  // version 4
  octets[8] = static_cast<std::uint8_t>((octets[8] & 0x3F) | 0x80);  // variant 10xx: y is 8, 9, a or b
  static constexpr char kHex[] = "0123456789abcdef";
  std::string texte;
  texte.reserve(36);
  for (std::size_t i = 0; i < octets.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) texte += '-';
    texte += kHex[octets[i] >> 4];
    texte += kHex[octets[i] & 0x0F];
  }
  return texte;
}

}  // namespace merovak
