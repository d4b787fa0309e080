// fake_ollama: the test stand-in for the Ollama runtime as a program.
//   fake_ollama --port N [--models a,b] [--pull-error TEXT] [--hold-pull] [--non-json-line]
//   fake_ollama serve     (what the host runs: address from OLLAMA_HOST, options from FAKE_OLLAMA_MODELS,
//                          FAKE_OLLAMA_PULL_ERROR, FAKE_OLLAMA_HOLD_PULL=1, FAKE_OLLAMA_CHAT (the chat answer's
//                          content), FAKE_OLLAMA_HOLD_CHAT=SECONDS and FAKE_OLLAMA_CHAT_MARK=FILE (a slow chat, and
//                          a file written when it arrives), FAKE_OLLAMA_MISBEHAVE=endless|huge|trickle (every
//                          answer never ends, is 200 MB, or comes one byte every 4 s), FAKE_OLLAMA_SILENT=1 — never
//                          opens its port —, FAKE_OLLAMA_TRACE=FILE — writes how it was started)
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/support/faux_ollama.hpp"

using merovak::test::FauxOllama;
using merovak::test::OptionsFauxOllama;

namespace {

std::vector<std::string> decouper(const std::string& liste) {
  std::vector<std::string> r;
  std::stringstream ss(liste);
  for (std::string m; std::getline(ss, m, ',');)
    if (!m.empty()) r.push_back(m);
  return r;
}

std::string env(const char* nom) {
  const char* v = std::getenv(nom);
  return v ? v : "";
}

void ecrireTrace(const std::string& fichier, int argc, char** argv) {
  nlohmann::json trace = {{"pid", ::getpid()},
                          {"argv", std::vector<std::string>(argv, argv + argc)},
                          {"cwd", std::filesystem::current_path().string()},
                          {"PATH", env("PATH")},
                          {"OLLAMA_HOST", env("OLLAMA_HOST")},
                          {"OLLAMA_MODELS", env("OLLAMA_MODELS")}};
  std::string provisoire = fichier + ".part";
  std::ofstream(provisoire) << trace.dump();
  std::filesystem::rename(provisoire, fichier);
}

}  // namespace

int main(int argc, char** argv) {
  OptionsFauxOllama options;
  int port = 11434;
  std::string adresse = "127.0.0.1";
  bool silencieux = false;

  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "serve") {
    std::string hote = env("OLLAMA_HOST");
    if (auto dp = hote.rfind(':'); dp != std::string::npos) {
      adresse = hote.substr(0, dp);
      port = std::atoi(hote.c_str() + dp + 1);
    }
    options.modeles = decouper(env("FAKE_OLLAMA_MODELS"));
    options.erreurPull = env("FAKE_OLLAMA_PULL_ERROR");
    options.retenirPull = env("FAKE_OLLAMA_HOLD_PULL") == "1";
    options.contenuChat = env("FAKE_OLLAMA_CHAT");
    options.retenueChat = std::chrono::seconds(std::atoi(env("FAKE_OLLAMA_HOLD_CHAT").c_str()));
    options.marqueChat = env("FAKE_OLLAMA_CHAT_MARK");
    const std::string derive = env("FAKE_OLLAMA_MISBEHAVE");
    if (derive == "endless") options.derive = OptionsFauxOllama::Derive::sansFin;
    if (derive == "huge") options.derive = OptionsFauxOllama::Derive::enorme;
    if (derive == "trickle") options.derive = OptionsFauxOllama::Derive::goutteAGoutte;
    silencieux = env("FAKE_OLLAMA_SILENT") == "1";
    if (!env("FAKE_OLLAMA_TRACE").empty()) ecrireTrace(env("FAKE_OLLAMA_TRACE"), argc, argv);
  } else {
    for (size_t i = 0; i < args.size(); ++i) {
      auto valeur = [&]() -> std::string {
        if (i + 1 >= args.size()) {
          std::cerr << args[i] << " attend une valeur\n";
          std::exit(2);
        }
        return args[++i];
      };
      if (args[i] == "--port")
        port = std::atoi(valeur().c_str());
      else if (args[i] == "--models")
        options.modeles = decouper(valeur());
      else if (args[i] == "--pull-error")
        options.erreurPull = valeur();
      else if (args[i] == "--hold-pull")
        options.retenirPull = true;
      else if (args[i] == "--non-json-line")
        options.ligneNonJson = true;
      else {
        std::cerr << "option inconnue : " << args[i] << "\n";
        return 2;
      }
    }
  }

  if (silencieux) {
    // A runtime that starts but never answers: the host must give up and stop it.
    for (;;) ::pause();
  }
  try {
    FauxOllama faux(options);
    faux.servirAuPremierPlan(port, adresse);
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  return 0;
}
