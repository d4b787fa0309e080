/*
 * Turns the configuration into a running Ollama server, or into a thrown message.
 * `ensure_ollama_running` probes the port, then tries a runtime directory, then the search path,
 * then an installation followed by the directory again. Each start goes the same way: spawn,
 * record the process id in the shared `OllamaProcess`, poll the port, and stop the child if the
 * deadline passes. Installation is serialised by a mutex and goes through a cached archive, a
 * digest check and a staging directory. The files on disk are the only record of what is
 * installed.
 */
#include "host/ollama/runtime.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/core/erreurs.hpp"
#include "app/core/texte.hpp"
#include "host/ollama/archive.hpp"
#include "host/ollama/processus.hpp"

namespace merovak::host::ollama {

namespace fs = std::filesystem;
using nlohmann::json;

void to_json(json& j, const OllamaRuntimeStatus& s) {
  // `version` is sent as null when unknown, so the page finds the same keys in every answer.
  j = json{{"ready", s.ready},
           {"source", s.source},
           {"version", s.version ? json(*s.version) : json(nullptr)},
           {"modelsDir", s.modelsDir},
           {"host", s.host},
           {"message", s.message}};
}

std::optional<std::string> read_runtime_version(const fs::path& dossier) {
  std::ifstream in(dossier / "VERSION");
  if (!in) return std::nullopt;
  std::stringstream ss;
  ss << in.rdbuf();
  std::string version = rogner(ss.str());
  if (version.empty()) return std::nullopt;
  return version;
}

RuntimeOllama::RuntimeOllama(ConfigurationRuntime config, OllamaProcess& etat,
                             std::function<void(const json&)> progression)
    : config_(std::move(config)), etat_(etat), progression_(std::move(progression)) {}

OllamaRuntimeStatus RuntimeOllama::statut(bool ready, std::string source, std::optional<std::string> version,
                                          const fs::path& modeles, std::string message) const {
  return {ready, std::move(source), std::move(version), modeles.string(), config_.url(), std::move(message)};
}

// Existence is the whole test for a usable runtime directory; execute permission is not looked at.
// A path that cannot be examined counts as absent, because the error code is dropped.
bool RuntimeOllama::contientExecutable(const fs::path& dossier) const {
  std::error_code ec;
  return fs::exists(dossier / kPlateforme.executable, ec);
}

// The parent is made with default permissions, then the last level by mkdir, so that mode 0700
// applies from its creation. An existing directory is accepted and keeps the mode it has.
fs::path RuntimeOllama::ollama_models_dir() const {
  if (config_.dossierDonnees.empty())
    throw Erreur("app_data_dir: dossier de données de l’application inconnu");
  fs::path dossier = config_.dossierDonnees / "ollama-models";
  std::error_code ec;
  fs::create_directories(config_.dossierDonnees, ec);
  // Private like the rest of the data directory.
  if (!ec && ::mkdir(dossier.c_str(), 0700) != 0 && errno != EEXIST) ec.assign(errno, std::generic_category());
  if (ec) throw Erreur("mkdir models: " + ec.message());
  return dossier;
}

fs::path RuntimeOllama::ollama_runtime_dir() const {
  if (config_.dossierDonnees.empty())
    throw Erreur("app_data_dir: dossier de données de l’application inconnu");
  return config_.dossierDonnees / "ollama-runtime";
}

std::optional<fs::path> RuntimeOllama::resource_runtime_dir() const {
  if (!config_.dossierRessources) return std::nullopt;
  const fs::path& r = *config_.dossierRessources;
  // The first candidate holding the executable wins. The last one is relative to the working
  // directory, as is the third with the default `dossierSources`.
  for (const fs::path& candidat :
       {r / "ollama", r / "resources" / "ollama", config_.dossierSources / "resources" / "ollama",
        fs::path("resources") / "ollama"})
    if (contientExecutable(candidat)) return candidat;
  return std::nullopt;
}

std::optional<fs::path> RuntimeOllama::locate_runtime_dir() const {
  if (auto b = resource_runtime_dir()) return b;
  // Without this test `ollama_runtime_dir` would throw, whereas here an unresolved data directory
  // just means that nothing is installed.
  if (config_.dossierDonnees.empty()) return std::nullopt;
  fs::path installe = ollama_runtime_dir();
  if (contientExecutable(installe)) return installe;
  return std::nullopt;
}

bool RuntimeOllama::runtime_port_open() const {
  return portOuvert(config_.adresse, config_.port, config_.delaiSonde);
}

bool RuntimeOllama::wait_until_ready() const {
  auto debut = std::chrono::steady_clock::now();
  for (;;) {
    // The deadline is tested before each probe. With 45 s and a 250 ms interval, a port that
    // refuses at once is probed at most 180 times; slow probes lower that number. `interrompu_` is
    // never reset, so after `interrompre` later waits fail immediately too.
    if (interrompu_ || std::chrono::steady_clock::now() - debut >= config_.delaiDemarrage) return false;
    if (runtime_port_open()) return true;
    std::this_thread::sleep_for(config_.intervalleSonde);
  }
}

void RuntimeOllama::demarrer(const std::string& programme, std::vector<std::string> environnement,
                             std::optional<fs::path> dossier, const std::string& echecLancement) {
  pid_t pid = -1;
  try {
    // A successful spawn proves only that the program began; the caller must still run
    // `wait_until_ready`.
    pid = lancer(Lancement{programme, {"serve"}, std::move(environnement), std::move(dossier)});
  } catch (const std::system_error& e) {
    throw Erreur(echecLancement.empty() ? "Échec démarrage Ollama (" + programme + "): " + e.code().message()
                                        : echecLancement);
  }
  // A broken slot: the child keeps running, unrecorded.
  if (!etat_.placer(pid)) throw Erreur("verrou Ollama");
}

OllamaRuntimeStatus RuntimeOllama::ensure_ollama_running() {
  fs::path modeles = ollama_models_dir();
  // First what is already there: a runtime that answers, one shipped or installed by the
  // application, one installed on the system; only then the checked download.
  if (runtime_port_open()) {
    // The version is read from the directory found on disk, not asked of the server that answers,
    // which may come from elsewhere.
    auto d = locate_runtime_dir();
    return statut(true, "already_running", d ? read_runtime_version(*d) : std::nullopt, modeles,
                  "Ollama déjà disponible sur ce poste.");
  }
  if (auto s = demarrerDossier(modeles)) return *s;
  if (auto s = demarrerDepuisPath(modeles)) return *s;
  // A failed installation throws from here with its own message. The general message below is left
  // for the case where no digest is configured or no directory is found afterwards.
  if (!config_.empreinteArchive.empty()) {
    install_ollama_runtime();
    if (auto s = demarrerDossier(modeles)) return *s;
  }
  throw Erreur(kMessageSansRuntime);
}

// Works on a copy, so `config_` stays as given. Any OLLAMA_HOST or OLLAMA_MODELS inherited from
// the host is replaced, which keeps the child on the address that `runtime_port_open` probes.
std::vector<std::string> RuntimeOllama::environnementEnfant(const fs::path& modeles) const {
  std::vector<std::string> env = config_.environnement;
  definirEnvironnement(env, "OLLAMA_HOST", config_.hote());
  definirEnvironnement(env, "OLLAMA_MODELS", modeles.string());
  return env;
}

std::optional<OllamaRuntimeStatus> RuntimeOllama::demarrerDossier(const fs::path& modeles) {
  auto d = locate_runtime_dir();
  if (!d) return std::nullopt;
  std::vector<std::string> env = environnementEnfant(modeles);
  std::string path = valeurEnvironnement(config_.environnement, "PATH").value_or("");
  // The runtime's own directory is searched first: /r with a PATH of /usr/bin becomes /r:/usr/bin
  // on Linux.
  definirEnvironnement(env, "PATH", d->string() + kPlateforme.separateurPath + path);
  demarrer((*d / kPlateforme.executable).string(), std::move(env), *d, "");
  if (!wait_until_ready()) {
    // Stopping before the throw empties the slot and waits for the child, so a retry does not
    // start beside it.
    stop_runtime_child(etat_);
    throw Erreur("Le runtime Ollama n’a pas répondu à temps.");
  }
  auto b = resource_runtime_dir();
  std::error_code ec;
  // `locate_runtime_dir` prefers the resource directory, so a match means the shipped runtime was
  // used. If the comparison fails, the answer is "installed".
  bool embarque = b && fs::equivalent(*b, *d, ec);
  return statut(true, embarque ? "bundled" : "installed", read_runtime_version(*d), modeles, "Runtime Ollama démarré.");
}

// Failing to spawn is no error here, and lets the caller go on to the download. A program that
// starts but does not answer throws instead, which ends the search without any download.
std::optional<OllamaRuntimeStatus> RuntimeOllama::demarrerDepuisPath(const fs::path& modeles) {
  pid_t pid = -1;
  try {
    pid = lancer(Lancement{kPlateforme.nomExecutable, {"serve"}, environnementEnfant(modeles), std::nullopt});
  } catch (const std::system_error&) {
    return std::nullopt;  // none on the search path
  }
  // A broken slot: the child keeps running, unrecorded.
  if (!etat_.placer(pid)) throw Erreur("verrou Ollama");
  if (!wait_until_ready()) {
    stop_runtime_child(etat_);
    throw Erreur(
        "Ollama est installé sur ce poste mais n’a pas répondu à temps. Réessayez ; si le problème persiste, "
        "redémarrez l’ordinateur.");
  }
  return statut(true, "path", std::nullopt, modeles, "Ollama démarré depuis le PATH système.");
}

// Starts nothing and downloads nothing, but does create the models directory if it is missing.
OllamaRuntimeStatus RuntimeOllama::ollama_runtime_info() {
  fs::path modeles = ollama_models_dir();
  auto d = locate_runtime_dir();
  auto version = d ? read_runtime_version(*d) : std::nullopt;
  if (runtime_port_open()) return statut(true, "unknown", version, modeles, "Ollama répond.");
  return statut(false, "stopped", version, modeles, "Ollama non démarré.");
}

OllamaRuntimeStatus RuntimeOllama::install_ollama_runtime() {
  fs::path modeles = ollama_models_dir();
  fs::path runtime = ollama_runtime_dir();
  // Two installations at once would write the same archive and directory.
  std::lock_guard verrou(installation_);
  // Tested under the lock, so a second caller that waited for the first finds its result here and
  // does not download again.
  if (contientExecutable(runtime))
    return statut(runtime_port_open(), "installed", read_runtime_version(runtime), modeles,
                  "Runtime Ollama déjà installé.");
  if (auto b = resource_runtime_dir())
    return statut(false, "bundled", read_runtime_version(*b), modeles,
                  "Runtime embarqué disponible (pas de téléchargement).");

  // The digest is compared as text with lower-case output, so a configured "AB12" must become
  // "ab12" first.
  std::string attendue = config_.empreinteArchive;
  std::transform(attendue.begin(), attendue.end(), attendue.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  // No digest to check the download against: nothing unchecked is ever installed.
  if (attendue.empty()) throw Erreur(kMessageSansRuntime);

  std::string url = config_.urlPublication + "/" + config_.version + "/" + config_.nomArchive;
  if (config_.dossierCache.empty()) throw Erreur("app_cache_dir: dossier de cache de l’application inconnu");
  std::error_code ec;
  fs::create_directories(config_.dossierCache, ec);
  if (ec) throw Erreur("mkdir cache : " + ec.message());

  fs::path archive = config_.dossierCache / config_.nomArchive;
  // An archive already in the cache is reused, but goes through the same digest check as a new
  // one. The file is named without `config_.version`, so one left by another version is caught
  // only by that check.
  if (!fs::exists(archive, ec)) {
    int dernier = -1;
    download_archive(url, archive, [&](std::uint64_t recu, std::uint64_t total) {
      // 50 bytes of 200 give 25; an unknown size gives -1, which is reported as 0 below. In that
      // case the step counts MiB: 3145728 bytes shifted by 20 give 3.
      int pourcent = total ? static_cast<int>(std::min<std::uint64_t>(100, recu * 100 / total)) : -1;
      // One report per percent (per MiB without a known size), not per network chunk.
      int pas = total ? pourcent : static_cast<int>(recu >> 20);
      if (pas == dernier || !progression_) return;
      dernier = pas;
      progression_({{"tache", "runtime-ollama"},
                    {"status", "téléchargement…"},
                    {"completed", recu},
                    {"total", total},
                    {"percent", std::max(pourcent, 0)}});
    });
  }
  std::string obtenue = empreinteSha256(archive);
  if (obtenue != attendue) {
    fs::remove(archive, ec);
    throw Erreur(
        "Téléchargement Ollama échoué : l’archive " + config_.nomArchive +
        " ne correspond pas à l’empreinte SHA-256 attendue (archive supprimée, elle sera téléchargée à "
        "nouveau).");
  }

  // Unpacked beside its place and renamed into it only once complete: a failed extraction that
  // left bin/ollama behind would otherwise count as installed.
  fs::path chantier = runtime;
  chantier += ".partiel";
  // Clears what an interrupted run may have left, so that old files do not mix with the new ones.
  fs::remove_all(chantier, ec);
  try {
    extract_archive(archive, chantier, config_.environnement);
    if (!contientExecutable(chantier))
      throw Erreur(std::string("Binaire ") + kPlateforme.nomExecutable + " introuvable après extraction.");
    {
      // VERSION is written before the rename, so the directory appears in its final place with its
      // version. The flush makes a failed open or write visible, and the enclosing block closes
      // the file before the move.
      std::ofstream version(chantier / "VERSION", std::ios::trunc);
      if (version) version << config_.version;
      if (!version.flush()) throw Erreur("Écriture du runtime Ollama impossible : " + std::string(std::strerror(errno)));
    }
    // A rename cannot replace a directory that still has content, so the old one goes first. Its
    // removal error is overwritten by the rename's, which alone decides the outcome.
    fs::remove_all(runtime, ec);
    fs::rename(chantier, runtime, ec);
    if (ec) throw Erreur("Installation du runtime Ollama impossible : " + ec.message());
  } catch (...) {
    // Only the staging directory is dropped; the checked archive stays in the cache for the next
    // attempt.
    fs::remove_all(chantier, ec);
    throw;
  }
  // Not ready, because installing starts nothing: `ensure_ollama_running` does that afterwards
  // through `demarrerDossier`.
  return statut(false, "installed", config_.version, modeles, "Runtime Ollama installé.");
}

}  // namespace merovak::host::ollama
