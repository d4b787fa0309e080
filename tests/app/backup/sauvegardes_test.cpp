// Backup text, automatic backups and restore.
#include "app/backup/sauvegardes.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "app/core/base64.hpp"
#include "app/core/erreurs.hpp"
#include "app/core/horloge.hpp"
#include "app/graph/stockage_quads.hpp"
#include "app/db/app_meta.hpp"
#include "app/repo/depots.hpp"
#include "app/repo/parametres.hpp"
#include "app/db/preferences.hpp"
#include "app/db/schema.hpp"
#include "tests/app/graph/exemples.hpp"
#include "tests/support/fichiers_temp.hpp"

namespace merovak::backup {
namespace {

using nlohmann::json;
constexpr Horodatage kMinute = 60'000;

class Sauvegardes : public ::testing::Test {
 protected:
  Sauvegardes() {
    db::preparerSchema(db);
    repo::assurerParametres(service);
  }
  std::int64_t compter(const std::string& sql) {
    return db.lire([&](db::Connexion& cx) {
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
    std::ofstream(fichier, std::ios::binary) << texte;
    auto commande = "serdi -i turtle -o ntriples " + fichier.string() + " 2>/dev/null";
    FILE* p = popen(commande.c_str(), "r");
    long n = 0;
    char tampon[65536];
    while (fgets(tampon, sizeof tampon, p))
      if (tampon[0] == '<') ++n;
    return pclose(p) == 0 ? n : -1;
  }

  test::DossierTemp dir;
  db::Database db{dir / "base.sqlite3"};
  graph::ServiceGraphe service{db};
};

TEST_F(Sauvegardes, TexteDExportLisibleParSerdiEtTrie) {
  repo::enregistrer<Materiau>(service, test::materiauExemple("m2"));
  repo::enregistrer<Materiau>(service, test::materiauExemple("m1"));
  repo::enregistrerDevis(service, json(test::devisExemple("q1")));
  const auto texte = construireSauvegarde(db).texte;
  EXPECT_TRUE(texte.starts_with(
      "# merovak — export graphe local (ABox)\n# graph-export-format-version: 2\n"
      "# ontology-version: 2.13.0-besoin-v2-closed\n"
      "# Réimport : Paramètres (fusion) ou API remplacerGrapheEtReconstruireProjections (remplacement).\n"
      "# merovak-controle-fin: oui\n\n"
      "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
      "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
      "@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .\n"
      "@prefix btp: <https://merovak.fr/onto#> .\n<"));
  EXPECT_EQ(statementsSerdi(texte), statements());
  std::vector<std::string> lignes;
  std::size_t debut = texte.find("\n<") + 1;
  while (debut < texte.size() && texte[debut] == '<') {
    auto fin = texte.find('\n', debut);
    // Subject, tab, predicate: the sort key without the object.
    auto ligne = texte.substr(debut, fin - debut);
    auto finSujet = ligne.find("> <");
    auto finPredicat = ligne.find("> ", finSujet + 3);
    lignes.push_back(ligne.substr(1, finSujet - 1) + "\t" + ligne.substr(finSujet + 3, finPredicat - finSujet - 3));
    debut = fin + 1;
  }
  EXPECT_EQ(static_cast<std::int64_t>(lignes.size()), statements());
  EXPECT_TRUE(std::is_sorted(lignes.begin(), lignes.end()));
}

TEST_F(Sauvegardes, UnGrapheVideLaisseUneLigneVide) {
  db::Database vide{dir / "vide.sqlite3"};
  db::preparerSchema(vide);
  const auto texte = exporterGrapheTurtleV2(vide);
  EXPECT_NE(texte.find("@prefix btp: <https://merovak.fr/onto#> .\n\n# merovak-fin-export: 0 triplets sha256="),
            std::string::npos);
  EXPECT_TRUE(texte.ends_with("\n"));
}

TEST_F(Sauvegardes, TexteDifficileRestaureALIdentique) {
  auto m = test::materiauExemple("m1");
  m.description = "barre \\n pas un saut, \"guillemets\"\net un vrai saut\r\nfin";
  repo::enregistrer<Materiau>(service, m);
  const auto texte = construireSauvegarde(db).texte;
  EXPECT_EQ(statementsSerdi(texte), statements());
  repo::supprimer<Materiau>(service, "m1");
  const auto index = [&] {
    return db.lire([](db::Connexion& cx) {
      auto st = cx.prepare("SELECT group_concat(sql, ';') FROM (SELECT sql FROM sqlite_master WHERE type = 'index' ORDER BY name)");
      st.step();
      return st.text(0);
    });
  };
  const auto indexAvant = index();
  auto r = restaurerDepuisTurtle(service, texte);
  // The indexes set aside for the bulk insert are all back.
  EXPECT_EQ(index(), indexAvant);
  EXPECT_EQ(r.materiaux, 1u);
  EXPECT_EQ(static_cast<std::int64_t>(r.triples), statements());
  EXPECT_EQ(repo::obtenir<Materiau>(db, "m1")->description, m.description);
}

// The copy made after a restore is what an export of the store gives, whether the text was this
// program's export as it writes it (its statement section is then taken as it is) or a variant that
// restores the same statements.
TEST_F(Sauvegardes, LaCopieApresRestaurationEstLExportDuStock) {
  auto m = test::materiauExemple("m1");
  m.description = "barre \\ \"guillemets\"\net\r fin";
  repo::enregistrer<Materiau>(service, m);
  repo::enregistrerDevis(service, json(test::devisExemple("q1")));
  db::ecrirePreference(db, "merovak.desktop-zoom.v2", "0.85");
  const auto texte = construireSauvegarde(db).texte;
  const auto remplacerTout = [](std::string t, const std::string& de, const std::string& par) {
    for (auto p = t.find(de); p != std::string::npos; p = t.find(de, p + par.size())) t.replace(p, de.size(), par);
    return t;
  };
  const std::pair<const char*, std::string> cas[] = {
      {"tel quel", texte},
      {"fins de ligne CRLF", remplacerTout(texte, "\n", "\r\n")},
      {"une autre version d'ontologie", remplacerTout(texte, "# ontology-version: ", "# ontology-version: 1.0-")},
      {"des blancs en fin de ligne", remplacerTout(texte, " .\n", " . \n")},
  };
  for (const auto& [nom, variante] : cas) {
    SCOPED_TRACE(nom);
    repo::supprimer<Materiau>(service, "m1");
    restaurerDepuisTurtle(service, variante);
    EXPECT_EQ(repo::obtenir<Materiau>(db, "m1")->description, m.description);
    const auto copie = dernierBackupInterne(db);
    EXPECT_EQ(copie->origine, "auto");
    EXPECT_EQ(copie->contenu, construireSauvegarde(db).texte);
  }
}

TEST_F(Sauvegardes, FichiersDePlansEtPreferencesVoyagentAvecLaSauvegarde) {
  repo::enregistrerDevis(service, json(test::devisExemple("q1")));
  auto plan = repo::enregistrerPlan(service, test::planExemple("q1"));
  repo::attacherPdf(service, plan, repo::FichierJoint{{0, 1, 2, 255}, "rdc.pdf", 1, std::nullopt});
  db::ecrirePreference(db, "merovak.desktop-zoom.v2", "0.85");
  db::ecrirePreference(db, "autre", "pas emportée");
  const auto texte = construireSauvegarde(db).texte;
  EXPECT_NE(texte.find("\n\n# merovak-blob-section-v1\n#BLOB\tp1\tapplication/pdf\t"), std::string::npos);
  EXPECT_NE(texte.find("\tAAEC/w==\n"), std::string::npos);
  EXPECT_NE(texte.find("\n\n#PREFS\t" + encoderBase64(R"({"merovak.desktop-zoom.v2":"0.85"})") + "\n"),
            std::string::npos);
  EXPECT_EQ(statementsSerdi(texte), statements());

  db::ecrirePreference(db, "merovak.desktop-zoom.v2", "1.1");
  db::ecrirePreference(db, "merovak.autre", "garde sa valeur");
  repo::supprimerDevis(service, "q1");
  restaurerDepuisTurtle(service, texte);
  EXPECT_EQ(repo::lireFichierPlan(db, "p1")->bytes, (std::vector<std::uint8_t>{0, 1, 2, 255}));
  // The copy made after the restore (exported from the statements in memory) is what an export of
  // the store gives.
  EXPECT_EQ(dernierBackupInterne(db)->origine, "auto");
  EXPECT_EQ(dernierBackupInterne(db)->contenu, construireSauvegarde(db).texte);
  EXPECT_TRUE(repo::obtenir<Devis>(db, "q1"));
  EXPECT_EQ(db::lirePreference(db, "merovak.desktop-zoom.v2"), "0.85");
  EXPECT_EQ(db::lirePreference(db, "merovak.autre"), "garde sa valeur");
  // The restored quote can be edited again.
  EXPECT_NO_THROW(repo::enregistrerDevis(service, json{{"id", "q1"}, {"notes", "après"}}));

  // Without a plan-file section the files are emptied; an unreadable preference line is ignored.
  auto sansFichiers = exporterGrapheTurtleV2(db) + "\n#PREFS\t%%%\n";
  restaurerDepuisTurtle(service, sansFichiers);
  EXPECT_EQ(compter("SELECT count(*) FROM drawing_blobs"), 0);
  EXPECT_EQ(db::lirePreference(db, "merovak.desktop-zoom.v2"), "0.85");
}

TEST_F(Sauvegardes, HorlogeDesSauvegardesAutomatiques) {
  const Horodatage t0 = 1'800'000'000'000;
  EXPECT_TRUE(sauvegardeAutoSiBesoin(db, t0));
  EXPECT_FALSE(sauvegardeAutoSiBesoin(db, t0 + 23 * 60 * kMinute));
  for (int i = 1; i <= 3; ++i) EXPECT_FALSE(sauvegardeAutoApresMutation(db, t0 + i * 3 * kMinute));
  EXPECT_TRUE(sauvegardeAutoApresMutation(db, t0 + 10 * kMinute));
  // The same clock serves both: a start soon after a post-change backup makes none.
  EXPECT_FALSE(sauvegardeAutoSiBesoin(db, t0 + 11 * kMinute));
  EXPECT_EQ(sauvegardes("auto"), 2);

  db::Database vide{dir / "vide.sqlite3"};
  db::preparerSchema(vide);
  EXPECT_FALSE(sauvegardeAutoSiBesoin(vide, t0));
}

TEST_F(Sauvegardes, CinqSauvegardesGardeesParOrigine) {
  for (Horodatage t = 1; t <= 7; ++t) sauvegardeInterne(db, "pre-restore", t);
  for (Horodatage t = 10; t <= 70; t += 10) sauvegardeInterne(db, "auto", t);
  EXPECT_EQ(sauvegardes("auto"), 5);
  // A whole store per restore: the copies before restores are bounded too.
  EXPECT_EQ(sauvegardes("pre-restore"), 5);
  EXPECT_EQ(compter("SELECT min(cree_le) FROM local_backups WHERE origine = 'pre-restore'"), 3);
  EXPECT_EQ(compter("SELECT min(cree_le) FROM local_backups WHERE origine = 'auto'"), 30);
  EXPECT_EQ(dernierBackupInterne(db)->cree_le, 70);
  EXPECT_EQ(db.lire([](db::Connexion& cx) { return db::lireMeta(cx, db::kMetaDerniereSauvegardeAuto); }), 70);
}

TEST_F(Sauvegardes, UneRestaurationRefuseeNeChangeRien) {
  repo::enregistrerDevis(service, json(test::devisExemple("q1")));
  auto plan = repo::enregistrerPlan(service, test::planExemple("q1"));
  repo::attacherPdf(service, plan, repo::FichierJoint{{0, 1, 2, 255}, "rdc.pdf", 1, std::nullopt});
  repo::enregistrer<Materiau>(service, test::materiauExemple("m1"));
  const auto complet = construireSauvegarde(db).texte;
  const auto finStatements = complet.find("# merovak-fin-export: ");
  ASSERT_NE(finStatements, std::string::npos);
  const auto avant = statements();
  const auto autos = sauvegardes("auto");
  const std::string incomplete = "Sauvegarde incomplète ou modifiée";
  auto remplacer = [](std::string texte, const std::string& de, const std::string& par) {
    return texte.replace(texte.find(de), de.size(), par);
  };
  struct Cas {
    const char* nom;
    std::string texte;
    std::string message;
  };
  const Cas cas[] = {
      {"aucun triplet", "# rien\n@prefix btp: <https://merovak.fr/onto#> .\n", "Aucun triplet RDF reconnu dans le fichier."},
      {"graphe invalide", "<https://merovak.fr/resource/material/x> <https://merovak.fr/onto#nom> \"sans type\" .\n",
       "Remplacement du graphe : validation impossible."},
      // Half a file used to restore 30 statements and no material, and replace the whole store.
      {"fichier coupé en deux", complet.substr(0, finStatements / 2), incomplete},
      {"fichier coupé juste avant la ligne de fin", complet.substr(0, finStatements), incomplete},
      {"triplet modifié", remplacer(complet, "\"Cloison\"", "\"Cloisons\""), incomplete},
      {"triplet retiré", remplacer(complet, complet.substr(complet.find("\n<") + 1, complet.find('\n', complet.find("\n<") + 1) - complet.find("\n<")), ""),
       incomplete},
      // Keeping the readable plan files only would wipe the others.
      {"fichier de plan illisible", remplacer(complet, "\tAAEC/w==", "\tAA!C/w=="),
       "Sauvegarde refusée : le fichier de plan « p1 » est illisible (base64 invalide). Aucune donnée n'a été modifiée."},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    try {
      restaurerDepuisTurtle(service, c.texte);
      ADD_FAILURE() << "restauration acceptée";
    } catch (const Erreur& e) {
      EXPECT_TRUE(std::string(e.what()).starts_with(c.message)) << e.what();
    }
    EXPECT_EQ(statements(), avant);
    EXPECT_TRUE(repo::obtenir<Materiau>(db, "m1"));
    EXPECT_EQ(repo::lireFichierPlan(db, "p1")->bytes, (std::vector<std::uint8_t>{0, 1, 2, 255}));
    // Not even a copy: it would stand first in line for "restore the latest backup".
    EXPECT_EQ(sauvegardes("pre-restore"), 0);
    EXPECT_EQ(sauvegardes("auto"), autos);
  }
  // The whole file restores; a file of another RDF tool has no header and no end line; a file of an
  // earlier version has the header without the end line's announcement, and restores as it did.
  EXPECT_NO_THROW(restaurerDepuisTurtle(service, complet));
  const auto ancienne = remplacer(complet.substr(0, finStatements), "# merovak-controle-fin: oui\n", "");
  EXPECT_NO_THROW(restaurerDepuisTurtle(service, ancienne));
  EXPECT_NO_THROW(restaurerDepuisTurtle(service, complet.substr(complet.find("@prefix"), finStatements - complet.find("@prefix"))));
  EXPECT_TRUE(repo::obtenir<Materiau>(db, "m1"));
}

// An orphan plan statement once made every backup fail, and "latest" picked the equally broken copy.
TEST_F(Sauvegardes, LaDerniereSauvegardeRestaurableEstRetenue) {
  repo::enregistrer<Materiau>(service, test::materiauExemple("m1"));
  sauvegardeInterne(db, "auto", 10);
  const std::string illisible = "<https://merovak.fr/resource/material/x> <https://merovak.fr/onto#nom> \"x\" .\n";
  db.ecrire([&](db::Connexion& cx) {
    cx.prepare("INSERT INTO local_backups (cree_le, origine, triples, contenu) VALUES (20, 'auto', 1, ?)")
        .bind(1, illisible)
        .run();
  });
  repo::supprimer<Materiau>(service, "m1");
  const auto r = restaurerDernierBackupInterne(service);
  EXPECT_EQ(r.materiaux, 1u);
  EXPECT_TRUE(repo::obtenir<Materiau>(db, "m1"));
  ASSERT_FALSE(r.warnings.empty());
  EXPECT_NE(r.warnings.front().find("impossible à restaurer, ignorée"), std::string::npos) << r.warnings.front();

  // When none restores, the newest one's error, and nothing changes.
  db.ecrire([&](db::Connexion& cx) { cx.exec("UPDATE local_backups SET contenu = '" + illisible.substr(0, 20) + "'"); });
  EXPECT_THROW(restaurerDernierBackupInterne(service), Erreur);
  EXPECT_TRUE(repo::obtenir<Materiau>(db, "m1"));
}

// A line id with a space used to lose its decomposition on the way through a backup, silently.
TEST_F(Sauvegardes, DecompositionDUneLigneAuNomInhabituel) {
  auto d = test::devisExemple("q1");
  d.lignes[1].id = "l 1/é";
  d.lignes[0].ligne_parent_id = "l 1/é";
  (*d.lots_travaux)[1].ligne_ids = {"l 1/é"};
  repo::enregistrerDevis(service, json(d));
  const auto texte = construireSauvegarde(db).texte;
  EXPECT_EQ(statementsSerdi(texte), statements());
  repo::supprimerDevis(service, "q1");
  restaurerDepuisTurtle(service, texte);
  const auto lu = repo::obtenir<Devis>(db, "q1");
  ASSERT_TRUE(lu);
  ASSERT_EQ(lu->lignes.size(), 2u);
  EXPECT_EQ(lu->lignes[1].id, "l 1/é");
  EXPECT_EQ(lu->lignes[1].prix_decompose, d.lignes[1].prix_decompose);
}

TEST_F(Sauvegardes, RestaurerLaDerniereSauvegardeInterne) {
  db::Database vide{dir / "vide.sqlite3"};
  db::preparerSchema(vide);
  graph::ServiceGraphe serviceVide{vide};
  try {
    restaurerDernierBackupInterne(serviceVide);
    ADD_FAILURE();
  } catch (const Erreur& e) {
    EXPECT_STREQ(e.what(), "Aucune sauvegarde locale disponible.");
  }

  repo::enregistrer<Client>(service, test::clientExemple("c1"));
  repo::enregistrerDevis(service, json(test::devisExemple("q1")));
  sauvegardeInterne(db, "auto", maintenant());
  repo::supprimer<Client>(service, "c1");
  // A backup taken after a client deletion still restores: the quote keeps its link.
  sauvegardeInterne(db, "auto", maintenant() + 1);
  auto r = restaurerDernierBackupInterne(service);
  EXPECT_EQ(r.projets, 1u);
  EXPECT_EQ(r.clients, 0u);
  EXPECT_EQ(repo::obtenir<Devis>(db, "q1")->client_id, "c1");
}

}  // namespace
}  // namespace merovak::backup
