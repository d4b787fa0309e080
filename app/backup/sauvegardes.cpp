#include "app/backup/sauvegardes.hpp"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <functional>
#include <future>
#include <iostream>
#include <exception>
#include <nlohmann/json.hpp>
#include <memory>
#include <openssl/evp.h>

#include "app/backup/fichiers_partages.hpp"
#include "app/backup/forme_stockee.hpp"
#include "app/core/base64.hpp"
#include "app/core/erreurs.hpp"
#include "app/core/horloge.hpp"
#include "app/core/texte.hpp"
#include "app/graph/demarrage.hpp"
#include "app/graph/ordre_quads.hpp"
#include "app/graph/stockage_quads.hpp"
#include "app/graph/vocabulaire.hpp"
#include "app/db/app_meta.hpp"
#include "app/db/preferences.hpp"

namespace merovak::backup {

using nlohmann::json;

namespace {

constexpr std::string_view kMarqueFichiers = "# merovak-blob-section-v1";
constexpr std::string_view kDebutFichier = "#BLOB\t";
constexpr std::string_view kDebutPreferences = "#PREFS\t";
constexpr std::string_view kEnteteExport = "# merovak — export graphe local (ABox)";
constexpr std::string_view kFinExport = "# merovak-fin-export: ";
// Announces the end line in the header, which a cut file keeps: files exported before it carry the
// same header without an end line and still restore.
constexpr std::string_view kAnnonceFin = "# merovak-controle-fin: oui";

// The digest of the statement lines as the export writes them, each trimmed and ended by a line feed,
// so that a file whose line ends were converted still checks.
class Empreinte {
 public:
  Empreinte() : etat_(EVP_MD_CTX_new()) {
    if (!etat_ || EVP_DigestInit_ex(etat_.get(), EVP_sha256(), nullptr) != 1) throw std::bad_alloc();
  }
  void ajouter(std::string_view ligne) {
    EVP_DigestUpdate(etat_.get(), ligne.data(), ligne.size());
    EVP_DigestUpdate(etat_.get(), "\n", 1);
    ++lignes_;
  }
  std::int64_t lignes() const { return lignes_; }
  std::string hex() {
    unsigned char octets[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_DigestFinal_ex(etat_.get(), octets, &n);
    std::string texte(2 * n, '0');
    constexpr char kChiffres[] = "0123456789abcdef";
    for (unsigned int i = 0; i < n; ++i) {
      texte[2 * i] = kChiffres[octets[i] >> 4];
      texte[2 * i + 1] = kChiffres[octets[i] & 0xF];
    }
    return texte;
  }

 private:
  // OpenSSL's SHA-256 uses the processor's SHA instructions where they exist: a 150 MB text is hashed
  // several times faster than with portable code.
  struct Liberer {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
  };
  std::unique_ptr<EVP_MD_CTX, Liberer> etat_;
  std::int64_t lignes_ = 0;
};

std::string ligneFin(std::int64_t lignes, const std::string& empreinte) {
  return std::string(kFinExport) + std::to_string(lignes) + " triplets sha256=" + empreinte;
}

// The literal's text as written between its quotes, in pieces: the runs between characters to escape
// whole, each escape on its own. Stops early when `f` answers false.
template <class F>
bool pourMorceauxEchappes(std::string_view texte, F&& f) {
  for (;;) {
    const auto special = texte.find_first_of("\\\"\n\r");
    if (!f(texte.substr(0, special))) return false;
    if (special == std::string_view::npos) return true;
    const char c = texte[special];
    if (!f(c == '\\' ? "\\\\" : c == '"' ? "\\\"" : c == '\n' ? "\\n" : "\\r")) return false;
    texte.remove_prefix(special + 1);
  }
}

void ecrireLitteral(std::string& out, std::string_view texte) {
  out += '"';
  pourMorceauxEchappes(texte, [&](std::string_view morceau) {
    out.append(morceau);
    return true;
  });
  out += '"';
}

// Lines of the text, a carriage return before a line feed dropped, each trimmed, with the offset just
// past each one's line feed.
template <class F>
void pourChaqueLigne(std::string_view texte, F&& f) {
  std::size_t debut = 0;
  while (debut <= texte.size()) {
    auto fin = texte.find('\n', debut);
    if (fin == std::string_view::npos) fin = texte.size();
    if (!f(rognerVue(texte.substr(debut, fin - debut)), fin + 1)) return;
    debut = fin + 1;
  }
}

std::vector<std::string_view> decouper(std::string_view ligne, char sep) {
  std::vector<std::string_view> parts;
  std::size_t debut = 0;
  for (;;) {
    auto p = ligne.find(sep, debut);
    parts.push_back(ligne.substr(debut, p == std::string_view::npos ? std::string_view::npos : p - debut));
    if (p == std::string_view::npos) return parts;
    debut = p + 1;
  }
}

// What a restore reads from the text besides its statements, in one pass.
struct AnalyseTexte {
  std::vector<FichierPlan> fichiers;
  std::optional<std::vector<std::pair<std::string, std::string>>> preferences;
  // This program's export with its end line checked: the text up to here (that line and its line
  // feed included) is then the statement section.
  std::optional<std::size_t> finExport;
};

// An unreadable file refuses the whole restore: replacing the plan files with the readable ones only
// would lose the others.
FichierPlan lireFichier(std::string_view ligne, Horodatage maintenant) {
  auto parts = decouper(ligne.substr(kDebutFichier.size()), '\t');
  if (parts.size() < 4 || parts[0].empty() || parts[3].empty()) return {};
  auto octets = decoderBase64(parts[3]);
  if (!octets)
    throw Erreur("Sauvegarde refusée : le fichier de plan « " + std::string(parts[0]) +
                 " » est illisible (base64 invalide). Aucune donnée n'a été modifiée.");
  FichierPlan f;
  f.id = std::string(parts[0]);
  if (!parts[1].empty()) f.mime = std::string(parts[1]);
  std::int64_t t = 0;
  auto [p, ec] = std::from_chars(parts[2].data(), parts[2].data() + parts[2].size(), t);
  f.cree_le = (ec == std::errc() && p == parts[2].data() + parts[2].size() && !parts[2].empty()) ? t : maintenant;
  f.bytes.assign(octets->begin(), octets->end());
  return f;
}

// Only the first preferences line counts.
std::optional<std::vector<std::pair<std::string, std::string>>> lirePreferences(std::string_view ligne) {
  auto octets = decoderBase64(rognerVue(ligne.substr(kDebutPreferences.size())));
  if (!octets) return std::nullopt;
  auto j = json::parse(*octets, nullptr, false);
  if (!j.is_object()) return std::nullopt;
  std::vector<std::pair<std::string, std::string>> res;
  for (const auto& [cle, valeur] : j.items())
    if (cle.starts_with("merovak") && valeur.is_string()) res.emplace_back(cle, valeur.get<std::string>());
  return res;
}

// A file with this program's header must carry the end line that matches its statements (files of
// other RDF tools carry neither); its plan files must all be readable. The end is checked first.
AnalyseTexte analyserTexte(std::string_view texte, Horodatage maintenant) {
  AnalyseTexte a;
  const bool entete = rognerVue(texte.substr(0, texte.find('\n'))).starts_with(kEnteteExport);
  bool dansEntete = entete, annoncee = false, prefsLues = false;
  Empreinte empreinte;
  std::optional<std::string_view> fin;
  std::size_t apresFin = 0;
  std::exception_ptr fichierIllisible;
  pourChaqueLigne(texte, [&](std::string_view ligne, std::size_t suite) {
    // The header's comment lines, up to the one announcing the end line.
    if (dansEntete) {
      if (!ligne.starts_with("#")) {
        dansEntete = false;
      } else if (ligne == kAnnonceFin) {
        annoncee = true;
        dansEntete = false;
      }
    }
    if (!fin && ligne.starts_with(kFinExport)) {
      fin = ligne;
      apresFin = suite;
    } else if (!fin && annoncee && ligne.starts_with("<")) {
      empreinte.ajouter(ligne);
    }
    if (ligne.starts_with(kDebutFichier) && !fichierIllisible) {
      try {
        if (auto f = lireFichier(ligne, maintenant); !f.id.empty()) a.fichiers.push_back(std::move(f));
      } catch (const Erreur&) {
        fichierIllisible = std::current_exception();
      }
    } else if (!prefsLues && ligne.starts_with(kDebutPreferences)) {
      prefsLues = true;
      a.preferences = lirePreferences(ligne);
    }
    return true;
  });
  if (entete && annoncee) {
    if (!fin || *fin != ligneFin(empreinte.lignes(), empreinte.hex()))
      throw Erreur(
          "Sauvegarde incomplète ou modifiée : la fin du fichier ne correspond pas à ses triplets. Aucune "
          "donnée n'a été modifiée.");
    a.finExport = std::min(apresFin, texte.size());
  }
  if (fichierIllisible) std::rethrow_exception(fichierIllisible);
  return a;
}

}  // namespace

void ajouterLigneStatement(std::string& out, const graph::Quad& q) {
  out += '<';
  out += q.subject;
  out += "> <";
  out += q.predicate;
  out += "> ";
  if (q.objectTerm == graph::TermeObjet::iri) {
    out += '<';
    out += q.object;
    out += '>';
  } else {
    ecrireLitteral(out, q.object);
    if (q.datatype) {
      out += "^^<";
      out += *q.datatype;
      out += '>';
    }
    if (q.lang) {
      out += '@';
      out += *q.lang;
    }
  }
  out += " .";
}

std::string ligneStatement(const graph::Quad& q) {
  std::string out;
  out.reserve(q.subject.size() + q.predicate.size() + q.object.size() + 16);
  ajouterLigneStatement(out, q);
  return out;
}

namespace {

std::string enteteExport(bool vide) {
  std::string out;
  out += std::string(kEnteteExport) + "\n";
  out += "# graph-export-format-version: 2\n";
  out += "# ontology-version: " + std::string(kVersionOntologie) + "\n";
  out += "# Réimport : Paramètres (fusion) ou API remplacerGrapheEtReconstruireProjections (remplacement).\n";
  out += std::string(kAnnonceFin) + "\n";
  out += "\n";
  const std::pair<const char*, std::string_view> prefixes[] = {
      {"rdf", graph::kRdf}, {"rdfs", graph::kRdfs}, {"xsd", graph::kXsd}, {"btp", graph::kBtp}};
  for (const auto& [nom, ns] : prefixes) out += "@prefix " + std::string(nom) + ": <" + std::string(ns) + "> .\n";
  if (vide) out += "\n";
  return out;
}

// Byte order of subject, tab, predicate, tab, object: the same as comparing the three in turn, since
// no IRI holds a character below the tab.
bool avantDansSujet(const graph::Quad& a, const graph::Quad& b) {
  if (int c = a.predicate.compare(b.predicate)) return c < 0;
  return a.object < b.object;
}
bool avant(const graph::Quad& a, const graph::Quad& b) {
  if (int c = a.subject.compare(b.subject)) return c < 0;
  return avantDansSujet(a, b);
}

bool prendre(std::string_view& reste, std::string_view attendu) {
  if (!reste.starts_with(attendu)) return false;
  reste.remove_prefix(attendu.size());
  return true;
}

// Whether `reste` begins with the line `ajouterLigneStatement` writes for `q` and its line feed,
// compared in place; `reste` is advanced past it.
bool prendreLigne(std::string_view& reste, const graph::Quad& q) {
  if (!prendre(reste, "<") || !prendre(reste, q.subject) || !prendre(reste, "> <") || !prendre(reste, q.predicate) ||
      !prendre(reste, "> "))
    return false;
  if (q.objectTerm == graph::TermeObjet::iri) {
    if (!prendre(reste, "<") || !prendre(reste, q.object) || !prendre(reste, ">")) return false;
  } else {
    if (!prendre(reste, "\"") ||
        !pourMorceauxEchappes(q.object, [&](std::string_view morceau) { return prendre(reste, morceau); }) ||
        !prendre(reste, "\""))
      return false;
    if (q.datatype && (!prendre(reste, "^^<") || !prendre(reste, *q.datatype) || !prendre(reste, ">"))) return false;
    if (q.lang && (!prendre(reste, "@") || !prendre(reste, *q.lang))) return false;
  }
  return prendre(reste, " .\n");
}

// Whether `section`, the statement section of an export whose end line checked, is exactly what
// `exporterQuads(quads)` writes: this program's current header, the statements in export order, each
// line as written here, nothing between them, then the end line (which the check tied to these lines).
bool estExportDe(std::string_view section, const graph::Quads& quads) {
  if (!prendre(section, enteteExport(quads.empty()))) return false;
  for (std::size_t i = 0; i < quads.size(); ++i)
    if ((i > 0 && avant(quads[i], quads[i - 1])) || !prendreLigne(section, quads[i])) return false;
  return section.starts_with(kFinExport) && section.find('\n') == section.size() - 1;
}

}  // namespace

namespace {

// Pointers are sorted, not the statements themselves.
std::string exporterOrdre(std::vector<const graph::Quad*> ordre) {
  std::size_t taille = 0;
  for (const auto* q : ordre) taille += q->subject.size() + q->predicate.size() + q->object.size() + 16;
  auto parOrdre = [](const graph::Quad* a, const graph::Quad* b) { return avant(*a, *b); };
  // Statements restored from an export come in this order already.
  if (!std::is_sorted(ordre.begin(), ordre.end(), parOrdre)) {
    const auto positions = graph::ordreParSujet(
        ordre.size(), [&](std::size_t i) -> const graph::Quad& { return *ordre[i]; }, avantDansSujet, false);
    std::vector<const graph::Quad*> triees;
    triees.reserve(ordre.size());
    for (const auto i : positions) triees.push_back(ordre[i]);
    ordre = std::move(triees);
  }
  std::string out;
  out.reserve(taille + 1024);
  out += enteteExport(ordre.empty());
  Empreinte empreinte;
  for (const auto* q : ordre) {
    const auto debut = out.size();
    ajouterLigneStatement(out, *q);
    empreinte.ajouter(std::string_view(out).substr(debut));
    out += '\n';
  }
  out += ligneFin(empreinte.lignes(), empreinte.hex()) + "\n";
  return out;
}

}  // namespace

std::string exporterQuads(const graph::Quads& quads) {
  std::vector<const graph::Quad*> ordre;
  ordre.reserve(quads.size());
  for (const auto& q : quads) ordre.push_back(&q);
  return exporterOrdre(std::move(ordre));
}

std::string exporterGrapheTurtleV2(db::Database& db) {
  return exporterQuads(db.lire([](db::Connexion& cx) { return graph::lireToutesQuads(cx); }));
}

namespace {

// The plan files, then the `merovak*` preferences, after the graph export.
void ajouterFichiersEtPreferences(db::Connexion& cx, db::Database& db, std::string& texte) {
  auto st = cx.prepare("SELECT id, mime, cree_le, bytes FROM drawing_blobs ORDER BY id");
  bool premier = true;
  while (st.step()) {
    if (premier) texte += "\n" + std::string(kMarqueFichiers) + "\n";
    premier = false;
    auto octets = st.blob(3);
    texte += std::string(kDebutFichier) + st.text(0) + "\t" + st.text(1) + "\t" + std::to_string(st.int64(2)) +
             "\t" + encoderBase64(std::string_view(reinterpret_cast<const char*>(octets.data()), octets.size())) +
             "\n";
  }
  json prefs = json::object();
  for (const auto& [cle, valeur] : db::lirePreferences(db))
    if (cle.starts_with("merovak")) prefs[cle] = valeur;
  if (!prefs.empty()) texte += "\n" + std::string(kDebutPreferences) + encoderBase64(prefs.dump()) + "\n";
}

}  // namespace

TexteSauvegarde construireSauvegarde(db::Database& db) {
  return db.lire([&](db::Connexion& cx) {
    TexteSauvegarde s;
    s.texte = exporterGrapheTurtleV2(db);
    s.triples = graph::compterQuads(cx);
    ajouterFichiersEtPreferences(cx, db, s.texte);
    return s;
  });
}

TexteSauvegarde construireSauvegardeInstantanee(db::Database& db) {
  TexteSauvegarde s;
  lireInstantane(db, [&](db::Database& lecteur) { s = construireSauvegarde(lecteur); });
  return s;
}

namespace {

// The copy of the store made before a restore, with the statements read for it and their ids: the
// replacement compares the new statements with these rather than reading the store again.
struct CopieAvant {
  TexteSauvegarde sauvegarde;
  std::vector<graph::LigneQuad> lignes;
};

CopieAvant copieAvantRestauration(db::Database& db) {
  CopieAvant c;
  lireInstantane(db, [&](db::Database& lecteur) {
    lecteur.lire([&](db::Connexion& cx) {
      c.lignes = graph::lireToutesLignes(cx);
      std::vector<const graph::Quad*> ordre;
      ordre.reserve(c.lignes.size());
      for (const auto& l : c.lignes) ordre.push_back(&l.quad);
      c.sauvegarde.texte = exporterOrdre(std::move(ordre));
      c.sauvegarde.triples = static_cast<std::int64_t>(c.lignes.size());
      ajouterFichiersEtPreferences(cx, lecteur, c.sauvegarde.texte);
    });
  });
  return c;
}

}  // namespace

std::string nomFichierSauvegarde(Horodatage quand) {
  std::time_t t = static_cast<std::time_t>(quand / 1000);
  std::tm tm{};
  localtime_r(&t, &tm);
  char texte[64];
  std::strftime(texte, sizeof texte, "merovak-sauvegarde-%Y%m%d-%H%M.ttl", &tm);
  return texte;
}

std::optional<SauvegardeInterne> dernierBackupInterne(db::Database& db, bool avecContenu) {
  return db.lire([&](db::Connexion& cx) -> std::optional<SauvegardeInterne> {
    auto st = cx.prepare(std::string("SELECT id, cree_le, origine, triples") + (avecContenu ? ", contenu" : "") +
                         " FROM local_backups ORDER BY cree_le DESC, id DESC LIMIT 1");
    if (!st.step()) return std::nullopt;
    return SauvegardeInterne{st.int64(0), st.int64(1), st.text(2), st.int64(3),
                             avecContenu ? texteStocke(cx, st, 4) : std::string()};
  });
}

namespace {

bool sauvegardeAutoDue(db::Connexion& cx, Horodatage intervalle, Horodatage quand) {
  if (graph::compterQuads(cx) == 0) return false;
  const auto derniere = db::lireMeta(cx, db::kMetaDerniereSauvegardeAuto).value_or(0);
  return quand - derniere >= intervalle;
}

// Just past the end line, which closes the statement section; nothing without one. Searched from the
// end: only plan files and preferences follow it, and no statement line starts with "#".
std::optional<std::size_t> finSectionTriplets(std::string_view texte) {
  const auto p = texte.rfind("\n" + std::string(kFinExport));
  if (p == std::string_view::npos) return std::nullopt;
  const auto fin = texte.find('\n', p + 1);
  return fin == std::string_view::npos ? texte.size() : fin + 1;
}

// Stores `texte` as a row of `origine` (with its plan files kept once), in the write transaction where
// `encoreDue` is checked. Answers the new row's id, or nothing when it was no longer due.
std::optional<std::int64_t> stockerSauvegarde(db::Database& db, std::string_view origine, Horodatage quand,
                                              std::string_view texte, std::int64_t triples,
                                              const std::function<bool(db::Connexion&)>& encoreDue = {}) {
  return db.ecrire([&](db::Connexion& cx) -> std::optional<std::int64_t> {
    if (encoreDue && !encoreDue(cx)) return std::nullopt;
    const auto valeur = formeStockee(cx, texte, finSectionTriplets(texte));
    auto insertion = cx.prepare("INSERT INTO local_backups (cree_le, origine, triples, contenu) VALUES (?, ?, ?, ?)");
    insertion.bind(1, quand).bind(2, origine).bind(3, triples);
    if (valeur.compressee)
      insertion.bindBlob(4, {reinterpret_cast<const std::uint8_t*>(valeur.octets.data()), valeur.octets.size()});
    else
      insertion.bindSansCopie(4, valeur.octets);
    insertion.run();
    const std::int64_t id = cx.lastInsertRowid();
    if (origine == "auto") db::ecrireMeta(cx, db::kMetaDerniereSauvegardeAuto, quand);
    // Each origin keeps its five most recent: pre-restore copies would otherwise pile up a whole
    // store per restore.
    cx.prepare(
          "DELETE FROM local_backups WHERE origine = ?1 AND id NOT IN "
          "(SELECT id FROM local_backups WHERE origine = ?1 ORDER BY cree_le DESC, id DESC LIMIT ?2)")
        .bind(1, origine)
        .bind(2, static_cast<std::int64_t>(kSauvegardesAutoGardees))
        .run();
    purgerFichiersOrphelins(cx);
    return id;
  });
}

// The text is read from a snapshot first, without the store's lock; only storing the row takes the
// write transaction.
std::optional<std::int64_t> ecrireSauvegarde(db::Database& db, std::string_view origine, Horodatage quand,
                                             const std::function<bool(db::Connexion&)>& encoreDue) {
  const auto s = construireSauvegardeInstantanee(db);
  return stockerSauvegarde(db, origine, quand, s.texte, s.triples, encoreDue);
}

}  // namespace

std::int64_t sauvegardeInterne(db::Database& db, std::string_view origine, Horodatage quand) {
  return *ecrireSauvegarde(db, origine, quand, {});
}

bool sauvegardeAutoSiIntervalle(db::Database& db, Horodatage intervalle, Horodatage quand) {
  if (!db.lire([&](db::Connexion& cx) { return sauvegardeAutoDue(cx, intervalle, quand); })) return false;
  // Checked again when writing, so two triggers at once make one backup.
  return ecrireSauvegarde(db, "auto", quand,
                          [&](db::Connexion& cx) { return sauvegardeAutoDue(cx, intervalle, quand); })
      .has_value();
}

namespace {

ResultatRestauration restaurer(graph::ServiceGraphe& graphe, std::string_view texte) {
  auto& db = graphe.base();
  // A copy kept by this program names its plan files by reference.
  std::vector<std::string> avertissementsFichiers;
  std::string complet;
  if (contientReferences(texte)) {
    complet = db.lire([&](db::Connexion& cx) { return developperReferences(cx, texte, &avertissementsFichiers); });
    texte = complet;
  }
  const auto debut = maintenant();
  // The text is read and checked on a second thread while the copy of the store is made; the store is
  // not touched there. Every refusal that the text alone shows comes before the copy is stored: nothing
  // at all changes. The end line and the plan files are checked before the statements, as always.
  auto lecture = std::async(std::launch::async, [texte, debut] {
    auto analyse = analyserTexte(texte, debut);
    return std::pair(std::move(analyse), graph::lireGrapheComplet(texte));
  });
  auto copie = copieAvantRestauration(db);
  auto lu = lecture.get();
  const auto& analyse = lu.first;
  auto& quads = lu.second;
  ResultatRestauration r;
  r.warnings = std::move(avertissementsFichiers);
  const auto idCopie =
      *stockerSauvegarde(db, "pre-restore", debut, copie.sauvegarde.texte, copie.sauvegarde.triples);
  copie.sauvegarde = {};
  graph::ResultatRemplacement remplacement;
  try {
    remplacement = graph::remplacerGrapheComplet(graphe, std::move(quads), [&](db::Connexion& cx) {
      cx.exec("DELETE FROM drawing_blobs");
      auto st = cx.prepare("INSERT OR REPLACE INTO drawing_blobs (id, mime, bytes, cree_le) VALUES (?, ?, ?, ?)");
      for (const auto& f : analyse.fichiers) {
        st.bind(1, f.id).bind(2, f.mime).bindBlob(3, f.bytes).bind(4, f.cree_le);
        st.run();
        st.reset();
      }
    }, std::move(copie.lignes));
  } catch (...) {
    // The store is as it was: the copy of it would only stand in the way of "latest backup".
    db.ecrire([&](db::Connexion& cx) { cx.prepare("DELETE FROM local_backups WHERE id = ?").bind(1, idCopie).run(); });
    throw;
  }
  graphe.oublierProjetsSupprimes();
  if (analyse.preferences) {
    for (const auto& [cle, valeur] : *analyse.preferences) {
      try {
        db::ecrirePreference(db, cle, valeur);
      } catch (const std::exception&) {
      }
    }
  }
  try {
    // The statements just stored are in memory: exported from there rather than read back. When the text
    // was this program's export of exactly them, its statement section is that export already, and
    // the text itself is the copy when it ends with the plan files and preferences now stored.
    std::string queue;
    db.lire([&](db::Connexion& cx) { ajouterFichiersEtPreferences(cx, db, queue); });
    const auto section = texte.substr(0, analyse.finExport.value_or(0));
    std::string construit;
    std::string_view copieApres = texte;
    if (!analyse.finExport || !estExportDe(section, remplacement.quads)) {
      construit = exporterQuads(remplacement.quads);
      construit += queue;
      copieApres = construit;
    } else if (texte.substr(section.size()) != queue) {
      construit.reserve(section.size() + queue.size());
      construit.append(section).append(queue);
      copieApres = construit;
    }
    stockerSauvegarde(db, "auto", maintenant(), copieApres, static_cast<std::int64_t>(remplacement.quads.size()));
  } catch (const std::exception& e) {
    std::cerr << "[merovak] sauvegarde post-restore " << e.what() << std::endl;
  }
  r.triples = remplacement.triplets;
  r.projets = remplacement.comptes.devis;
  r.clients = remplacement.comptes.clients;
  r.materiaux = remplacement.comptes.materiaux;
  r.ouvrages = remplacement.comptes.ouvrages;
  for (auto& a : remplacement.comptes.avertissements) r.warnings.push_back(std::move(a));
  return r;
}

}  // namespace

ResultatRestauration restaurerDepuisTurtle(graph::ServiceGraphe& graphe, std::string_view texte) {
  // No commit comes between the replacement and the backup of what it left.
  return graphe.aSonTour([&] { return restaurer(graphe, texte); });
}

ResultatRestauration restaurerDernierBackupInterne(graph::ServiceGraphe& graphe) {
  // Newest first; a copy that cannot be restored is passed over for the next one.
  const auto ids = graphe.base().lire([](db::Connexion& cx) {
    std::vector<std::int64_t> ids;
    auto st = cx.prepare("SELECT id FROM local_backups ORDER BY cree_le DESC, id DESC");
    while (st.step()) ids.push_back(st.int64(0));
    return ids;
  });
  if (ids.empty()) throw Erreur("Aucune sauvegarde locale disponible.");
  std::exception_ptr premiereErreur;
  std::vector<std::string> ecartees;
  for (const auto id : ids) {
    std::vector<std::string> manquants;
    std::optional<std::string> copie;
    try {
      copie = graphe.base().lire([&](db::Connexion& cx) -> std::optional<std::string> {
        auto st = cx.prepare("SELECT contenu FROM local_backups WHERE id = ?");
        st.bind(1, id);
        if (!st.step()) return std::nullopt;
        return texteStocke(cx, st, 0, &manquants);
      });
      if (!copie) continue;
      auto r = restaurerDepuisTurtle(graphe, *copie);
      r.warnings.insert(r.warnings.begin(), manquants.begin(), manquants.end());
      for (auto it = ecartees.rbegin(); it != ecartees.rend(); ++it) r.warnings.insert(r.warnings.begin(), *it);
      return r;
    } catch (const Erreur& e) {
      if (!premiereErreur) premiereErreur = std::current_exception();
      ecartees.push_back("Sauvegarde locale " + std::to_string(id) + " impossible à restaurer, ignorée : " +
                         e.what());
    }
  }
  std::rethrow_exception(premiereErreur);
}

}  // namespace merovak::backup
