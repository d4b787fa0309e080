#pragma once
// Saving a downloaded file into the user's Downloads folder, under its own name, never over an
// existing file.
#include <filesystem>
#include <string>
#include <string_view>

namespace merovak::host {

// The XDG download folder named by a user-dirs.dirs text (`XDG_DOWNLOAD_DIR="$HOME/…"`), or empty when
// it names none or names the home folder itself.
std::filesystem::path dossierDepuisUserDirs(std::string_view userDirs, const std::filesystem::path& maison);

// The user's Downloads folder: the XDG one, else ~/Téléchargements when it exists, else ~/Downloads.
std::filesystem::path dossierTelechargementsUtilisateur();

// The first of `nom` made safe, "nom (1).ext", "nom (2).ext"… that names no file in `dossier`.
std::filesystem::path cheminLibre(const std::filesystem::path& dossier, std::string_view nom);

// Writes `octets` into `dossier` (created when missing) as `nom` made safe, or "nom (1).ext",
// "nom (2).ext"… when taken; answers the path written. Raises `Erreur` when it cannot be written.
std::filesystem::path enregistrerTelechargement(const std::filesystem::path& dossier, std::string_view nom,
                                                std::string_view octets);

}  // namespace merovak::host
