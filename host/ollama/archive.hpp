#pragma once
// The runtime archive: download with progress, SHA-256 check, extraction by the system's tools.
// Every failure throws `Erreur` with the French message the page shows unchanged.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace merovak::host::ollama {

// (bytes received, bytes expected or 0 when unknown)
using ProgressionTelechargement = std::function<void(std::uint64_t, std::uint64_t)>;

// Each piece received, as it is written.
using ReceptionTelechargement = std::function<void(std::string_view)>;

// GET `url` following redirects (certificates checked) into `fichier`. An unfinished file is
// removed so that it is never taken for a cached archive. Failures start with `echec`. `tailleMax`
// (0: none) stops a download announced or grown beyond it; `reception` sees every piece written.
void download_archive(const std::string& url, const std::filesystem::path& fichier,
                      const ProgressionTelechargement& progression,
                      const std::string& echec = "Téléchargement Ollama échoué : ", std::uint64_t tailleMax = 0,
                      const ReceptionTelechargement& reception = {});

// Lower-case hexadecimal SHA-256 of a file. Throws `Erreur` when it cannot be read.
std::string empreinteSha256(const std::filesystem::path& fichier);

// The extracting program and its arguments, chosen by the archive's name in lower case.
std::vector<std::string> commandeExtraction(const std::filesystem::path& archive,
                                            const std::filesystem::path& destination);

// Unpacks `archive` into `destination` (created) and waits for the end. `environnement` gives the
// PATH in which the tool is looked up.
void extract_archive(const std::filesystem::path& archive, const std::filesystem::path& destination,
                     const std::vector<std::string>& environnement);

}  // namespace merovak::host::ollama
