/*
 * Serves the interface and the registered commands over HTTP on 127.0.0.1. A request first passes
 * filtrer, which checks host, session, custom header, origin and announced size; a POST then goes
 * through recevoirCommande, which gathers the body under the command's cap, and repondreCommande,
 * which parses it, runs the command and maps its result or error to an answer. GET routes cover
 * the session cookie, reads, the event stream and the interface's files. Worker threads read the
 * two command maps without a lock, so registration comes before servir. lier must also come first,
 * as the host and origin checks compare against port_.
 */
#include "host/pont.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <thread>

#include "app/core/erreurs.hpp"
#include "app/core/json_corps.hpp"
#include "app/core/texte.hpp"
#include "app/graph/validation.hpp"
#include "host/assets.hpp"

namespace merovak::host {

using nlohmann::json;

namespace {

constexpr const char* kCookie = "merovak_session";
constexpr const char* kMarqueHote = "<!--merovak-host-->";

// Differences are gathered with OR and judged at the end, so the time taken does not tell where
// the first one is. Texts of different lengths are refused at once.
bool egauxTempsConstant(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char d = 0;
  for (size_t i = 0; i < a.size(); ++i) d |= static_cast<unsigned char>(a[i] ^ b[i]);
  return d == 0;
}

// Splits the header on semicolons and trims leading spaces: in "a=1; merovak_session=xyz" the
// second piece gives "xyz". The "=" belongs to the compared prefix, so a longer cookie name that
// begins the same does not match. The first match wins, and an absent cookie gives an empty
// string.
std::string valeurCookie(const std::string& entete, const std::string& nom) {
  size_t pos = 0;
  while (pos < entete.size()) {
    size_t fin = entete.find(';', pos);
    if (fin == std::string::npos) fin = entete.size();
    std::string morceau = entete.substr(pos, fin - pos);
    size_t debut = morceau.find_first_not_of(' ');
    if (debut != std::string::npos) morceau = morceau.substr(debut);
    if (morceau.rfind(nom + "=", 0) == 0) return morceau.substr(nom.size() + 1);
    pos = fin + 1;
  }
  return {};
}

// Works byte by byte on UTF-8: é is C3 A9 and becomes %C3%A9, each half byte indexing hex. The
// unsigned type matters, since a negative char would break both isalnum and the shift.
std::string pourcentEncoder(const std::string& s) {
  static const char* hex = "0123456789ABCDEF";
  std::string r;
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      r += static_cast<char>(c);
    } else {
      r += '%';
      r += hex[c >> 4];
      r += hex[c & 15];
    }
  }
  return r;
}

// Shifting by 20 divides by 1,048,576 and rounds down, so 16u << 20 reads "16 Mo".
std::string texteMio(std::size_t octets) { return std::to_string(octets >> 20) + " Mo"; }

// Above this announced length a body over its cap is not even read to be dropped.
constexpr std::size_t kLimiteVidange = std::size_t{1} << 30;

// Builds one JSON object from either body form. In a multipart body the "arguments" part supplies
// the base object and the other parts are added as binary: a part "plan" sent with file name
// "a.pdf" sets "plan" to the bytes and "planNom" to "a.pdf". Parts are written last, so they
// replace a key of the same name. An empty body means no arguments, and what is thrown here
// becomes a 400 in repondreCommande.
json lireArguments(const httplib::Request& req) {
  if (req.is_multipart_form_data()) {
    json args = json::object();
    if (req.has_file("arguments")) {
      args = lireJson(req.get_file_value("arguments").content);
      if (!args.is_object()) throw std::invalid_argument("arguments");
    }
    for (const auto& [nom, partie] : req.files) {
      if (nom == "arguments") continue;
      args[nom] = json::binary(std::vector<std::uint8_t>(partie.content.begin(), partie.content.end()));
      if (!partie.filename.empty()) args[nom + "Nom"] = partie.filename;
    }
    return args;
  }
  if (req.body.empty()) return json::object();
  json args = lireJson(req.body);
  if (!args.is_object()) throw std::invalid_argument("objet");
  return args;
}

// What an error answer carries beside its name and message: a validation failure's issues.
json detailsErreur(const Erreur& e) {
  // The pointer form of the cast gives null for other kinds of error, which then add no details.
  const auto* validation = dynamic_cast<const graph::GraphValidationError*>(&e);
  if (!validation) return json::object();
  json issues = json::array();
  for (const auto& i : validation->issues()) {
    json j{{"code", i.code}, {"message", i.message}, {"subject", i.subject}};
    if (i.predicate) j["predicate"] = *i.predicate;
    if (i.object) j["object"] = *i.object;
    issues.push_back(std::move(j));
  }
  return {{"issues", std::move(issues)}};
}

}  // namespace

// Walks the tree with its own stack, so deep nesting cannot exhaust the call stack. The stack
// holds pointers into valeur, which must not change meanwhile. NaN is refused as well as infinity;
// integers need no test.
bool nombresFinis(const json& valeur) {
  std::vector<const json*> pile{&valeur};
  while (!pile.empty()) {
    const json* v = pile.back();
    pile.pop_back();
    if (v->is_number_float() && !std::isfinite(v->get<double>())) return false;
    if (v->is_structured())
      for (const auto& e : *v) pile.push_back(&e);
  }
  return true;
}

// Internal mark carried on the request: filtrer sets it when the client accepts Brotli, and
// repondreAsset reads it.
constexpr const char* kAccepteBrotli = "X-Merovak-Accepte-Brotli";

namespace {

// `details` adds its fields to the error object (the `issues` of a validation failure).
void repondreErreurDetaillee(httplib::Response& res, int statut, const std::string& nom, const std::string& message,
                             json details) {
  // The details go in first, so name and message win over a detail that has the same key.
  json erreur = details.is_object() ? std::move(details) : json::object();
  erreur["name"] = nom;
  erreur["message"] = message;
  res.status = statut;
  // With the replace handler, invalid UTF-8 in a message becomes a replacement character; the
  // default handler would throw while the error is being written.
  res.set_content(json{{"error", std::move(erreur)}}.dump(-1, ' ', false, json::error_handler_t::replace),
                  "application/json");
}

}  // namespace

void repondreErreur(httplib::Response& res, int statut, const std::string& nom, const std::string& message) {
  repondreErreurDetaillee(res, statut, nom, message, json::object());
}

std::string dispositionPieceJointe(const std::string& nomDonne) {
  // A name is a name, not a path, and shows in the order it was written: folders and the controls
  // that reverse its display (U+200E/F, U+202A–U+202E, U+2066–U+2069, U+061C) are dropped.
  std::string nom;
  for (std::size_t i = 0; i < nomDonne.size();) {
    const std::size_t debut = i;
    // Reading moves i past the character, which is why the loop has no increment. The original
    // bytes from debut to i are then copied unchanged.
    const char32_t c = lireCaractere(nomDonne, i);
    const bool sens = c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) ||
                      c == 0x061C;
    // A separator discards all that came before it, so "dir/a.pdf" leaves "a.pdf", and "dir/"
    // leaves nothing and falls back to "fichier".
    if (c == '/' || c == '\\')
      nom.clear();
    else if (!sens)
      nom.append(nomDonne, debut, i - debut);
  }
  while (!nom.empty() && nom.front() == '.') nom.erase(0, 1);
  if (nom.empty()) nom = "fichier";
  std::string ascii;
  // The fallback works per byte, so "é.pdf" becomes "__.pdf". Quotes and control bytes are
  // replaced too, as they would end the quoted value or the header line; filename* keeps the full
  // name.
  for (unsigned char c : nom) ascii += (c >= 0x20 && c < 0x7f && c != '"') ? static_cast<char>(c) : '_';
  return "attachment; filename=\"" + ascii + "\"; filename*=UTF-8''" + pourcentEncoder(nom);
}

// The server is built from reglages_, not from the moved parameter, which relies on reglages_
// being declared before serveur_. The handlers below capture this, so a Pont must stay where it
// was built.
Pont::Pont(ReglagesPont reglages)
    : reglages_(std::move(reglages)), serveur_(std::make_unique<ServeurHttp>(reglages_.delaiEntetes)) {
  // Process-wide setting, applied once however many bridges are created.
  static std::once_flag allocateur;
  std::call_once(allocateur, reglerAllocateurPourCorps);
  auto& s = *serveur_;
  // The library knows a single limit for the whole server, so it gets the largest one; the cap of
  // each command is applied separately.
  s.set_payload_max_length(std::max(reglages_.tailleMaxCorps, kTaillePlanMax));
  s.set_keep_alive_timeout(kInactiviteConnexion.count());

  s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) { return filtrer(req, res); });

  // Runs once the answer is written.
  s.set_logger([this](const httplib::Request&, const httplib::Response& res) {
    // The exchange stands last so that only a successful answer, with a callback set, uses up the
    // flag. Being atomic, it lets one thread through when several answers finish together.
    // Redirects count as success.
    if (res.status < 200 || res.status >= 400 || !premiereReponse_ || premiereReponseVue_.exchange(true)) return;
    premiereReponse_();
  });

  // An answer that already has a body, such as one from repondreErreur, is left alone; this fills
  // in those that the library refused with a bare status.
  s.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (!res.body.empty()) return;
    if (res.status == 413)
      repondreErreur(res, 413, "Erreur", "Requête trop volumineuse.");
    else if (res.status == 404)
      repondreErreur(res, 404, "Erreur", "Ressource introuvable.");
    else if (res.status >= 400)
      repondreErreur(res, res.status, "Erreur", "Requête invalide.");
  });

  // Receives what the routes let escape, for instance an exception from a read in lectures_.
  // Rethrowing is how the message is recovered; a thrown value that is no std::exception keeps
  // "inconnue".
  s.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
    std::string message = "inconnue";
    try {
      std::rethrow_exception(ep);
    } catch (const std::exception& e) {
      message = e.what();
    } catch (...) {
    }
    std::cerr << "[merovak] Erreur interne : " << message << std::endl;
    repondreErreur(res, 500, "Erreur", "Erreur interne : " + message);
  });

  // Trades the token in the address for a cookie, then redirects to "/" so that the page opened
  // does not keep the token in its address. HttpOnly hides the cookie from scripts, and
  // SameSite=Strict keeps it off requests started by other sites.
  s.Get("/auth", [this](const httplib::Request& req, httplib::Response& res) {
    if (!egauxTempsConstant(req.get_param_value("token"), reglages_.jeton)) {
      res.status = 401;
      res.set_content("Jeton de session invalide : ouvrez l'adresse affichée par Merovak.", "text/plain; charset=utf-8");
      return;
    }
    res.set_header("Set-Cookie", std::string(kCookie) + "=" + reglages_.jeton + "; HttpOnly; SameSite=Strict; Path=/");
    res.set_header("Cache-Control", "no-store");
    res.set_redirect("/");
  });

  // Routes are tried in the order they are registered. This one must precede the /api/ pattern,
  // which matches "events" too, and the catch-all for files must stay last.
  s.Get("/api/events", [this](const httplib::Request& req, httplib::Response& res) { repondreEvenements(req, res); });
  s.Get(R"(/api/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
    auto it = lectures_.find(req.matches[1].str());
    if (it == lectures_.end()) return repondreErreur(res, 404, "Erreur", "Commande inconnue : " + req.matches[1].str() + ".");
    res.set_header("Cache-Control", "no-store");
    res.set_content(json{{"result", it->second()}}.dump(), "application/json");
  });
  // The body is read under the command's cap: a body over it is read and dropped (never kept), so
  // that the page receives the 413 rather than a reset connection.
  s.Post(R"(/api/(.+))", [this](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& lecteur) {
    recevoirCommande(req, res, lecteur);
  });
  s.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) { repondreAsset(req, res); });
}

// Host, session, custom header, origin and body size, before any route.
httplib::Server::HandlerResponse Pont::filtrer(const httplib::Request& req, httplib::Response& res) {
  // Loopback answers gain nothing from compression, and the library would compress with Brotli's
  // slowest setting (seconds for a large list): without the header it never compresses. The
  // interface's files go out in their stored Brotli form instead. (The library's request is its own
  // non-const object; only its headers are changed here.)
  auto& requete = const_cast<httplib::Request&>(req);
  // A copy of the mark sent by the client is removed first, so its presence later reflects
  // Accept-Encoding alone.
  requete.headers.erase(kAccepteBrotli);
  if (auto it = requete.headers.find("Accept-Encoding"); it != requete.headers.end()) {
    const bool brotli = it->second.find("br") != std::string::npos;
    requete.headers.erase("Accept-Encoding");
    if (brotli) requete.headers.emplace(kAccepteBrotli, "1");
  }
  if (!hoteAutorise(req)) {
    repondreErreur(res, 403, "Erreur", "Requête refusée : hôte non autorisé.");
    return httplib::Server::HandlerResponse::Handled;
  }
  // Only /api/ paths need the session: the interface's files load without it, and /auth is where
  // it is obtained.
  bool api = req.path.rfind("/api/", 0) == 0;
  if (api && !sessionValide(req)) {
    repondreErreur(res, 401, "Erreur", "Session absente ou invalide : ouvrez l'adresse affichée par Merovak.");
    return httplib::Server::HandlerResponse::Handled;
  }
  // A page from another origin cannot add X-Merovak without a CORS preflight, and that OPTIONS
  // request does not carry the header itself, so it is refused at the latest here. A missing
  // Origin is accepted, since clients other than browsers often send none.
  if (req.method != "GET" && req.method != "HEAD") {
    if (req.get_header_value("X-Merovak") != "1") {
      repondreErreur(res, 403, "Erreur", "Requête refusée : en-tête X-Merovak manquant.");
      return httplib::Server::HandlerResponse::Handled;
    }
    if (req.has_header("Origin") && !origineAutorisee(req.get_header_value("Origin"))) {
      repondreErreur(res, 403, "Erreur", "Requête refusée : origine étrangère.");
      return httplib::Server::HandlerResponse::Handled;
    }
    // Comes after the session check, so a caller without a session gets 401 whatever length it
    // announces.
    if (api && refuserCorps(req, res)) return httplib::Server::HandlerResponse::Handled;
  }
  return httplib::Server::HandlerResponse::Unhandled;
}

// The request is const, so the body is gathered in a copy that repondreCommande then reads. An
// unknown command is received under the default JSON cap and gets its 404 afterwards. Both content
// callbacks keep returning true once the cap is passed, because false would stop the reading; trop
// stays set and nothing more is stored.
void Pont::recevoirCommande(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& lecteur) {
  const auto it = commandes_.find(req.matches[1].str());
  const std::size_t tailleMax = it == commandes_.end() ? kTailleJsonMax : it->second.tailleMax;
  httplib::Request copie = req;
  bool trop = false;
  if (req.is_multipart_form_data()) {
    std::multimap<std::string, httplib::MultipartFormData>::iterator dernier = copie.files.end();
    lecteur(
        [&](const httplib::MultipartFormData& partie) {
          // Content chunks do not say which part they belong to, so this iterator remembers the
          // current one. Later insertions in a multimap leave it valid.
          dernier = copie.files.emplace(partie.name, partie);
          return true;
        },
        [&](const char* donnees, std::size_t n) {
          if (dernier == copie.files.end()) return true;
          // Parts count together against the cap.
          std::size_t total = 0;
          for (const auto& [nom, partie] : copie.files) total += partie.content.size();
          // With a cap of 8 MiB, a finished part of 5 MiB leaves 3 MiB for the rest; the first
          // chunk that goes beyond sets trop for good.
          trop = trop || total + n > tailleMax;
          if (!trop) dernier->second.content.append(donnees, n);
          return true;
        });
  } else {
    lecteur([&](const char* donnees, std::size_t n) {
      trop = trop || copie.body.size() + n > tailleMax;
      if (!trop) copie.body.append(donnees, n);
      return true;
    });
  }
  if (trop) {
    copie.files.clear();
    copie.body.clear();
    return repondreErreur(res, 413, "Erreur",
                          "Requête trop volumineuse : cette commande accepte au plus " + texteMio(tailleMax) + ".");
  }
  repondreCommande(copie, res);
}

// Stops the loop without waiting for the thread in servir, which still writes finServir_ after the
// loop ends. That thread must be joined before the object goes away.
Pont::~Pont() { arreter(); }

// Registering a name again replaces both the command and its cap.
void Pont::enregistrer(const std::string& nom, Commande commande, std::size_t tailleMax) {
  commandes_[nom] = Entree{std::move(commande), tailleMax};
}

void Pont::enregistrerLecture(const std::string& nom, std::function<json()> lecture) {
  lectures_[nom] = std::move(lecture);
}

int Pont::lier(int port) {
  // Both ways of binding are brought to one result: the port in use, or a value of zero or less on
  // failure. Port 0 asks the system for a free one, so port_ must keep the result and not the
  // request.
  int p = port == 0 ? serveur_->bind_to_any_port("127.0.0.1") : (serveur_->bind_to_port("127.0.0.1", port) ? port : -1);
  if (p <= 0) throw Erreur("Impossible d'écouter sur 127.0.0.1:" + std::to_string(port) + " (port déjà utilisé ?).");
  serveur_->elargirFileAttente();
  port_ = p;
  return p;
}

void Pont::servir() {
  serveur_->listen_after_bind();
  // Set even when listening fails, so that attendreEcoute does not wait forever for a loop that
  // has ended.
  finServir_ = true;
}

// Also returns when servir has already finished, so a return does not prove that the server is
// listening. It must be paired with a call to servir, or it never ends.
void Pont::attendreEcoute() const {
  // stop() is a no-op until the loop runs: callers wait so that an early stop is not lost.
  while (!serveur_->is_running() && !finServir_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Events are closed before the server stops, since a stream may be waiting up to 15 seconds in
// attendre. Calling this twice is expected: the destructor calls it again after an explicit stop.
void Pont::arreter() {
  evenements_.fermer();
  if (serveur_ && serveur_->is_running()) serveur_->stop();
}

std::string Pont::urlSession() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/auth?token=" + reglages_.jeton;
}

bool Pont::hoteAutorise(const httplib::Request& req) const {
  std::string hote = req.get_header_value("Host");
  std::string p = ":" + std::to_string(port_);
  return hote == "127.0.0.1" + p || hote == "localhost" + p;
}

bool Pont::origineAutorisee(const std::string& origine) const {
  std::string p = ":" + std::to_string(port_);
  return origine == "http://127.0.0.1" + p || origine == "http://localhost" + p;
}

// A wrong Bearer value does not end the check: the cookie is still tried. The 7 skips "Bearer ".
// The configured token must not be empty, because an absent cookie reads as an empty string.
bool Pont::sessionValide(const httplib::Request& req) const {
  std::string autorisation = req.get_header_value("Authorization");
  if (autorisation.rfind("Bearer ", 0) == 0 && egauxTempsConstant(autorisation.substr(7), reglages_.jeton)) return true;
  return egauxTempsConstant(valeurCookie(req.get_header_value("Cookie"), kCookie), reglages_.jeton);
}

// Calls the command directly: the size cap, the check for finite numbers and the mapping of errors
// to statuses belong to the HTTP path, and exceptions reach the caller.
Reponse Pont::executer(const std::string& nom, const json& arguments) const {
  auto it = commandes_.find(nom);
  if (it == commandes_.end()) throw Erreur("Commande inconnue : " + nom + ".");
  return it->second.commande(arguments);
}

// Runs before the body is read: a body far over any cap is refused from its announced length,
// so that nothing of it is received. A body without a length (chunked) is refused too: its size
// would only be known once read. The connection is closed, since the unread body follows on it.
bool Pont::refuserCorps(const httplib::Request& req, httplib::Response& res) const {
  std::size_t tailleMax = kTailleJsonMax;
  // Routing has not run yet, so req.matches is not filled and the name is cut from the path.
  // filtrer calls this for /api/ paths only, which makes the cut valid.
  if (auto it = commandes_.find(req.path.substr(std::char_traits<char>::length("/api/"))); it != commandes_.end())
    tailleMax = it->second.tailleMax;
  std::string message;
  int statut = 0;
  // Two ways to delimit one body: a proxy and this server could read different requests from it.
  if ((req.has_header("Transfer-Encoding") && req.has_header("Content-Length")) ||
      req.get_header_value_count("Content-Length") > 1) {
    statut = 400;
    message = "Requête refusée : longueur du contenu ambiguë (Content-Length avec Transfer-Encoding, ou répété).";
  } else if (!req.has_header("Content-Length")) {
    // Neither header means that the request has no body, so there is nothing to refuse.
    if (!req.has_header("Transfer-Encoding")) return false;
    statut = 411;
    message = "Requête refusée : la taille du contenu doit être annoncée (en-tête Content-Length).";
  } else {
    const std::string texte = req.get_header_value("Content-Length");
    std::size_t taille = 0;
    // The whole text must be digits: a sign, trailing text or an overflowing number fails and ends
    // in the 413 below. Under a 16 MiB cap, an announced 20 MiB passes here and is answered by
    // recevoirCommande, while 2 GiB is refused at once.
    const auto [fin, ec] = std::from_chars(texte.data(), texte.data() + texte.size(), taille);
    // Up to a bound, an oversized body is read and dropped by the command's handler so that the page
    // gets its answer; past it, the connection is closed at once.
    if (ec == std::errc() && fin == texte.data() + texte.size() && taille <= std::max(tailleMax, kLimiteVidange))
      return false;
    statut = 413;
    message = "Requête trop volumineuse : cette commande accepte au plus " + texteMio(tailleMax) + ".";
  }
  repondreErreur(res, statut, "Erreur", message);
  res.set_header("Connection", "close");
  return true;
}

void Pont::repondreCommande(const httplib::Request& req, httplib::Response& res) {
  const std::string nom = req.matches[1].str();
  auto it = commandes_.find(nom);
  if (it == commandes_.end()) {
    // In web mode a missing native/ command is explained as belonging to the desktop application;
    // in other modes it is simply unknown.
    bool native = nom.rfind("native/", 0) == 0;
    return repondreErreur(res, 404, "Erreur",
                          native && reglages_.mode == Mode::Web ? "Commande indisponible hors de l'application de bureau."
                                                                : "Commande inconnue : " + nom + ".");
  }
  // Measures the plain body only. Multipart content sits in req.files and was counted as it
  // arrived.
  if (req.body.size() > it->second.tailleMax)
    return repondreErreur(res, 413, "Erreur",
                          "Requête trop volumineuse : cette commande accepte au plus " +
                              texteMio(it->second.tailleMax) + ".");

  json args;
  try {
    args = lireArguments(req);
  } catch (const std::exception&) {
    return repondreErreur(res, 400, "Erreur", "Requête invalide : le corps doit être un objet JSON.");
  }
  // An Erreur from the command gives 422 with its name and details, and a JSON exception, such as
  // an argument of the wrong type, gives 400. Anything else leaves this method and becomes a 500
  // in the exception handler.
  try {
    Reponse r = it->second.commande(args);
    res.set_header("Cache-Control", "no-store");
    // A file goes out as raw bytes with its own media type. Its warnings travel beside it in a
    // header, percent-encoded because a header cannot hold line breaks or arbitrary UTF-8.
    if (auto* fichier = std::get_if<FichierReponse>(&r)) {
      res.set_header("Content-Disposition", dispositionPieceJointe(fichier->nom));
      if (!fichier->avertissements.empty())
        res.set_header("X-Merovak-Avertissements", pourcentEncoder(json(fichier->avertissements).dump()));
      res.set_content(std::move(fichier->octets), fichier->type);
    } else {
      const json& resultat = std::get<json>(r);
      // JSON has no infinity: the writer would answer null where a number is expected.
      if (!nombresFinis(resultat))
        return repondreErreur(res, 422, "Erreur",
                              "Calcul impossible : un montant dépasse les limites des nombres (valeur infinie).");
      res.set_content(texteResultat(resultat), "application/json");
    }
  } catch (const Erreur& e) {
    repondreErreurDetaillee(res, 422, e.nom(), e.what(), detailsErreur(e));
  } catch (const json::exception& e) {
    repondreErreur(res, 400, "Erreur", std::string("Requête invalide : ") + e.what());
  }
}

void Pont::repondreEvenements(const httplib::Request& req, httplib::Response& res) {
  // Asked before subscribing, so a refused page leaves no subscriber behind.
  if (!ServeurHttp::devenirFlux())
    return repondreErreur(res, 503, "Erreur",
                          "Trop de pages de Merovak ouvertes à la fois : fermez-en quelques-unes puis rechargez celle-ci.");
  auto abonne = evenements_.abonner(req.get_param_value("client"));
  res.set_header("Cache-Control", "no-store");
  res.set_header("X-Accel-Buffering", "no");
  // The provider runs after this method has returned, so both lambdas hold abonne by value. The
  // last one unsubscribes when the library releases the stream, whichever side ended it.
  res.set_chunked_content_provider(
      "text/event-stream",
      [this, abonne](size_t offset, httplib::DataSink& sink) {
        // An immediate first chunk so proxies and the page see the stream open at once.
        if (offset == 0) return sink.write(": ouvert\n\n", 10);
        // Three outcomes: no value ends the stream, an empty frame becomes a ping, and other text
        // is sent as it stands, so it must already be in event-stream form. Lines that start with
        // a colon are comments which the browser ignores; writing one also reveals a closed
        // connection.
        auto trame = evenements_.attendre(abonne, std::chrono::seconds(15));
        if (!trame) return false;
        std::string texte = trame->empty() ? std::string(": ping\n\n") : *trame;
        return sink.write(texte.data(), texte.size());
      },
      [this, abonne](bool) { evenements_.desabonner(abonne); });
}

void Pont::repondreAsset(const httplib::Request& req, httplib::Response& res) {
  // Outside web mode the page learns its mode and version from a generated script. In web mode
  // that path is looked up like any other file.
  bool hote = reglages_.mode != Mode::Web;
  if (hote && req.path == "/merovak-host.js") {
    json objet = {{"mode", nomMode(reglages_.mode)}, {"version", Identite::version}};
    res.set_header("Cache-Control", "no-store");
    res.set_content("window.__MEROVAK_HOST__ = Object.freeze(" + objet.dump() + ");\n", "text/javascript; charset=utf-8");
    return;
  }
  const Asset* asset = resoudreAsset(req.path);
  if (!asset) return repondreErreur(res, 404, "Erreur", "Interface absente de cet exécutable.");
  // The media type and cache rule follow the path of the asset found, not the one requested.
  std::string chemin = asset->chemin;
  std::string type = typeContenu(chemin);
  res.set_header("X-Content-Type-Options", "nosniff");
  if (type.rfind("text/html", 0) == 0) {
    res.set_header("Content-Security-Policy", reglages_.politiqueSecurite);
    res.set_header("Cache-Control", "no-cache");
    std::string html = contenuAsset(*asset);
    // The first marker in the page becomes the host script's tag, or disappears in web mode. A
    // page without the marker is sent unchanged.
    auto pos = html.find(kMarqueHote);
    if (pos != std::string::npos)
      html.replace(pos, std::char_traits<char>::length(kMarqueHote),
                   hote ? "<script src=\"/merovak-host.js\"></script>" : "");
    res.set_content(std::move(html), type);
    return;
  }
  // Files under /assets/ are kept for a year (31,536,000 seconds) without being checked again, so
  // changed content there needs a new file name. Other files are revalidated at each use.
  res.set_header("Cache-Control", chemin.rfind("/assets/", 0) == 0 ? "public, max-age=31536000, immutable" : "no-cache");
  res.set_header("Vary", "Accept-Encoding");
  // The stored bytes go out as they are when the client accepts Brotli and a compressed form
  // exists; otherwise contenuAsset supplies the content. Vary keeps a cache from handing one form
  // to a client that needs the other.
  if (req.has_header(kAccepteBrotli) && asset->tailleCompressee > 0) {
    res.set_header("Content-Encoding", "br");
    res.set_content(std::string(reinterpret_cast<const char*>(asset->donnees), asset->tailleCompressee), type);
    return;
  }
  res.set_content(contenuAsset(*asset), type);
}

}  // namespace merovak::host
