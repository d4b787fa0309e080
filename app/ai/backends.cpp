/*
 * Talks over HTTP to the service that turns a site description into an AnalyseChantier, either a
 * local Ollama runtime or a web proxy, depending on the settings. Each call splits the URL into a
 * client and a path prefix, then goes through appelBorne with a deadline and a size limit. The
 * analyses turn a missing answer into a French error, check the status, read the JSON and end in
 * normaliserAnalyse. The runtime can also be asked for its models or told to download one, which
 * is followed line by line while the answer arrives.
 */
#include "app/ai/backends.hpp"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "app/ai/annulation.hpp"
#include "app/ai/appel.hpp"
#include "app/ai/prompt.hpp"
#include "app/core/erreurs.hpp"
#include "app/core/texte.hpp"
#include "app/core/url.hpp"

namespace merovak::ai {

using nlohmann::json;

void to_json(json& j, const ResultatPing& p) { j = json{{"ok", p.ok}, {"models", p.models}}; }

void to_json(json& j, const ProgressionModele& p) {
  j = json{{"status", p.status}, {"completed", p.completed}, {"total", p.total}, {"percent", p.percent}};
}

namespace {

// The client knows only the origin of the URL, so every request path has to start with prefixe.
struct Cible {
  std::unique_ptr<httplib::Client> client;
  std::string prefixe;  // the URL's own path, before /api/…
};

// Gives nothing for a URL that cannot be parsed. The final slash goes because callers append paths
// that begin with one: "/ia/" becomes "/ia", and the request "/ia/api/tags".
std::optional<Cible> cible(const std::string& url) {
  auto u = analyserUrl(url);
  if (!u) return std::nullopt;
  Cible c{std::make_unique<httplib::Client>(u->origine()), u->chemin};
  if (!c.prefixe.empty() && c.prefixe.back() == '/') c.prefixe.pop_back();
  // Connecting has its own short limit, so a host that does not accept connections is noticed in
  // seconds even when the read timeout is ten minutes.
  c.client->set_connection_timeout(std::chrono::seconds(5));
  c.client->enable_server_certificate_verification(true);
  return c;
}

// For the calls that report failure by throwing; ping uses cible directly because it must not
// throw.
Cible cibleOuErreur(const std::string& url, const std::string& message) {
  auto c = cible(url);
  if (!c) throw Erreur(message);
  return std::move(*c);
}

// The `error` member of a JSON body, when it has one, cut for a message.
std::optional<std::string> erreurDuCorps(const std::string& corps) {
  // Parsing without exceptions gives a discarded value for bad input, which is not an object, so
  // an HTML error page ends in the caller's own fallback text.
  json j = json::parse(corps, nullptr, false);
  if (!j.is_object() || !j.contains("error") || j["error"].is_null()) return std::nullopt;
  return extraitPourMessage(j["error"].is_string() ? j["error"].get<std::string>() : j["error"].dump());
}

bool succes(int statut) { return statut >= 200 && statut < 300; }

// Only whole minutes are written as minutes: 600 s gives "10 min" but 90 s stays "90 s". Fractions
// of a second are cut off.
std::string duree(std::chrono::milliseconds d) {
  const auto secondes = std::chrono::duration_cast<std::chrono::seconds>(d).count();
  return secondes >= 60 && secondes % 60 == 0 ? std::to_string(secondes / 60) + " min" : std::to_string(secondes) + " s";
}

httplib::Request requeteJson(std::string chemin, const json& corps) {
  httplib::Request req;
  req.method = "POST";
  req.path = std::move(chemin);
  req.headers = {{"Content-Type", "application/json"}};
  req.body = corps.dump();
  return req;
}

// The failures every call shares; answers for a peer that did answer.
void leverSiEchec(const ReponseIa& r, std::chrono::milliseconds delai, const std::string& injoignable) {
  switch (r.issue) {
    case IssueAppel::annule:
      throw Erreur(kMessageAppelIaAnnule);
    case IssueAppel::delaiDepasse:
      throw Erreur("Le moteur IA n’a pas répondu dans le délai de " + duree(delai) +
                   " : réessayez, ou choisissez un modèle plus léger.");
    case IssueAppel::tropVolumineuse:
      throw Erreur("Réponse du moteur IA trop volumineuse (plus de " + std::to_string(kTailleMaxReponseIa >> 20) +
                   " Mo) : elle a été ignorée.");
    case IssueAppel::injoignable:
    case IssueAppel::interrompu:
      throw Erreur(injoignable);
    // An HTTP error status also arrives here as an answer, so callers must still test the status
    // afterwards.
    case IssueAppel::reponse:
      return;
  }
}

// A member that is absent or of another type keeps its default, so an unusual line still gives a
// usable report.
ProgressionModele progression(const json& ligne) {
  ProgressionModele p;
  if (auto s = ligne.find("status"); s != ligne.end() && s->is_string()) p.status = s->get<std::string>();
  if (auto c = ligne.find("completed"); c != ligne.end() && c->is_number()) p.completed = c->get<double>();
  if (auto t = ligne.find("total"); t != ligne.end() && t->is_number()) p.total = t->get<double>();
  // The test avoids a division by zero. Completed 1 of 3 gives 33, and 250 of 200 would give 125
  // but is held at 100.
  if (p.total > 0)
    p.percent = static_cast<int>(std::clamp(std::round(p.completed / p.total * 100), 0.0, 100.0));
  return p;
}

}  // namespace

BackendOllama::BackendOllama(std::string baseUrl, std::string modele, DelaisIa delais)
    : baseUrl_(std::move(baseUrl)), modele_(std::move(modele)), delais_(delais) {
  if (!baseUrl_.empty() && baseUrl_.back() == '/') baseUrl_.pop_back();
}

ResultatPing BackendOllama::ping() const {
  ResultatPing r;
  auto c = cible(baseUrl_);
  if (!c) return r;
  c->client->set_read_timeout(delais_.ping);
  httplib::Request req;
  req.method = "GET";
  req.path = c->prefixe + "/api/tags";
  const auto res = appelBorne(*c->client, std::move(req), {delais_.ping, kTailleMaxReponseIa});
  if (res.issue != IssueAppel::reponse || !succes(res.statut)) return r;
  json corps = json::parse(res.corps, nullptr, false);
  // Set before the list is examined: a successful status proves the runtime is there, even if the
  // body is unreadable and no names follow.
  r.ok = true;
  if (!corps.is_object() || !corps.contains("models") || !corps["models"].is_array()) return r;
  for (const auto& m : corps["models"])
    if (m.is_object() && m.contains("name") && m["name"].is_string() && !m["name"].get<std::string>().empty())
      r.models.push_back(m["name"].get<std::string>());
  return r;
}

AnalyseChantier BackendOllama::analyserChantier(const std::string& description) {
  auto c = cibleOuErreur(baseUrl_, "Adresse Ollama invalide : « " + extraitPourMessage(baseUrl_) + " ».");
  c.client->set_read_timeout(delais_.analyse);
  c.client->set_write_timeout(delais_.analyse);
  // Without streaming, the answer comes as one body that can be parsed whole. num_predict caps the
  // generated tokens and num_ctx sets the window shared by prompt and answer, so 2000 of 8192
  // leaves 6192 for the two messages.
  json requete = {
      {"model", modele_},
      {"stream", false},
      {"format", "json"},
      {"messages", json::array({{{"role", "system"}, {"content", PROMPT_SYSTEME_CHIFFRAGE}},
                                {{"role", "user"}, {"content", messageUtilisateurChiffrage(description)}}})},
      {"options", {{"temperature", 0.35}, {"num_predict", 2000}, {"num_ctx", 8192}}},
  };
  const auto res = appelBorne(*c.client, requeteJson(c.prefixe + "/api/chat", requete), {delais_.analyse, kTailleMaxReponseIa});
  leverSiEchec(res, delais_.analyse,
               "Ollama injoignable sur " + baseUrl_ + " : le moteur IA local n’est pas démarré.");
  // Tested before the general status check so that a missing model gets a message with the command
  // that installs it.
  if (res.statut == 404)
    throw Erreur("Modèle « " + modele_ + " » introuvable. Lance : ollama pull " + modele_);
  if (!succes(res.statut))
    throw Erreur(erreurDuCorps(res.corps).value_or("Ollama indisponible (" + std::to_string(res.statut) + ")"));

  json corps = json::parse(res.corps, nullptr, false);
  if (corps.is_discarded())
    throw Erreur("Ollama a renvoyé un JSON illisible : la réponse n’est pas du JSON.");
  // A successful status can still carry an error member, and its text says more than the
  // empty-answer message below.
  if (auto e = erreurDuCorps(res.corps)) throw Erreur(*e);
  // Stays empty when the message or its content is missing or of the wrong type, so all those
  // cases end in the same error.
  std::string contenu;
  if (corps.is_object() && corps.contains("message") && corps["message"].is_object()) {
    const json& m = corps["message"];
    if (m.contains("content") && m["content"].is_string()) contenu = m["content"].get<std::string>();
  }
  if (rogner(contenu).empty()) throw Erreur("Réponse Ollama vide.");
  // The content is a string that should itself contain JSON, hence this second reading. Whatever
  // it throws is turned into an Erreur with a shortened detail.
  try {
    return normaliserAnalyse(extraireJson(contenu));
  } catch (const std::exception& e) {
    std::string detail = e.what();
    throw Erreur(detail.empty() ? "Ollama a renvoyé un JSON illisible."
                                : "Ollama a renvoyé un JSON illisible : " + extraitPourMessage(detail));
  }
}

BackendProxy::BackendProxy(std::string endpoint, DelaisIa delais) : endpoint_(std::move(endpoint)), delais_(delais) {}

AnalyseChantier BackendProxy::analyserChantier(const std::string& description) {
  auto c = cibleOuErreur(endpoint_, "Adresse du service IA invalide : « " + extraitPourMessage(endpoint_) + " ».");
  c.client->set_read_timeout(delais_.analyse);
  // Here the prefix is the complete path, and "/" replaces an empty one because a request needs a
  // path. Only the description is sent, without prompt or model name.
  const auto res = appelBorne(*c.client, requeteJson(c.prefixe.empty() ? "/" : c.prefixe, json{{"description", description}}),
                              {delais_.analyse, kTailleMaxReponseIa});
  leverSiEchec(res, delais_.analyse, "Service IA injoignable (" + endpoint_ + ").");
  if (!succes(res.statut))
    throw Erreur(erreurDuCorps(res.corps).value_or("Erreur service IA (" + std::to_string(res.statut) + ")"));
  json corps = json::parse(res.corps, nullptr, false);
  if (corps.is_discarded()) throw Erreur("Le service IA a renvoyé une réponse illisible.");
  // The body is the analysis itself, so there is no text to extract it from as with Ollama.
  return normaliserAnalyse(corps);
}

std::unique_ptr<BackendIa> creerBackendIa(const ReglagesIa& reglages, const std::string& endpointProxy) {
  if (reglages.kind == "ollama")
    return std::make_unique<BackendOllama>(reglages.ollamaBaseUrl, reglages.ollamaModel);
  if (endpointProxy.empty())
    throw Erreur(
        "Le service IA distant (Mistral) n’est pas disponible sur ce poste : aucun serveur web ne fournit "
        "/app/api/mistral.php. Choisissez « Ollama (local) » dans les réglages de l’assistant.");
  return std::make_unique<BackendProxy>(endpointProxy);
}

// The whole name must match, including any tag after a colon. False covers both a runtime that
// does not answer and a model that is not listed.
bool modeleInstalle(const std::string& modele, const std::string& url) {
  auto ping = BackendOllama(url, modele).ping();
  std::string voulu = minuscules(modele);
  return ping.ok && std::any_of(ping.models.begin(), ping.models.end(),
                                [&](const std::string& nom) { return minuscules(nom) == voulu; });
}

void telechargerModele(const std::string& modele, const std::string& url,
                       const std::function<void(const ProgressionModele&)>& surProgression, DelaisIa delais) {
  std::string base = url;
  if (!base.empty() && base.back() == '/') base.pop_back();
  auto c = cibleOuErreur(base, "Adresse Ollama invalide : « " + extraitPourMessage(url) + " ».");
  c.client->set_read_timeout(delais.silencePull);

  // The receiver can only answer true or false, so it leaves its reason for stopping in these
  // variables, and the code after the call turns them into errors.
  bool recu = false, ligneTropLongue = false;
  std::string tampon;
  std::optional<std::string> erreurFlux;
  std::exception_ptr exception;

  auto recevoir = [&](std::string_view donnees, Echeance& echeance) {
    recu = recu || !donnees.empty();
    tampon.append(donnees);
    // Network chunks do not follow line ends: one may carry several lines or half of one. Complete
    // lines are consumed here, and the rest waits in the buffer for the next chunk.
    for (size_t fin; (fin = tampon.find('\n')) != std::string::npos;) {
      std::string ligne = rogner(std::string_view(tampon).substr(0, fin));
      tampon.erase(0, fin + 1);
      if (ligne.empty()) continue;
      json j = json::parse(ligne, nullptr, false);
      if (!j.is_object()) continue;
      // Only a JSON object postpones the deadline; blank or unreadable lines do not keep a stalled
      // download alive.
      echeance.repousser();
      if (j.contains("error") && !j["error"].is_null()) {
        erreurFlux = extraitPourMessage(j["error"].is_string() ? j["error"].get<std::string>() : j["error"].dump());
        return false;
      }
      try {
        if (surProgression) surProgression(progression(j));
      } catch (...) {
        // The exception is kept and rethrown after the call, so it does not travel through the
        // HTTP code.
        exception = std::current_exception();
        return false;
      }
    }
    // Measured once the complete lines are gone, so the limit applies to the unfinished tail:
    // above 65536 bytes without a line end, the download stops.
    ligneTropLongue = tampon.size() > kLigneMaxPull;
    return !ligneTropLongue;
  };

  const auto res = appelBorne(*c.client, requeteJson(c.prefixe + "/api/pull", json{{"name", modele}, {"stream", true}}),
                              {delais.silencePull, kTailleMaxReponseIa}, recevoir);
  // The receiver's own reasons come first, since a stop it asked for would otherwise be reported
  // as a connection failure.
  if (exception) std::rethrow_exception(exception);
  if (erreurFlux) throw Erreur(*erreurFlux);
  if (ligneTropLongue) throw Erreur("Téléchargement modèle échoué : la réponse d’Ollama n’est pas un suivi de progression.");
  // Handled before leverSiEchec because the deadline here measures silence, not the length of the
  // call, and needs its own wording.
  if (res.issue == IssueAppel::delaiDepasse)
    throw Erreur("Téléchargement modèle interrompu : Ollama n’a donné aucune nouvelle depuis " + duree(delais.silencePull) +
                 ".");
  leverSiEchec(res, delais.silencePull, "Téléchargement modèle échoué : Ollama injoignable sur " + base + ".");
  if (!succes(res.statut))
    throw Erreur(erreurDuCorps(res.corps).value_or("Téléchargement modèle échoué (" + std::to_string(res.statut) + ")"));
  if (!recu) throw Erreur("Réponse Ollama vide.");
}

}  // namespace merovak::ai
