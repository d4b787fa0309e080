#pragma once
// The two AI back-ends behind `analyserChantier`: the local Ollama runtime, and the web deployment's
// proxy to a Mistral model. Both answer a normalised `AnalyseChantier` or throw `Erreur` with the
// French message the assistant shows.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ai/analyse.hpp"
#include "app/ai/reglages.hpp"

namespace merovak::ai {

// Deadlines of the calls to an AI service, each over the whole call (appel.hpp). Inference on a
// modest machine takes minutes; a list of models is instant; a pull reports progress every few
// seconds, so its deadline counts from the last progress line.
struct DelaisIa {
  std::chrono::milliseconds ping{std::chrono::seconds(10)};
  std::chrono::milliseconds analyse{std::chrono::minutes(10)};
  std::chrono::milliseconds silencePull{std::chrono::minutes(10)};
};

// A progress line of a pull is about a hundred bytes; a longer one is not the runtime speaking.
inline constexpr std::size_t kLigneMaxPull = 64u << 10;

class BackendIa {
 public:
  virtual ~BackendIa() = default;
  virtual AnalyseChantier analyserChantier(const std::string& description) = 0;
};

struct ResultatPing {
  bool ok = false;
  std::vector<std::string> models;
};
void to_json(nlohmann::json& j, const ResultatPing& p);

class BackendOllama : public BackendIa {
 public:
  // One trailing '/' of the URL is dropped.
  explicit BackendOllama(std::string baseUrl = kUrlOllamaDefaut, std::string modele = kModeleDefaut,
                         DelaisIa delais = {});

  // GET /api/tags: the names of the installed models. Never throws: a runtime that does not answer
  // within its deadline, or answers more than `kTailleMaxReponseIa`, gives `ok` false.
  ResultatPing ping() const;
  // One non-streamed chat request in JSON mode, within the analysis deadline; an answer above
  // `kTailleMaxReponseIa` is refused unread. Every failure is a French sentence, the runtime's own
  // error text cut to a few hundred characters.
  AnalyseChantier analyserChantier(const std::string& description) override;

  const std::string& baseUrl() const { return baseUrl_; }
  const std::string& modele() const { return modele_; }

 private:
  std::string baseUrl_;
  std::string modele_;
  DelaisIa delais_;
};

class BackendProxy : public BackendIa {
 public:
  // `endpoint`: the absolute URL of the web deployment's `/app/api/mistral.php`.
  explicit BackendProxy(std::string endpoint, DelaisIa delais = {});
  AnalyseChantier analyserChantier(const std::string& description) override;

 private:
  std::string endpoint_;
  DelaisIa delais_;
};

// "ollama" gives the local back-end on the settings' URL and model; anything else the proxy on
// `endpointProxy`, which is empty when no web server provides one (throws `Erreur` then).
std::unique_ptr<BackendIa> creerBackendIa(const ReglagesIa& reglages, const std::string& endpointProxy);

// One progress report of a model pull.
struct ProgressionModele {
  std::string status = "téléchargement…";
  double completed = 0;
  double total = 0;
  int percent = 0;  // completed / total rounded, at most 100; 0 without a total
};
void to_json(nlohmann::json& j, const ProgressionModele& p);

// True when the runtime at `url` lists `modele` (compared in lower case).
bool modeleInstalle(const std::string& modele, const std::string& url = kUrlOllamaDefaut);

// POST /api/pull, streamed: every JSON line reports to `surProgression`; a line with `error` ends the
// pull with that text. Returns when the runtime ends the stream. Fails when no line comes for
// `delais.silencePull` or a line runs past `kLigneMaxPull`.
void telechargerModele(const std::string& modele, const std::string& url,
                       const std::function<void(const ProgressionModele&)>& surProgression, DelaisIa delais = {});

}  // namespace merovak::ai
