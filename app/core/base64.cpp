/*
 * Converts bytes to Base64 text and back, both ways relying on `kAlphabet`, whose inverse table is
 * built at compile time. The encoder always pads; the decoder also accepts unpadded text and
 * returns nothing on a foreign character.
 */
#include "app/core/base64.hpp"

#include <array>
#include <cstdint>

namespace merovak {

namespace {
constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// -1 marks bytes outside the alphabet, including '='.
constexpr std::array<int, 256> tableInverse() {
  std::array<int, 256> t{};
  t.fill(-1);
  for (size_t i = 0; i < kAlphabet.size(); ++i)
    t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int>(i);
  return t;
}
constexpr auto kInverse = tableInverse();
}  // namespace

std::string encoderBase64(std::string_view octets) {
  std::string res;
  res.reserve((octets.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < octets.size(); i += 3) {
    std::uint32_t n = static_cast<unsigned char>(octets[i]) << 16 |
                      static_cast<unsigned char>(octets[i + 1]) << 8 |
                      static_cast<unsigned char>(octets[i + 2]);
    for (int d = 18; d >= 0; d -= 6) res += kAlphabet[(n >> d) & 63];
  }
  size_t reste = octets.size() - i;
  if (reste > 0) {
    // One leftover byte gives two characters and "==", two give three and "=": "M" becomes "TQ==".
    std::uint32_t n = static_cast<unsigned char>(octets[i]) << 16;
    if (reste == 2) n |= static_cast<unsigned char>(octets[i + 1]) << 8;
    res += kAlphabet[(n >> 18) & 63];
    res += kAlphabet[(n >> 12) & 63];
    res += reste == 2 ? kAlphabet[(n >> 6) & 63] : '=';
    res += '=';
  }
  return res;
}

std::optional<std::string> decoderBase64(std::string_view texte) {
  size_t fin = texte.size();
  if (fin % 4 == 0 && fin > 0 && texte[fin - 1] == '=') fin -= (texte[fin - 2] == '=') ? 2 : 1;
  std::string_view utile = texte.substr(0, fin);
  // A single leftover character carries 6 bits, too few for a byte.
  if (utile.size() % 4 == 1) return std::nullopt;
  std::string res;
  res.reserve(utile.size() * 3 / 4);
  std::uint32_t acc = 0;
  int bits = 0;
  for (char c : utile) {
    int v = kInverse[static_cast<unsigned char>(c)];
    if (v < 0) return std::nullopt;
    acc = (acc << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    // Emits a byte once 8 bits are waiting. Older bits shift out of `acc` harmlessly, as it is
    // unsigned.
    if (bits >= 8) {
      bits -= 8;
      res += static_cast<char>((acc >> bits) & 0xFF);
    }
  }
  return res;
}

}  // namespace merovak
