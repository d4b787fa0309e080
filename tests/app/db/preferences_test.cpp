/*
 * Checks that preferences survive closing and reopening the database file, and that a write which
 * throws leaves nothing behind, whether it stands alone or runs inside another write.
 */
#include "app/db/preferences.hpp"

#include <gtest/gtest.h>

#include "app/db/schema.hpp"
#include "tests/support/fichiers_temp.hpp"

namespace merovak::db {

TEST(Preferences, EcritRelitEtSupprimeDansLeFichier) {
  test::DossierTemp dir;
  {
    // This Database is closed at the end of the block, so the values read further down come from
    // the file. The second write of the same key must replace the first.
    Database db(dir / "merovak_local.sqlite3");
    preparerSchema(db);
    ecrirePreference(db, "merovak.desktop-zoom.v2", "0.85");
    ecrirePreference(db, "merovak.desktop-zoom.v2", "0.9");
    ecrirePreference(db, "merovak-onboarding-dismissed", "1");
    supprimerPreference(db, "merovak-onboarding-dismissed");
  }
  Database db(dir / "merovak_local.sqlite3");
  preparerSchema(db);
  EXPECT_EQ(lirePreferences(db), (std::map<std::string, std::string>{{"merovak.desktop-zoom.v2", "0.9"}}));
  EXPECT_EQ(lirePreference(db, "absente"), std::nullopt);
}

TEST(Database, UneEcritureEchoueeNeLaisseRien) {
  test::DossierTemp dir;
  Database db(dir / "x.sqlite3");
  preparerSchema(db);
  EXPECT_THROW(db.ecrire([](Connexion& cx) {
    cx.prepare("INSERT INTO kv_settings VALUES ('a', '1')").run();
    throw std::runtime_error("échec");
  }),
               std::runtime_error);
  EXPECT_TRUE(lirePreferences(db).empty());
  // A failing nested write rolls back only its own part.
  db.ecrire([&](Connexion& cx) {
    cx.prepare("INSERT INTO kv_settings VALUES ('a', '1')").run();
    // EXPECT_THROW absorbs the inner exception, so the outer function returns normally and its own
    // row "a" is kept while "b" is undone.
    EXPECT_THROW(db.ecrire([](Connexion& c2) {
      c2.prepare("INSERT INTO kv_settings VALUES ('b', '2')").run();
      throw std::runtime_error("échec");
    }),
                 std::runtime_error);
  });
  EXPECT_EQ(lirePreferences(db), (std::map<std::string, std::string>{{"a", "1"}}));
}

}  // namespace merovak::db
