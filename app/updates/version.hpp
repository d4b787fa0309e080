#pragma once
// Pure: ordering of release versions ("0.2.0", "v0.3.1", "1.0.0-beta.2"), so that only a newer
// release counts as an update.
#include <optional>
#include <string>
#include <string_view>

namespace merovak::updates {

// Negative, 0 or positive as `a` is older than, the same as or newer than `b`. Numeric parts compare
// as numbers (0.10.0 is newer than 0.9.9), a missing part counts as 0 (1.2 = 1.2.0), a leading "v" is
// ignored, and a pre-release ("1.0.0-beta") comes before its release. Nothing when either text is not
// a version (empty, a part that is not a number).
std::optional<int> comparerVersions(std::string_view a, std::string_view b);

// True only when `candidate` is a version and is newer than `courante`.
bool estPlusRecente(std::string_view candidate, std::string_view courante);

}  // namespace merovak::updates
