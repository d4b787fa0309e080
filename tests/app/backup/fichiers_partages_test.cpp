// Automatic backups read a snapshot without holding writers, and keep each plan file once.
#include <gtest/gtest.h>

#include <future>

#include "app/backup/sauvegardes.hpp"
#include "app/core/horloge.hpp"
#include "app/db/schema.hpp"
#include "app/graph/mapping.hpp"
#include "app/graph/stockage_quads.hpp"
#include "app/repo/depots.hpp"
#include "app/repo/parametres.hpp"
#include "tests/app/graph/exemples.hpp"
#include "tests/support/fichiers_temp.hpp"

namespace merovak::backup {
namespace {

using nlohmann::json;

// Tests how automatic backups store their text, using a real database file. The fixture prepares
// the schema and the settings, and its plan() helper stores a quote with a plan file of known
// bytes. The tests then make backups, look at the raw rows of local_backups and local_backup_files
// through compter(), empty drawing_blobs and restore, so that the plan bytes found afterwards can
// only come from the backup.
class FichiersPartages : public ::testing::Test {
 protected:
  FichiersPartages() {
    db::preparerSchema(db);
    repo::assurerParametres(service);
  }
  // Returns the first column of the first row, so it suits queries that yield one row, such as the
  // aggregates used here.
  std::int64_t compter(const std::string& sql) {
    return db.lire([&](db::Connexion& cx) {
      auto st = cx.prepare(sql);
      st.step();
      return st.int64(0);
    });
  }
  // The quote is saved first, then its plan, then the PDF on the saved plan. Returns the bytes so
  // that a test can compare them after a restore.
  std::vector<std::uint8_t> plan(const std::string& devis, std::size_t taille, std::uint8_t graine) {
    repo::enregistrerDevis(service, json(test::devisExemple(devis)));
    auto p = test::planExemple(devis);
    p.id = "plan-" + devis;
    auto enregistre = repo::enregistrerPlan(service, p);
    std::vector<std::uint8_t> octets(taille);
    // Wraps modulo 256. Two seeds give files that differ from the first byte, so one plan cannot
    // pass for the other.
    for (std::size_t i = 0; i < taille; ++i) octets[i] = static_cast<std::uint8_t>(i * 31 + graine);
    repo::attacherPdf(service, enregistre, repo::FichierJoint{octets, devis + ".pdf", 1, std::nullopt});
    return octets;
  }

  // Members are built in this order and destroyed in reverse: the folder must exist before the
  // database opens its file and must outlive it, and the service keeps working on `db`.
  test::DossierTemp dir;
  db::Database db{dir / "base.sqlite3"};
  graph::ServiceGraphe service{db};
};

TEST_F(FichiersPartages, LExportLitUnInstantaneSansAttendreLesEcrivains) {
  repo::enregistrer<Materiau>(service, test::materiauExemple("m1"));
  // A write transaction stays open on the store while the export runs on another thread.
  db.ecrire([&](db::Connexion& cx) {
    graph::insererQuads(cx, graph::quadsMateriau(test::materiauExemple("m-pas-encore")));
    // launch::async forces a second thread; a deferred call would run inside this one, which holds
    // the write transaction.
    auto export_ = std::async(std::launch::async, [&] { return construireSauvegardeInstantanee(db).texte; });
    ASSERT_EQ(export_.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "l'export attend l'écrivain";
    const auto texte = export_.get();
    // The closing bracket ends the identifier, so m1 is not confused with a longer id that starts
    // the same way.
    EXPECT_NE(texte.find("/material/m1>"), std::string::npos);
    EXPECT_EQ(texte.find("m-pas-encore"), std::string::npos) << "seul ce qui est validé est exporté";
  });
}

TEST_F(FichiersPartages, ChaquePlanEstGardeUneSeuleFoisPourToutesLesSauvegardes) {
  const auto a = plan("q1", 300'000, 1);
  const auto b = plan("q2", 200'000, 2);
  const Horodatage t0 = 1'800'000'000'000;
  // Eight automatic copies and one made before a restore. Five are kept per origin, so 5 + 1 = 6
  // rows remain.
  for (int i = 0; i < 8; ++i) sauvegardeInterne(db, "auto", t0 + i);
  sauvegardeInterne(db, "pre-restore", t0 + 100);
  // The rows name the files; the files' text (base64) is stored once each.
  EXPECT_EQ(compter("SELECT count(*) FROM local_backups WHERE instr(contenu, '#BLOBREF	') > 0"), 6);
  EXPECT_EQ(compter("SELECT count(*) FROM local_backups WHERE instr(contenu, '#BLOB	') > 0"), 0);
  // The first plan alone takes 400,000 characters in base64, so a row under 100,000 cannot hold
  // it.
  EXPECT_LT(compter("SELECT max(length(contenu)) FROM local_backups"), 100'000);
  EXPECT_EQ(compter("SELECT count(*) FROM local_backup_files"), 2);
  // 300,000 bytes become 400,000 base64 characters and 200,000 become 266,668. One copy of each
  // stays under 700,000; a second copy of either would go over.
  EXPECT_LT(compter("SELECT sum(length(contenu)) FROM local_backup_files"), 700'000);

  // The full text comes back, and restores both plans byte for byte.
  const auto derniere = dernierBackupInterne(db);
  ASSERT_TRUE(derniere);
  EXPECT_EQ(derniere->contenu, construireSauvegarde(db).texte);
  db.ecrire([](db::Connexion& cx) { cx.exec("DELETE FROM drawing_blobs"); });
  auto r = restaurerDernierBackupInterne(service);
  EXPECT_TRUE(r.warnings.empty());
  EXPECT_EQ(repo::lireFichierPlan(db, "plan-q1")->bytes, a);
  EXPECT_EQ(repo::lireFichierPlan(db, "plan-q2")->bytes, b);

  // Once no row names a file any more, it goes.
  db.ecrire([](db::Connexion& cx) {
    // With the rows gone and one of the two plans deleted, the backup made next names a single
    // file. The count of 1 shows that the unused file was dropped and the other kept.
    cx.exec("DELETE FROM local_backups");
    cx.exec("DELETE FROM drawing_blobs WHERE rowid = (SELECT min(rowid) FROM drawing_blobs)");
  });
  sauvegardeInterne(db, "auto", t0 + 200);
  EXPECT_EQ(compter("SELECT count(*) FROM local_backup_files"), 1);
}

TEST_F(FichiersPartages, UneLigneDeFichierEcriteParUneVersionPrecedenteSeRestaure) {
  const auto a = plan("q1", 1000, 7);
  // Earlier versions kept the whole text, plan files inline, in the row.
  const auto texte = construireSauvegarde(db).texte;
  db.ecrire([&](db::Connexion& cx) {
    // The date lies a minute ahead so that this row is the latest one.
    cx.prepare("INSERT INTO local_backups (cree_le, origine, triples, contenu) VALUES (?, 'auto', 1, ?)")
        .bind(1, maintenant() + 60'000)
        .bind(2, texte)
        .run();
  });
  db.ecrire([](db::Connexion& cx) { cx.exec("DELETE FROM drawing_blobs"); });
  restaurerDernierBackupInterne(service);
  EXPECT_EQ(repo::lireFichierPlan(db, "plan-q1")->bytes, a);
}

// The statement section is kept compressed; a row whose compressed part is damaged is passed over for
// the next one, and does not stop new backups.
TEST_F(FichiersPartages, LesCopiesSontCompresseesEtUneCopieEndommageeEstPassee) {
  const auto a = plan("q1", 1000, 3);
  // Many similar materials give the compression enough repeated text to reach the one-fifth bound
  // checked below.
  for (int i = 0; i < 200; ++i) repo::enregistrer<Materiau>(service, test::materiauExemple("m" + std::to_string(i)));
  const Horodatage t0 = 1'800'000'000'000;
  sauvegardeInterne(db, "auto", t0);
  sauvegardeInterne(db, "auto", t0 + 1);
  const auto texte = construireSauvegarde(db).texte;
  EXPECT_EQ(compter("SELECT count(*) FROM local_backups WHERE typeof(contenu) = 'blob'"), 2);
  EXPECT_LT(compter("SELECT max(length(contenu)) FROM local_backups"), static_cast<std::int64_t>(texte.size() / 5));
  EXPECT_EQ(dernierBackupInterne(db)->contenu, texte);
  // With false as second argument the row comes back without its text.
  EXPECT_TRUE(dernierBackupInterne(db, false)->contenu.empty());

  // The newest row's compressed part loses its middle.
  db.ecrire([](db::Connexion& cx) {
    auto lu = cx.prepare("SELECT contenu FROM local_backups WHERE id = (SELECT max(id) FROM local_backups)");
    lu.step();
    auto octets = lu.blob(0);
    // Zeroes 64 bytes, from offset 40 up to 103, and leaves the length as it was, so the damage
    // shows when the content is decoded and not from its size.
    std::fill(octets.begin() + 40, octets.begin() + 104, 0);
    cx.prepare("UPDATE local_backups SET contenu = ? WHERE id = (SELECT max(id) FROM local_backups)")
        .bindBlob(1, octets)
        .run();
  });
  db.ecrire([](db::Connexion& cx) { cx.exec("DELETE FROM drawing_blobs"); });
  const auto r = restaurerDernierBackupInterne(service);
  ASSERT_FALSE(r.warnings.empty());
  EXPECT_NE(r.warnings.front().find("impossible à restaurer, ignorée : Sauvegarde locale illisible"), std::string::npos)
      << r.warnings.front();
  // These materials come from the older row, made at t0, after the newest one was skipped with a
  // warning.
  EXPECT_EQ(r.materiaux, 200u);
  EXPECT_EQ(repo::lireFichierPlan(db, "plan-q1")->bytes, a);
  // The damaged row is still in the table at this point, and a new backup must succeed beside it.
  EXPECT_NO_THROW(sauvegardeInterne(db, "auto", t0 + 2));
}

}  // namespace
}  // namespace merovak::backup
