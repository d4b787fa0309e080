// Backup text, automatic backups and restore.
#include "app/store/sauvegardes.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "app/core/base64.hpp"
#include "app/core/erreurs.hpp"
#include "app/core/horloge.hpp"
#include "app/graph/stockage_quads.hpp"
#include "app/store/app_meta.hpp"
#include "app/store/depots.hpp"
#include "app/store/parametres.hpp"
#include "app/store/preferences.hpp"
#include "app/store/schema.hpp"
#include "tests/app/graph/exemples.hpp"
#include "tests/support/fichiers_temp.hpp"

namespace merovak::store {
namespace {

using nlohmann::json;
// Timestamps are in milliseconds, so one minute is 60,000.
constexpr Horodatage kMinute = 60'000;

// Gives each test its own database file with the schema and the settings in place. Tests that need
// a graph without any content open a second database, vide.sqlite3, in the same folder.
class Sauvegardes : public ::testing::Test {
 protected:
  Sauvegardes() {
    preparerSchema(db);
    assurerParametres(service);
  }
  // Runs a query that yields one integer. It reads the first row without checking that there is
  // one, so it suits aggregates such as count or min, which always return a row.
  std::int64_t compter(const std::string& sql) {
    return db.lire([&](Connexion& cx) {
      auto st = cx.prepare(sql);
      st.step();
      return st.int64(0);
    });
  }
  std::int64_t statements() { return compter("SELECT count(*) FROM rdf_quads"); }
  std::int64_t sauvegardes(const char* origine) {
    return compter(std::string("SELECT count(*) FROM local_backups WHERE origine = '") + origine + "'");
  }
  // The number of statements serdi reads from the text, or -1 when it refuses it.
  long statementsSerdi(const std::string& texte) {
    auto fichier = dir / "export.ttl";
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before serdi opens it.
    std::ofstream(fichier, std::ios::binary) << texte;
    // N-Triples puts one statement on each line, which makes counting lines enough. Error output
    // is dropped, as the exit status tells of a refusal.
    auto commande = "serdi -i turtle -o ntriples " + fichier.string() + " 2>/dev/null";
    FILE* p = popen(commande.c_str(), "r");
    long n = 0;
    char tampon[65536];
    while (fgets(tampon, sizeof tampon, p))
      if (tampon[0] == '<') ++n;
    // A parse error gives -1, which can never equal a number of statements, so the comparisons in
    // the tests fail on it. The same holds if serdi cannot be started.
    return pclose(p) == 0 ? n : -1;
  }

  // The order of these members matters: the database lives in the folder and the service uses the
  // database. They are destroyed in reverse, so the database is closed before the folder goes.
  test::DossierTemp dir;
  Database db{dir / "base.sqlite3"};
  graph::ServiceGraphe service{db};
};

// m2 is stored before m1, so an export in order of insertion would not come out sorted.
TEST_F(Sauvegardes, TexteDExportLisibleParSerdiEtTrie) {
  enregistrer<Materiau>(service, test::materiauExemple("m2"));
  enregistrer<Materiau>(service, test::materiauExemple("m1"));
  enregistrerDevis(service, json(test::devisExemple("q1")));
  const auto texte = construireSauvegarde(db).texte;
  EXPECT_TRUE(texte.starts_with(
      "# merovak — export graphe local (ABox)\n# graph-export-format-version: 2\n"
      "# ontology-version: 2.13.0-besoin-v2-closed\n"
      "# Réimport : Paramètres (fusion) ou API remplacerGrapheEtReconstruireProjections (remplacement).\n\n"
      "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
      "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
      "@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .\n"
      "@prefix btp: <https://merovak.fr/onto#> .\n<"));
  EXPECT_EQ(statementsSerdi(texte), statements());
  std::vector<std::string> lignes;
  // The header's lines start with # or @, so the first line starting with < is the first
  // statement. The loop stops at the first line that does not.
  std::size_t debut = texte.find("\n<") + 1;
  while (debut < texte.size() && texte[debut] == '<') {
    auto fin = texte.find('\n', debut);
    // Subject, tab, predicate: the sort key without the object.
    auto ligne = texte.substr(debut, fin - debut);
    // For `<s> <p> o .` the first "> <" ends the subject, the predicate starts three characters
    // later and the next "> " ends it, which gives the key s, tab, p.
    auto finSujet = ligne.find("> <");
    auto finPredicat = ligne.find("> ", finSujet + 3);
    lignes.push_back(ligne.substr(1, finSujet - 1) + "\t" + ligne.substr(finSujet + 3, finPredicat - finSujet - 3));
    debut = fin + 1;
  }
  EXPECT_EQ(static_cast<std::int64_t>(lignes.size()), statements());
  // Equal neighbours are accepted, so several objects under one subject and predicate do not break
  // the check.
  EXPECT_TRUE(std::is_sorted(lignes.begin(), lignes.end()));
}

// Without statements the text is the header followed by one empty line.
TEST_F(Sauvegardes, UnGrapheVideLaisseUneLigneVide) {
  Database vide{dir / "vide.sqlite3"};
  preparerSchema(vide);
  EXPECT_TRUE(exporterGrapheTurtleV2(vide).ends_with("@prefix btp: <https://merovak.fr/onto#> .\n\n"));
}

TEST_F(Sauvegardes, TexteDifficileRestaureALIdentique) {
  auto m = test::materiauExemple("m1");
  // Puts a backslash followed by the letter n next to real line breaks, a carriage return and
  // quotes. Escaping in the wrong order would turn one into the other.
  m.description = "barre \\n pas un saut, \"guillemets\"\net un vrai saut\r\nfin";
  enregistrer<Materiau>(service, m);
  const auto texte = construireSauvegarde(db).texte;
  EXPECT_EQ(statementsSerdi(texte), statements());
  // Deleted first, so the description read at the end can only come from the text.
  supprimer<Materiau>(service, "m1");
  auto r = restaurerDepuisTurtle(service, texte);
  EXPECT_EQ(r.materiaux, 1u);
  EXPECT_EQ(static_cast<std::int64_t>(r.triples), statements());
  EXPECT_EQ(obtenir<Materiau>(db, "m1")->description, m.description);
}

TEST_F(Sauvegardes, FichiersDePlansEtPreferencesVoyagentAvecLaSauvegarde) {
  enregistrerDevis(service, json(test::devisExemple("q1")));
  auto plan = enregistrerPlan(service, test::planExemple("q1"));
  // The bytes include a zero and 255, which neither a C string nor UTF-8 text would carry; in
  // Base64 they are AAEC/w==.
  attacherPdf(service, plan, FichierJoint{{0, 1, 2, 255}, "rdc.pdf", 1, std::nullopt});
  ecrirePreference(db, "merovak.desktop-zoom.v2", "0.85");
  // This key lacks the "merovak." prefix and must stay out of the backup, which the exact
  // one-entry object expected below confirms.
  ecrirePreference(db, "autre", "pas emportée");
  const auto texte = construireSauvegarde(db).texte;
  EXPECT_NE(texte.find("\n\n# merovak-blob-section-v1\n#BLOB\tp1\tapplication/pdf\t"), std::string::npos);
  EXPECT_NE(texte.find("\tAAEC/w==\n"), std::string::npos);
  EXPECT_NE(texte.find("\n\n#PREFS\t" + encoderBase64(R"({"merovak.desktop-zoom.v2":"0.85"})") + "\n"),
            std::string::npos);
  // The file and preference sections start with #, so a Turtle reader takes them for comments and
  // the count is unchanged.
  EXPECT_EQ(statementsSerdi(texte), statements());

  ecrirePreference(db, "merovak.desktop-zoom.v2", "1.1");
  // Written after the backup and therefore not in it. Restoring merges preferences: a key in the
  // text goes back to its saved value, while this one keeps its own.
  ecrirePreference(db, "merovak.autre", "garde sa valeur");
  supprimerDevis(service, "q1");
  restaurerDepuisTurtle(service, texte);
  EXPECT_EQ(lireFichierPlan(db, "p1")->bytes, (std::vector<std::uint8_t>{0, 1, 2, 255}));
  EXPECT_TRUE(obtenir<Devis>(db, "q1"));
  EXPECT_EQ(lirePreference(db, "merovak.desktop-zoom.v2"), "0.85");
  EXPECT_EQ(lirePreference(db, "merovak.autre"), "garde sa valeur");
  // The restored quote can be edited again.
  EXPECT_NO_THROW(enregistrerDevis(service, json{{"id", "q1"}, {"notes", "après"}}));

  // Without a plan-file section the files are emptied; an unreadable preference line is ignored.
  auto sansFichiers = exporterGrapheTurtleV2(db) + "\n#PREFS\t%%%\n";
  // The text "%%%" is not valid Base64, so no preference is applied and the zoom keeps 0.85, yet
  // the restore goes through.
  restaurerDepuisTurtle(service, sansFichiers);
  EXPECT_EQ(compter("SELECT count(*) FROM drawing_blobs"), 0);
  EXPECT_EQ(lirePreference(db, "merovak.desktop-zoom.v2"), "0.85");
}

TEST_F(Sauvegardes, HorlogeDesSauvegardesAutomatiques) {
  const Horodatage t0 = 1'800'000'000'000;
  EXPECT_TRUE(sauvegardeAutoSiBesoin(db, t0));
  // A refused call must leave the clock alone. Had it recorded this later time, the backup
  // expected ten minutes after t0 would not be made.
  EXPECT_FALSE(sauvegardeAutoSiBesoin(db, t0 + 23 * 60 * kMinute));
  // Changes at 3, 6 and 9 minutes come too soon after the first backup; the one at 10 minutes is
  // accepted.
  for (int i = 1; i <= 3; ++i) EXPECT_FALSE(sauvegardeAutoApresMutation(db, t0 + i * 3 * kMinute));
  EXPECT_TRUE(sauvegardeAutoApresMutation(db, t0 + 10 * kMinute));
  // The same clock serves both: a start soon after a post-change backup makes none.
  EXPECT_FALSE(sauvegardeAutoSiBesoin(db, t0 + 11 * kMinute));
  EXPECT_EQ(sauvegardes("auto"), 2);

  Database vide{dir / "vide.sqlite3"};
  preparerSchema(vide);
  EXPECT_FALSE(sauvegardeAutoSiBesoin(vide, t0));
}

// Seven automatic copies are made at 10 to 70 and five are kept, so those at 10 and 20 go and the
// oldest left is 30. The pre-restore copy is older than all of them and still stays.
TEST_F(Sauvegardes, CinqSauvegardesAutoGardeesEtLesPreRestaurationJamaisElaguees) {
  sauvegardeInterne(db, "pre-restore", 1);
  for (Horodatage t = 10; t <= 70; t += 10) sauvegardeInterne(db, "auto", t);
  EXPECT_EQ(sauvegardes("auto"), 5);
  EXPECT_EQ(sauvegardes("pre-restore"), 1);
  EXPECT_EQ(compter("SELECT min(cree_le) FROM local_backups WHERE origine = 'auto'"), 30);
  EXPECT_EQ(dernierBackupInterne(db)->cree_le, 70);
  // Making an automatic copy also records its time, which the automatic backup clock relies on.
  EXPECT_EQ(db.lire([](Connexion& cx) { return lireMeta(cx, kMetaDerniereSauvegardeAuto); }), 70);
}

TEST_F(Sauvegardes, UneRestaurationRefuseeNeChangeQueLaCopiePreRestauration) {
  enregistrer<Materiau>(service, test::materiauExemple("m1"));
  const auto avant = statements();
  const auto autos = sauvegardes("auto");
  struct Cas {
    std::string texte;
    const char* message;
  };
  // The two texts fail at different stages: the first has no statement at all, while the second is
  // read correctly but describes a resource without a type and fails validation.
  const Cas cas[] = {
      {"# rien\n@prefix btp: <https://merovak.fr/onto#> .\n", "Aucun triplet RDF reconnu dans le fichier."},
      {"<https://merovak.fr/resource/material/x> <https://merovak.fr/onto#nom> \"sans type\" .\n",
       "Remplacement du graphe : validation impossible."},
  };
  int i = 0;
  for (const auto& c : cas) {
    SCOPED_TRACE(c.message);
    try {
      restaurerDepuisTurtle(service, c.texte);
      ADD_FAILURE() << "restauration acceptée";
    } catch (const Erreur& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    EXPECT_EQ(statements(), avant);
    EXPECT_TRUE(obtenir<Materiau>(db, "m1"));
    // The safety copy is made before the text is judged, so even a refused restore adds one: 1
    // after the first case, 2 after the second.
    EXPECT_EQ(sauvegardes("pre-restore"), ++i);
    EXPECT_EQ(sauvegardes("auto"), autos);
  }
}

TEST_F(Sauvegardes, RestaurerLaDerniereSauvegardeInterne) {
  Database vide{dir / "vide.sqlite3"};
  preparerSchema(vide);
  graph::ServiceGraphe serviceVide{vide};
  try {
    restaurerDernierBackupInterne(serviceVide);
    ADD_FAILURE();
  } catch (const Erreur& e) {
    EXPECT_STREQ(e.what(), "Aucune sauvegarde locale disponible.");
  }

  enregistrer<Client>(service, test::clientExemple("c1"));
  enregistrerDevis(service, json(test::devisExemple("q1")));
  // Holds the client, but is not the latest copy, so the restore must not pick it.
  sauvegardeInterne(db, "auto", maintenant());
  supprimer<Client>(service, "c1");
  // A backup taken after a client deletion still restores: the quote keeps its link.
  sauvegardeInterne(db, "auto", maintenant() + 1);
  auto r = restaurerDernierBackupInterne(service);
  EXPECT_EQ(r.projets, 1u);
  // No client comes back, which proves the second copy was used; the quote still names c1 although
  // that client no longer exists.
  EXPECT_EQ(r.clients, 0u);
  EXPECT_EQ(obtenir<Devis>(db, "q1")->client_id, "c1");
}

}  // namespace
}  // namespace merovak::store
