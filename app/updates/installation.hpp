#pragma once
// Pure: who owns the installed program. A copy under /usr (not /usr/local) was put there by the
// system's package manager (the .deb installs /usr/bin/merovak); the in-app updater must not
// replace files that the package manager tracks, it points the user to it instead.
#include <filesystem>

namespace merovak::updates {

inline constexpr const char* kMessageInstallationSysteme =
    "Cette copie de Merovak a été installée par le gestionnaire de paquets du système : mettez-la à jour "
    "avec lui (par exemple « sudo apt update && sudo apt upgrade »).";

// `executable` as the running program's resolved path; the test is on its lexically normal form.
bool installeeParLeSysteme(const std::filesystem::path& executable);

}  // namespace merovak::updates
