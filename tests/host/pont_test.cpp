/*
 * Checks what the host answers over HTTP: who may call it, which bodies it accepts, how it serves
 * the interface, and how events and preferences travel. Tests that need a host start their own
 * HoteTest, so no state passes between them. Requests go through h.client() when status, headers
 * or raw body matter, and through h.commande(), which returns the status with the parsed JSON,
 * when only the command's answer does. enteteSeule goes below both, on a raw socket, because it
 * has to leave a request body unfinished.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include <atomic>
#include <thread>

#include "host/assets.hpp"
#include "tests/host/hote_test_support.hpp"

namespace merovak::test {

using nlohmann::json;

TEST(Pont, ControlesDeRequete) {
  HoteTest h;
  std::string hote = "127.0.0.1:" + std::to_string(h.port);
  std::string session = std::string("Bearer ") + kJeton;
  struct Cas {
    const char* nom;
    const char* methode;
    std::string chemin;
    httplib::Headers entetes;
    int attendu;
  };
  const Cas cas[] = {
      {"sans session", "POST", "/api/app/info", {{"X-Merovak", "1"}}, 401},
      {"jeton faux", "POST", "/api/app/info", {{"Authorization", "Bearer faux"}, {"X-Merovak", "1"}}, 401},
      {"hôte étranger", "GET", "/", {{"Host", "evil.example:" + std::to_string(h.port)}}, 403},
      {"hôte étranger avec session", "POST", "/api/app/info",
       {{"Host", "evil.example"}, {"Authorization", session}, {"X-Merovak", "1"}}, 403},
      {"sans X-Merovak", "POST", "/api/app/info", {{"Authorization", session}}, 403},
      {"origine étrangère", "POST", "/api/app/info",
       {{"Authorization", session}, {"X-Merovak", "1"}, {"Origin", "http://evil.example"}}, 403},
      {"autre port", "POST", "/api/app/info",
       {{"Authorization", session}, {"X-Merovak", "1"}, {"Origin", "http://127.0.0.1:1"}}, 403},
      {"origine propre", "POST", "/api/app/info",
       {{"Authorization", session}, {"X-Merovak", "1"}, {"Origin", "http://localhost:" + std::to_string(h.port)}}, 200},
      {"hôte localhost", "POST", "/api/app/info",
       {{"Host", "localhost:" + std::to_string(h.port)}, {"Authorization", session}, {"X-Merovak", "1"}}, 200},
      {"commande inconnue", "POST", "/api/rien/du-tout", {{"Authorization", session}, {"X-Merovak", "1"}}, 404},
      {"page sans session", "GET", "/devis/abc", {}, 200},
  };
  for (const auto& c : cas) {
    auto cli = h.client();
    auto r = std::string(c.methode) == "GET" ? cli.Get(c.chemin.c_str(), c.entetes)
                                             : cli.Post(c.chemin.c_str(), c.entetes, "{}", "application/json");
    // A false result means that no HTTP answer came back. The fatal assertion stops here, since
    // r->status would then have nothing to read.
    ASSERT_TRUE(r) << c.nom;
    EXPECT_EQ(r->status, c.attendu) << c.nom;
    // rfind with position 0 is a starts-with test. It keeps the refused GET of "/" out of the JSON
    // parsing, because the error object is required of /api/ answers only.
    if (r->status >= 400 && c.chemin.rfind("/api/", 0) == 0) {
      EXPECT_FALSE(json::parse(r->body)["error"]["message"].get<std::string>().empty()) << c.nom;
    }
  }
}

TEST(Pont, CorpsInvalidesEtTropGros) {
  HoteTest h;
  auto cli = h.client();
  // Valid JSON, 5000 arrays deep. Sent alone it fails because the top level is not an object, and
  // after {"valeur": it fails because the closing brace is missing. Further down the same text,
  // properly closed, must be accepted, so depth is not what gets it refused.
  const std::string profond = std::string(5000, '[') + std::string(5000, ']');
  // Several kinds of bad body share one answer: broken syntax, valid JSON that is not an object, a
  // byte that is not UTF-8, a lone surrogate, a raw control character, a number beyond the range
  // of a double (1e400, where the limit is about 1.8e308) and text after the closing brace.
  const std::string corpsInvalides[] = {"{pas du json", "[1,2]", "\"texte\"", "{\"cle\":\"\xff\"}",
                                        R"({"cle":"\ud800"})", "{\"cle\":\"a\x01\"}", R"({"valeur":1e400})",
                                        R"({"cle":"x"} en trop)", profond, "{\"valeur\":" + profond};
  for (const auto& corps : corpsInvalides) {
    auto r = cli.Post("/api/prefs/set", h.entetesSession(), corps, "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400) << corps.substr(0, 40);
    EXPECT_EQ(json::parse(r->body)["error"]["message"], "Requête invalide : le corps doit être un objet JSON.");
  }
  // Texts that read as nlohmann reads them: the last duplicate wins, a huge integer reads as a double,
  // nesting deeper than the fast parser's limit still parses.
  const std::pair<std::string, json> corpsLus[] = {
      {R"({"montant":"douze","montant":2500})", "2\u202f500,00\u00a0€"},
      {R"({"montant":100000000000000000000000})", "99\u202f999\u202f999\u202f999\u202f999\u202f991\u202f611\u202f392,00\u00a0€"},
      {R"({"montant":2500,"x":)" + profond + "}", "2\u202f500,00\u00a0€"},
  };
  // The expected strings show how the number was read. 10^23 has no exact double, and the nearest
  // one is 99999999999999991611392, which is what the formatted amount spells out. In the first
  // row, keeping "douze" instead of 2500 would give an error and not an amount.
  for (const auto& [corps, attendu] : corpsLus) {
    auto r = cli.Post("/api/pricing/formaterMontant", h.entetesSession(), corps, "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200) << corps.substr(0, 40) << r->body;
    EXPECT_EQ(json::parse(r->body)["result"], attendu) << corps.substr(0, 40);
  }
  // A body over its command's cap is read and dropped, and the page gets its 413.
  std::string gros(17u << 20, ' ');
  // 17 << 20 is 17,825,792 bytes, one MiB over the cap of 16 MiB (16,777,216). The content is
  // blank, so a host that parsed before measuring would answer 400 and not 413.
  auto r = cli.Post("/api/prefs/set", h.entetesSession(), gros, "application/json");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 413);
  EXPECT_EQ(json::parse(r->body)["error"]["message"], "Requête trop volumineuse : cette commande accepte au plus 16 Mo.");
  // The host still answers after the refusals above. A well-formed object that lacks an argument
  // is a 422 from the command, distinct from the 400 for a body that is not an object.
  auto [statut, reponse] = h.commande("prefs/set", {{"cle", "merovak.x"}});
  EXPECT_EQ(statut, 422);
  EXPECT_EQ(reponse["error"]["message"], "Argument manquant : « valeur ».");
}

namespace {

// Sends a request head and the first bytes of its body on a raw socket, then reads whatever the host
// answers within two seconds (nothing when it waits for the rest of the body).
std::string enteteSeule(int port, const std::string& commande, const std::string& entetesEnPlus) {
  // A raw socket, because an HTTP client would send a body that matches its headers, and these
  // tests need lengths that are false, doubled or never fulfilled.
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in adresse{};
  adresse.sin_family = AF_INET;
  adresse.sin_port = htons(static_cast<std::uint16_t>(port));
  adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // This text is neither empty nor the start of an HTTP answer, so a failed connection fails the
  // rows that expect silence as well as those that expect a refusal.
  if (::connect(s, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) != 0) return "(connexion impossible)";
  // entetesEnPlus must end with its own \r\n, because the \r\n added after it is the blank line
  // that closes the head. The body fragment is 7 bytes long, less than the lengths declared in the
  // table, so the request stays incomplete.
  const std::string tete = "POST /api/" + commande + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                           "\r\nAuthorization: Bearer " + kJeton + "\r\nX-Merovak: 1\r\n" +
                           "Content-Type: application/json\r\n" + entetesEnPlus + "\r\n{\"cle\":";
  // The host may close the connection early. MSG_NOSIGNAL turns that into a failed send instead of
  // a SIGPIPE that would end the whole test program.
  EXPECT_EQ(::send(s, tete.data(), tete.size(), MSG_NOSIGNAL), static_cast<ssize_t>(tete.size()));
  std::string recu;
  pollfd p{s, POLLIN, 0};
  char tampon[4096];
  // The two seconds apply to each wait and start again after every piece received. A host that
  // answers and closes ends the loop at once through recv returning 0; a host that waits for the
  // body costs the full two seconds.
  while (::poll(&p, 1, 2000) > 0) {
    const ssize_t n = ::recv(s, tampon, sizeof tampon, 0);
    if (n <= 0) break;
    recu.append(tampon, static_cast<std::size_t>(n));
  }
  ::close(s);
  return recu;
}

}  // namespace

// A length far over any cap is refused before any of the body is read; within caps, only the
// commands that take files go beyond the 16 MiB of JSON (those wait for their body).
TEST(Pont, CorpsTropGrosRefusesAvantLecture) {
  HoteTest h;
  struct Cas {
    std::string commande;
    std::string entetes;
    std::string debutReponse;  // empty: the host waits for the body
    std::string message;
  };
  // The lengths sit at the edges of integer types: 2147483648 is 2^31, 4294967296 is 2^32 and
  // would become 0 if cut to 32 bits, and the row of nines does not fit in 64 bits. An unknown
  // command with such a length gets 413, not 404. The accepted rows stay under their caps, as with
  // 30 MiB where attacherPdf allows 35.
  const std::vector<Cas> cas = {
      {"prefs/set", "Content-Length: 2147483648\r\n", "HTTP/1.1 413",
       "Requête trop volumineuse : cette commande accepte au plus 16 Mo."},
      {"quotes/list", "Content-Length: 99999999999999999999999\r\n", "HTTP/1.1 413", ""},
      {"inconnue/commande", "Content-Length: 4294967296\r\n", "HTTP/1.1 413", ""},
      {"plans/attacherPdf", "Content-Length: 2147483648\r\n", "HTTP/1.1 413",
       "Requête trop volumineuse : cette commande accepte au plus 35 Mo."},
      {"prefs/set", "Transfer-Encoding: chunked\r\n", "HTTP/1.1 411", "Content-Length"},
      // One body, two lengths: refused rather than read one way here and another way elsewhere.
      {"prefs/set", "Transfer-Encoding: chunked\r\nContent-Length: 12\r\n", "HTTP/1.1 400", "longueur du contenu ambiguë"},
      {"prefs/set", "Content-Length: 12\r\nContent-Length: 30\r\n", "HTTP/1.1 400", "longueur du contenu ambiguë"},
      // Within their caps, the commands that take files wait for their body.
      {"plans/attacherPdf", "Content-Length: " + std::to_string(30u << 20) + "\r\n", "", ""},
      {"backup/restaurerDepuisTurtle", "Content-Length: " + std::to_string(100u << 20) + "\r\n", "", ""},
      {"prefs/set", "Content-Length: " + std::to_string(1u << 20) + "\r\n", "", ""},
  };
  for (const auto& c : cas) {
    const std::string reponse = enteteSeule(h.port, c.commande, c.entetes);
    // Silence is the expected result here: an early refusal, whatever its status, would leave text
    // in reponse.
    if (c.debutReponse.empty()) {
      EXPECT_EQ(reponse, "") << c.commande << " " << c.entetes;
      continue;
    }
    EXPECT_EQ(reponse.rfind(c.debutReponse, 0), 0u) << c.commande << " " << c.entetes << "\n" << reponse;
    // The body was not read, so its bytes could still arrive on this connection and be taken for
    // the next request. Closing it rules that out.
    EXPECT_NE(reponse.find("Connection: close"), std::string::npos) << reponse;
    // An empty message is found in any string, so rows that leave it empty check the status line
    // and the closing header alone.
    EXPECT_NE(reponse.find(c.message), std::string::npos) << reponse;
  }
}

// A downloaded file's name: no folder, no leading dot, no control that reverses how it shows.
TEST(Pont, NomDuFichierTelecharge) {
  // Both slash and backslash count as folder separators, and what follows the last one is kept. In
  // the plain filename, é is two UTF-8 bytes and becomes two underscores, and the quote adds a
  // third: "___t.pdf". The filename* form keeps those same bytes as %C3%A9%22. When nothing is
  // left, as for "..", the name becomes "fichier".
  const std::vector<std::pair<std::string, std::string>> cas = {
      {"devis.pdf", "attachment; filename=\"devis.pdf\"; filename*=UTF-8''devis.pdf"},
      {"../../etc/passwd", "attachment; filename=\"passwd\"; filename*=UTF-8''passwd"},
      {"..\\plan.pdf", "attachment; filename=\"plan.pdf\"; filename*=UTF-8''plan.pdf"},
      {"facture\u202Efdp.exe", "attachment; filename=\"facturefdp.exe\"; filename*=UTF-8''facturefdp.exe"},
      {"é\"t.pdf", "attachment; filename=\"___t.pdf\"; filename*=UTF-8''%C3%A9%22t.pdf"},
      {"..", "attachment; filename=\"fichier\"; filename*=UTF-8''fichier"},
  };
  for (const auto& [nom, attendu] : cas) EXPECT_EQ(host::dispositionPieceJointe(nom), attendu) << nom;
}

TEST(Pont, SessionParCookie) {
  HoteTest h;
  auto cli = h.client();
  EXPECT_EQ(cli.Get("/auth?token=mauvais")->status, 401);
  auto r = cli.Get((std::string("/auth?token=") + kJeton).c_str());
  ASSERT_TRUE(r);
  // The redirect takes the token out of the page's address. The client has to report the 302
  // itself, because following it would hide the Set-Cookie header read below.
  EXPECT_EQ(r->status, 302);
  EXPECT_EQ(r->get_header_value("Location"), "/");
  std::string cookie = r->get_header_value("Set-Cookie");
  EXPECT_NE(cookie.find("HttpOnly"), std::string::npos);
  EXPECT_NE(cookie.find("SameSite=Strict"), std::string::npos);
  // Only the name=value part before the first semicolon goes back, as a browser would send it.
  // There is no Authorization header, so the cookie alone has to carry the session; X-Merovak is
  // still sent.
  auto avec = cli.Post("/api/app/info", {{"Cookie", cookie.substr(0, cookie.find(';'))}, {"X-Merovak", "1"}}, "{}",
                       "application/json");
  ASSERT_TRUE(avec);
  EXPECT_EQ(avec->status, 200);
  // Pinned to the application's version, so it has to change with it.
  EXPECT_EQ(json::parse(avec->body)["result"]["version"], "0.2.0");
}

TEST(Pont, ServiceDesFichiersDeLInterface) {
  HoteTest h;
  auto cli = h.client();
  // /devis/abc and /parametres are routes of the interface, not files. They must return the page,
  // or reloading the browser on them would fail.
  for (const char* chemin : {"/", "/devis/abc", "/parametres", "/index.html"}) {
    auto r = cli.Get(chemin);
    ASSERT_TRUE(r) << chemin;
    EXPECT_EQ(r->status, 200) << chemin;
    EXPECT_EQ(r->get_header_value("Content-Type"), "text/html; charset=utf-8") << chemin;
    EXPECT_NE(r->get_header_value("Content-Security-Policy").find("default-src 'self'; img-src"), std::string::npos);
    EXPECT_NE(r->body.find("<script src=\"/merovak-host.js\"></script>"), std::string::npos) << chemin;
  }
  size_t vus = 0;
  // Walks the embedded file table itself, so a newly added asset is covered without touching the
  // test. taille is the size before compression, and the policy header is expected on pages but
  // not on assets.
  for (const auto& a : host::tableAssets()) {
    std::string chemin = a.chemin;
    if (chemin.rfind("/assets/", 0) != 0) continue;
    auto r = cli.Get(chemin.c_str());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->body.size(), a.taille);
    EXPECT_EQ(r->get_header_value("Content-Type"), host::typeContenu(chemin));
    EXPECT_TRUE(r->get_header_value("Content-Security-Policy").empty());
    ++vus;
  }
  // Without this count, a build whose table holds no assets would pass the loop without checking
  // anything.
  EXPECT_GT(vus, 0u) << "l'interface n'est pas dans la table";

  // The stored Brotli form goes out as is; answers of commands are never compressed.
  auto brut = h.client();
  // Decompression is switched off so that the body keeps the size it had on the wire and can be
  // compared with tailleCompressee.
  brut.set_decompress(false);
  const auto& premier = *std::find_if(host::tableAssets().begin(), host::tableAssets().end(),
                                      [](const auto& a) { return std::string(a.chemin).rfind("/assets/", 0) == 0; });
  auto br = brut.Get(premier.chemin, {{"Accept-Encoding", "gzip, deflate, br"}});
  ASSERT_TRUE(br);
  EXPECT_EQ(br->get_header_value("Content-Encoding"), "br");
  EXPECT_EQ(br->body.size(), premier.tailleCompressee);
  // Brotli is the stored form, so a client that accepts only gzip gets the plain file, with no
  // Content-Encoding.
  auto gz = brut.Get(premier.chemin, {{"Accept-Encoding", "gzip"}});
  EXPECT_FALSE(gz->has_header("Content-Encoding"));
  EXPECT_EQ(gz->body.size(), premier.taille);
  auto api = brut.Post("/api/app/info", {{"Authorization", std::string("Bearer ") + kJeton}, {"X-Merovak", "1"},
                                         {"Accept-Encoding", "gzip, br"}}, "{}", "application/json");
  ASSERT_TRUE(api);
  EXPECT_FALSE(api->has_header("Content-Encoding"));
  struct Cas {
    const char* chemin;
    const char* type;
  };
  // The last row has its dot in a folder name, which must not be taken for a file extension.
  for (auto [chemin, type] : {Cas{"/x.js", "text/javascript; charset=utf-8"}, Cas{"/a/b.css", "text/css; charset=utf-8"},
                              Cas{"/m.webmanifest", "application/manifest+json"}, Cas{"/o.ttl", "text/turtle; charset=utf-8"},
                              Cas{"/i.png", "image/png"}, Cas{"/rien", "application/octet-stream"},
                              Cas{"/dossier.v2/fichier", "application/octet-stream"}})
    EXPECT_EQ(host::typeContenu(chemin), type) << chemin;
}

TEST(Pont, ModeWebSansObjetHoteNiCommandesNatives) {
  HoteTest h(host::Mode::Web);
  auto r = h.client().Get("/");
  ASSERT_TRUE(r);
  // In web mode both the script tag and the marker must be gone: the marker is to be removed, not
  // left in the page.
  EXPECT_EQ(r->body.find("merovak-host.js"), std::string::npos);
  EXPECT_EQ(r->body.find("<!--merovak-host-->"), std::string::npos);
  auto [statut, reponse] = h.commande("native/set_webview_zoom", {{"facteur", 0.8}});
  EXPECT_EQ(statut, 404);
  EXPECT_EQ(reponse["error"]["message"], "Commande indisponible hors de l'application de bureau.");
  EXPECT_EQ(h.commande("app/info").second["result"]["mode"], "web");

  // A second host in the default mode gives the contrast: the script exists, and the native
  // command that web mode answered with 404 now succeeds.
  HoteTest hote;
  auto js = hote.client().Get("/merovak-host.js");
  ASSERT_TRUE(js);
  EXPECT_NE(js->body.find("window.__MEROVAK_HOST__"), std::string::npos);
  EXPECT_NE(js->body.find("\"headless\""), std::string::npos);
  EXPECT_EQ(hote.commande("native/set_webview_zoom", {{"facteur", 0.85}}).first, 200);
  // The host runs inside the test process, so the effect can be read from the application object
  // and not just from the answer.
  EXPECT_DOUBLE_EQ(hote.app->zoom(), 0.85);
}

TEST(Pont, EvenementsBusEtTables) {
  HoteTest h;
  Flux a(h, "page-a"), b(h, "page-b");
  // Both streams must be open before anything is published, otherwise a page that connected late
  // could miss the events and fail for the wrong reason.
  ASSERT_NE(a.attendre(": ouvert").find(": ouvert"), std::string::npos);
  ASSERT_NE(b.attendre(": ouvert").find(": ouvert"), std::string::npos);

  EXPECT_EQ(h.commande("bus/publier", {{"canal", "merovak:devis-editor-lock"}, {"message", {{"type", "ping"}}},
                                        {"client", "page-a"}})
                .first,
            200);
  // Sent after the bus message on purpose. Its kv_settings event marks the point up to which both
  // streams are read.
  EXPECT_EQ(h.commande("prefs/set", {{"cle", "merovak.desktop-zoom.v2"}, {"valeur", "0.85"}}).first, 200);

  std::string recuB = b.attendre("kv_settings");
  EXPECT_NE(recuB.find("event: bus\ndata: {\"canal\":\"merovak:devis-editor-lock\",\"message\":{\"type\":\"ping\"}}"),
            std::string::npos);
  std::string recuA = a.attendre("kv_settings");
  EXPECT_NE(recuA.find("event: tables\ndata: [\"kv_settings\"]"), std::string::npos);
  // This absence means something because page-a has already received the later tables event, so a
  // bus message meant for it would have come first.
  EXPECT_EQ(recuA.find("event: bus"), std::string::npos) << "le bus ne revient pas à l'émetteur";

  EXPECT_EQ(h.commande("bus/publier", {{"canal", "autre"}, {"message", 1}, {"client", "x"}}).first, 422);
}

TEST(Pont, PreferencesPersistees) {
  HoteTest h;
  h.commande("prefs/set", {{"cle", "merovak.updater-dismissed"}, {"valeur", "0.3.0"}});
  h.commande("prefs/set", {{"cle", "merovak-onboarding-dismissed"}, {"valeur", "1"}});
  h.commande("prefs/remove", {{"cle", "merovak-onboarding-dismissed"}});
  auto r = h.client().Get("/api/prefs", {{"Authorization", std::string("Bearer ") + kJeton}});
  ASSERT_TRUE(r);
  // Compares the whole object, so the removed key must be absent rather than null or empty, and
  // nothing else may be stored. This GET carries the session but no X-Merovak.
  EXPECT_EQ(json::parse(r->body)["result"], (json{{"merovak.updater-dismissed", "0.3.0"}}));
}

// A validation failure answers its issues beside the message, as the page reads them.
TEST(Pont, ErreurDeValidationAvecSesIssues) {
  HoteTest h;
  // Valid Turtle, so it gets past parsing and fails in validation: the line belongs to a quote
  // that the text never describes.
  const std::string ligneOrpheline =
      "<https://merovak.fr/resource/quote-line/absent/l1> "
      "<http://www.w3.org/1999/02/22-rdf-syntax-ns#type> <https://merovak.fr/onto#QuoteLine> .\n"
      "<https://merovak.fr/resource/quote-line/absent/l1> <https://merovak.fr/onto#belongsToQuote> "
      "<https://merovak.fr/resource/quote/absent> .\n";
  auto [statut, reponse] = h.commande("backup/restaurerDepuisTurtle", {{"texte", ligneOrpheline}});
  ASSERT_EQ(statut, 422) << reponse.dump();
  EXPECT_EQ(reponse["error"]["name"], "GraphValidationError");
  ASSERT_TRUE(reponse["error"]["issues"].is_array()) << reponse.dump();
  bool orpheline = false;
  // Looks through the whole list, because other issues may come with this one and their order is
  // not part of the check.
  for (const auto& i : reponse["error"]["issues"]) orpheline = orpheline || i["code"] == "ORPHAN_QUOTE_LINE";
  EXPECT_TRUE(orpheline) << reponse.dump();
}

}  // namespace merovak::test
