/*
 * Checks how typed records are stored in SQLite: rows written with ecrireLigne are read back with
 * lireLigne and lireTable, while plain SQL looks at the index columns, the settings in app_meta
 * and the indexes themselves. The fixture prepares the schema before each test body runs. Changes
 * go through db.ecrire and checks through db.lire, so a check sees what an earlier write left in
 * the database. The last test also throws inside db.ecrire to see what remains afterwards.
 */
#include "app/db/tables.hpp"

#include <gtest/gtest.h>

#include "app/db/app_meta.hpp"
#include "app/db/masse.hpp"
#include "app/db/schema.hpp"
#include "tests/support/fichiers_temp.hpp"

namespace merovak::db {
namespace {

class TablesEnregistrements : public ::testing::Test {
 protected:
  TablesEnregistrements() { preparerSchema(db); }
  test::DossierTemp dir;
  // Keep dir declared before db: members are built in declaration order, so dir exists when its
  // path is used here, and it is destroyed only after db.
  Database db{dir / "base.sqlite3"};
};

TEST_F(TablesEnregistrements, UneLigneGardeLaFormeStockeeEtRemplitSesColonnesDIndex) {
  Ouvrage o{.id = "o1", .code = "CAR-01", .nom = "Carrelage", .cree_le = 1700000000000};
  o.composants.push_back(Composant{.type = TypeComposant::main_oeuvre, .nom = "Pose", .localId = "ligne-1"});
  db.ecrire([&](Connexion& cx) { ecrireLigne(cx, o); });

  Ouvrage relu = db.lire([](Connexion& cx) { return *lireLigne<Ouvrage>(cx, "o1"); });
  // The stored form drops localId: it was written as "ligne-1" and comes back unset. Putting it
  // back by hand lets the whole record be compared.
  EXPECT_EQ(relu.composants.at(0).localId, std::nullopt);
  relu.composants[0].localId = "ligne-1";
  EXPECT_EQ(relu, o);

  db.lire([](Connexion& cx) {
    auto st = cx.prepare("SELECT nom, code, cree_le FROM ouvrages WHERE id = 'o1'");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.text(0), "Carrelage");
    EXPECT_EQ(st.text(1), "CAR-01");
    EXPECT_EQ(st.int64(2), 1700000000000);
  });
}

TEST_F(TablesEnregistrements, UneLigneReecriteRemplaceLaPrecedenteEtUneLigneSupprimeeDisparait) {
  db.ecrire([](Connexion& cx) {
    ecrireLigne(cx, Client{.id = "c1", .nom = "Avant", .region = Region::Corse});
    // Same id, but no region this time. The region column must return to NULL; a write that
    // touched only the fields present would leave the first value there and the count below would
    // be 1.
    ecrireLigne(cx, Client{.id = "c1", .nom = "Après"});
  });
  db.lire([](Connexion& cx) {
    EXPECT_EQ(lireLigne<Client>(cx, "c1")->nom, "Après");
    auto st = cx.prepare("SELECT count(*) FROM clients WHERE region IS NOT NULL");
    st.step();
    EXPECT_EQ(st.int64(0), 0);
  });
  db.ecrire([](Connexion& cx) { supprimerLigne<Client>(cx, "c1"); });
  EXPECT_EQ(db.lire([](Connexion& cx) { return lireLigne<Client>(cx, "c1"); }), std::nullopt);
}

TEST_F(TablesEnregistrements, LOrdreDUnIndexTexteEstCeluiDesCodesDeCaracteres) {
  db.ecrire([](Connexion& cx) {
    // Bytes decide the order, not French collation: 'B' is 0x42, 'Z' 0x5A, 'a' 0x61 and 'É' starts
    // with 0xC3 in UTF-8. The two "Zinc" rows tie and must come out as 2, then 5.
    for (auto [id, nom] :
         {std::pair{"1", "Échafaudage"}, {"2", "Zinc"}, {"3", "Béton"}, {"4", "ardoise"}, {"5", "Zinc"}})
      ecrireLigne(cx, Ouvrage{.id = id, .nom = nom});
  });
  std::vector<std::string> ordre;
  for (const auto& o : db.lire([](Connexion& cx) { return lireTable<Ouvrage>(cx, "nom"); }))
    ordre.push_back(o.id);
  EXPECT_EQ(ordre, (std::vector<std::string>{"3", "2", "5", "4", "1"}));
  // A column that cannot serve as an order is refused with an exception.
  EXPECT_THROW(db.lire([](Connexion& cx) { return lireTable<Ouvrage>(cx, "description"); }),
               std::invalid_argument);
}

TEST_F(TablesEnregistrements, AppMetaLitUnEntierEtIgnoreUneValeurNonNumerique) {
  db.ecrire([](Connexion& cx) {
    ecrireMeta(cx, cleSequenceDevis(2026), 12);
    ecrireMeta(cx, cleSequenceDevis(2026), 13);
    // 1.7e12 is a REAL in SQLite, yet it must be read as the integer 1700000000000. 'abc' must
    // read like an absent key.
    cx.exec("INSERT INTO app_meta VALUES ('devis_seq_2025', 'abc'), ('last_auto_backup_at', 1.7e12)");
  });
  db.lire([](Connexion& cx) {
    EXPECT_EQ(lireMeta(cx, "devis_seq_2026"), 13);
    EXPECT_EQ(lireMeta(cx, "devis_seq_2025"), std::nullopt);
    EXPECT_EQ(lireMeta(cx, kMetaDerniereSauvegardeAuto), 1700000000000);
    EXPECT_EQ(lireMeta(cx, kMetaPhase5), std::nullopt);
  });
  db.ecrire([](Connexion& cx) { supprimerMeta(cx, "devis_seq_2026"); });
  EXPECT_EQ(db.lire([](Connexion& cx) { return lireMeta(cx, "devis_seq_2026"); }), std::nullopt);
}

// A bulk write sets the table's indexes aside and puts the same ones back; on failure the
// transaction brings them back with the rows, and the page cache settings are restored.
TEST_F(TablesEnregistrements, UneEcritureEnMasseRemetLesIndexMemeEnCasDEchec) {
  // Indexes that SQLite creates itself for constraints have no sql text and are left out; the sort
  // makes two calls comparable as strings.
  auto index = [&] {
    return db.lire([](Connexion& cx) {
      std::string res;
      for (auto st = cx.prepare("SELECT name, sql FROM sqlite_master WHERE tbl_name = 'materiaux' AND type = 'index' "
                                "AND sql IS NOT NULL ORDER BY name");
           st.step();)
        res += st.text(0) + ":" + st.text(1) + ";";
      return res;
    });
  };
  auto pragma = [&](const char* nom) {
    return db.lire([&](Connexion& cx) {
      auto st = cx.prepare(std::string("PRAGMA ") + nom);
      st.step();
      return st.int64(0);
    });
  };
  const auto avant = index();
  // Without this guard, a table with no index would make the later comparisons pass on empty
  // strings.
  ASSERT_NE(avant.find("materiaux_nom"), std::string::npos);
  const auto cache = pragma("cache_size");
  const std::vector<std::string> materiaux{"materiaux"};
  EXPECT_THROW(db.ecrire([&](Connexion& cx) {
    CacheMasse masse(cx);
    sansIndexPendant(cx, materiaux, [&] {
      ecrireLigne(cx, Materiau{.id = "m1", .nom = "Placo"});
      // Thrown after the row is written and before sansIndexPendant can finish, with masse still
      // alive, so unwinding has to undo all three.
      throw std::runtime_error("coupure");
    });
  }),
               std::runtime_error);
  EXPECT_EQ(index(), avant);
  EXPECT_FALSE(db.lire([](Connexion& cx) { return lireLigne<Materiau>(cx, "m1"); }));
  EXPECT_EQ(pragma("cache_size"), cache);

  db.ecrire([&](Connexion& cx) {
    sansIndexPendant(cx, materiaux, [&] { ecrireLigne(cx, Materiau{.id = "m1", .nom = "Placo"}); });
  });
  EXPECT_EQ(index(), avant);
  EXPECT_EQ(db.lire([](Connexion& cx) {
              // INDEXED BY makes SQLite refuse the query when that index is absent or unusable, so
              // finding m1 shows that the index is back and holds the row written meanwhile.
              auto st = cx.prepare("SELECT id FROM materiaux INDEXED BY materiaux_nom WHERE nom = 'Placo'");
              return st.step() ? st.text(0) : "";
            }),
            "m1");
}

}  // namespace
}  // namespace merovak::db
