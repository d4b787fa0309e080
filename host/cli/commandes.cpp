/*
 * Carries out the subcommands listed in the table at the end, which the command-line parser
 * searches and checks against before calling a function from it. Each function reads its input
 * file if it has one, sends bridge commands through the Acces, turns the answer into a file or
 * JSON, and prints the outcome. They use d.sortie and d.positionnels[0] without testing them,
 * relying on the table's flags and counts having been enforced first. Failures travel as
 * exceptions; only an import that brought in nothing returns 1 by itself.
 */
#include "host/cli/commandes.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "app/core/formats.hpp"
#include "host/cli/progression.hpp"

namespace merovak::host::cli {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::string lireFichier(const fs::path& chemin) {
  std::ifstream in(chemin, std::ios::binary);
  // The directory test is needed because opening a directory for reading can succeed on Linux, and
  // errno would then explain nothing.
  if (!in || fs::is_directory(chemin))
    throw Erreur("Impossible de lire le fichier « " + chemin.string() + " » : " +
                 (fs::is_directory(chemin) ? std::string("c'est un dossier") : std::strerror(errno)) + ".");
  std::ostringstream s;
  s << in.rdbuf();
  return std::move(s).str();
}

// Written beside the target, then renamed over it: a failure never leaves half a file under its name.
void ecrireFichier(const fs::path& chemin, const std::string& octets) {
  // Staying in the target's directory keeps the rename within one file system, and the process id
  // keeps two simultaneous runs from sharing a temporary file.
  const fs::path provisoire = chemin.string() + ".partiel-" + std::to_string(::getpid());
  {
    std::ofstream out(provisoire, std::ios::binary | std::ios::trunc);
    out.write(octets.data(), static_cast<std::streamsize>(octets.size()));
    // Closed before the test: buffered bytes are written out here, so a full disk may show only
    // now.
    out.close();
    if (!out) {
      std::error_code ec;
      fs::remove(provisoire, ec);
      throw Erreur("Impossible d'écrire le fichier « " + chemin.string() + " » : " + std::strerror(errno) +
                   ".");
    }
  }
  std::error_code ec;
  fs::rename(provisoire, chemin, ec);
  if (ec) {
    fs::remove(provisoire, ec);
    throw Erreur("Impossible d'écrire le fichier « " + chemin.string() + " » : " + ec.message() + ".");
  }
}

// The reference points into r, so the caller must keep the answer in a variable for as long as it
// uses the file.
const FichierReponse& fichierDe(const Reponse& r) {
  if (const auto* f = std::get_if<FichierReponse>(&r)) return *f;
  throw Erreur("Réponse inattendue : un fichier était attendu.");
}

// Callers pass a temporary answer and copy the result into a plain auto in the same statement.
// Binding it to a reference instead would leave it dangling.
const json& jsonDe(const Reponse& r) {
  if (const auto* j = std::get_if<json>(&r)) return *j;
  throw Erreur("Réponse inattendue : un résultat JSON était attendu.");
}

void avertir(std::ostream& erreurs, const std::vector<std::string>& avertissements) {
  for (const auto& a : avertissements) erreurs << "Avertissement : " << a << "\n";
}

// Characters, not bytes, so that accented names keep the columns straight.
std::size_t largeur(const std::string& s) {
  std::size_t n = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and are not counted: NUMÉRO takes 7 bytes and
  // counts for 6.
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// A first pass finds the widest cell of each column, a second one prints. In a column of width 6,
// a cell of 4 characters is followed by 6 - 4 + 2 = 4 spaces. The last cell of a row gets no
// padding, so lines do not end in blanks.
void tableau(std::ostream& sortie, const std::vector<std::vector<std::string>>& lignes) {
  std::vector<std::size_t> largeurs;
  for (const auto& l : lignes)
    for (std::size_t i = 0; i < l.size(); ++i) {
      if (largeurs.size() <= i) largeurs.push_back(0);
      largeurs[i] = std::max(largeurs[i], largeur(l[i]));
    }
  for (const auto& l : lignes) {
    for (std::size_t i = 0; i < l.size(); ++i) {
      sortie << l[i];
      if (i + 1 < l.size()) sortie << std::string(largeurs[i] - largeur(l[i]) + 2, ' ');
    }
    sortie << "\n";
  }
}

// A missing key, or a value that is not a string such as null, gives an empty cell instead of an
// exception.
std::string texte(const json& objet, const char* cle) {
  auto it = objet.find(cle);
  return it != objet.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The count line, then one line per reject; nothing imported is a refusal (exit 1).
int rapportImport(const json& r, const char* genre, std::ostream& sortie, std::ostream& erreurs) {
  const auto importes = r.value("importes", std::size_t{0});
  const auto& rejets = r.contains("rejets") ? r["rejets"] : json::array();
  sortie << importes << " " << genre << " importés, " << rejets.size() << " rejetés\n";
  for (const auto& rejet : rejets)
    sortie << "  ligne " << rejet.value("ligne", 0) << " : " << texte(rejet, "raison") << "\n";
  // One imported row is enough for success: 12 imported and 3 rejected exit with 0, none imported
  // and 3 rejected with 1.
  if (importes > 0) return 0;
  // The wording depends on genre being exactly "matériaux"; any other value gets the text for
  // ouvrages.
  erreurs << "Aucun " << (std::string(genre) == "matériaux" ? "matériau" : "ouvrage")
          << " importé : vérifiez les colonnes du fichier (voir l'import de la page "
          << (std::string(genre) == "matériaux" ? "Matériaux" : "Ouvrages") << ").\n";
  return 1;
}

int sauvegarder(Acces& acces, const Demande& d, std::ostream& sortie, std::ostream&) {
  const auto r = acces.executer("backup/telechargerBackupLocal", json::object());
  // fichierDe throws on an answer of another kind before the target is touched, so an existing
  // backup stays in place.
  ecrireFichier(*d.sortie, fichierDe(r).octets);
  sortie << "Sauvegarde écrite dans " << d.sortie->string() << ".\n";
  return 0;
}

int restaurer(Acces& acces, const Demande& d, std::ostream& sortie, std::ostream& erreurs) {
  const fs::path fichier = d.positionnels[0];
  // The file is read while the arguments are being built: if that fails, no restore command is
  // sent. Its content goes as the attachment texte, not as a plain argument.
  const auto r = jsonDe(acces.executer("backup/restaurerDepuisTurtle", json::object(),
                                       {{"texte", lireFichier(fichier), fichier.filename().string()}}));
  sortie << "Sauvegarde restaurée : " << r.value("projets", 0) << " devis, " << r.value("clients", 0)
         << " clients, " << r.value("materiaux", 0) << " matériaux, " << r.value("ouvrages", 0)
         << " ouvrages (" << r.value("triples", 0) << " triplets).\n";
  if (r.contains("warnings"))
    for (const auto& w : r["warnings"])
      if (w.is_string()) erreurs << "Avertissement : " << w.get<std::string>() << "\n";
  return 0;
}

int importerMateriaux(Acces& acces, const Demande& d, std::ostream& sortie, std::ostream& erreurs) {
  const fs::path fichier = d.positionnels[0];
  const std::string octets = lireFichier(fichier);
  // The process id marks this run's import, so that events from another import on the same host
  // can be told apart below.
  const std::string idImport = "ligne-de-commande-" + std::to_string(::getpid());
  json r;
  {
    // The order of declaration matters: suivi is destroyed before barre, which joins the thread
    // that draws on the bar. The block closes before the report, so the bar's line is ended before
    // any message is printed.
    BarreProgression barre("Import des matériaux");
    // The follower is in place before the import is sent; asked for later, it could miss the first
    // events.
    auto suivi = acces.suivreProgression([&](const json& e) {
      if (e.value("tache", "") == "import-materiaux" && e.value("idImport", "") == idImport)
        barre.afficher(e.value("percent", 0));
    });
    r = jsonDe(acces.executer("catalogues/importerMateriaux", {{"idImport", idImport}},
                              {{"fichier", octets, fichier.filename().string()}}));
  }
  return rapportImport(r, "matériaux", sortie, erreurs);
}

int importerOuvrages(Acces& acces, const Demande& d, std::ostream& sortie, std::ostream& erreurs) {
  const fs::path fichier = d.positionnels[0];
  const auto r = jsonDe(acces.executer("catalogues/importerOuvrages", json::object(),
                                       {{"fichier", lireFichier(fichier), fichier.filename().string()}}));
  return rapportImport(r, "ouvrages", sortie, erreurs);
}

int listerDevis(Acces& acces, const Demande& d, std::ostream& sortie, std::ostream&) {
  const auto liste = jsonDe(acces.executer("repo/projets/list", json::object()));
  // With --json the host's list is printed as received, with all its fields; the table below keeps
  // only a few.
  if (d.json) {
    sortie << liste.dump(2) << "\n";
    return 0;
  }
  std::vector<std::vector<std::string>> lignes = {{"NUMÉRO", "STATUT", "CHANTIER", "CLIENT"}};
  for (const auto& devis : liste) {
    // A quote without a client snapshot keeps its row, with an empty last column.
    const auto client = devis.contains("client_snapshot") ? texte(devis["client_snapshot"], "nom") : "";
    lignes.push_back({texte(devis, "numero"), texte(devis, "statut"), texte(devis, "nom_chantier"), client});
  }
  tableau(sortie, lignes);
  return 0;
}

int listerMateriaux(Acces& acces, const Demande& d, std::ostream& sortie, std::ostream&) {
  const auto liste = jsonDe(acces.executer("repo/materiaux/list", json::object()));
  if (d.json) {
    sortie << liste.dump(2) << "\n";
    return 0;
  }
  std::vector<std::vector<std::string>> lignes = {{"NOM", "UNITÉ", "PRIX D'ACHAT HT", "FOURNISSEUR", "RÉF."}};
  // A material without a price is shown with the amount 0.
  for (const auto& m : liste)
    lignes.push_back({texte(m, "nom"), texte(m, "unite"), formaterMontant(m.value("prix_achat_ht", 0.0)),
                      texte(m, "fournisseur"), texte(m, "ref")});
  tableau(sortie, lignes);
  return 0;
}

// Users know a quote by its number, but the document commands take its id. The comparison is
// exact, and the first quote that matches wins.
std::string idDevis(Acces& acces, const std::string& numero) {
  const auto liste = jsonDe(acces.executer("repo/projets/list", json::object()));
  for (const auto& devis : liste)
    if (texte(devis, "numero") == numero) return texte(devis, "id");
  throw Erreur("Aucun devis ne porte le numéro « " + numero + " » (voir merovak lister-devis).");
}

int documentDevis(const char* commande, Acces& acces, const Demande& d, std::ostream& sortie,
                  std::ostream& erreurs) {
  const auto& numero = d.positionnels[0];
  // Two commands run here: the list, to find the id, then the document itself. An unknown number
  // throws before the second is sent.
  const auto r = acces.executer(commande, {{"projetId", idDevis(acces, numero)}});
  const auto& fichier = fichierDe(r);
  // Written first, so that the warnings and the confirmation appear only once the file is in
  // place.
  ecrireFichier(*d.sortie, fichier.octets);
  avertir(erreurs, fichier.avertissements);
  sortie << "Devis " << numero << " écrit dans " << d.sortie->string() << ".\n";
  return 0;
}

int devisPdf(Acces& acces, const Demande& d, std::ostream& sortie, std::ostream& erreurs) {
  return documentDevis("documents/genererPdfDevisClient", acces, d, sortie, erreurs);
}

int devisXlsx(Acces& acces, const Demande& d, std::ostream& sortie, std::ostream& erreurs) {
  return documentDevis("documents/exporterClasseurXlsx", acces, d, sortie, erreurs);
}

}  // namespace

// Each entry gives the name, the usage, the summary, the number of positional arguments, whether
// -o is required, whether --json is allowed, and the function. The list is static because the
// parser keeps pointers to its entries; its order is also that of the help text.
const std::vector<SousCommande>& sousCommandes() {
  static const std::vector<SousCommande> liste = {
      {"sauvegarder", "-o FICHIER.ttl", "écrit une sauvegarde complète (Turtle)", 0, true, false,
       sauvegarder},
      {"restaurer", "FICHIER.ttl", "remplace les données par celles d'une sauvegarde", 1, false, false,
       restaurer},
      {"importer-materiaux", "FICHIER", "importe des matériaux (CSV, XLSX ou JSON)", 1, false, false,
       importerMateriaux},
      {"importer-ouvrages", "FICHIER", "importe des ouvrages (CSV ou XLSX à plat)", 1, false, false,
       importerOuvrages},
      {"lister-devis", "[--json]", "liste les devis", 0, false, true, listerDevis},
      {"lister-materiaux", "[--json]", "liste les matériaux", 0, false, true, listerMateriaux},
      {"devis-pdf", "NUMERO -o F.pdf", "écrit le PDF client d'un devis", 1, true, false, devisPdf},
      {"devis-xlsx", "NUMERO -o F.xlsx", "écrit le classeur Excel d'un devis", 1, true, false, devisXlsx},
  };
  return liste;
}

}  // namespace merovak::host::cli
