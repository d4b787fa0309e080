#pragma once
// Standard base64 (RFC 4648 alphabet, with padding), as plan files and backups carry bytes in text.
#include <optional>
#include <string>
#include <string_view>

namespace merovak {

std::string encoderBase64(std::string_view octets);
// Nothing when the text is not base64; the final padding may be left out.
std::optional<std::string> decoderBase64(std::string_view texte);

}  // namespace merovak
