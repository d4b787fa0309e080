// Editing sessions over real HTTP: open, edit, save, follow from another page, deleted quotes,
// catalogue changes, and the figures a page shows against the stateless pricing commands.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "tests/host/hote_test_support.hpp"

namespace merovak::test {

using nlohmann::json;

namespace {

// A lot and one line priced from a recipe using one bag of the material `materiau`.
json devisAvecMateriau(const std::string& materiau) {
  // The lot is row 0 and the priced line row 1, which is how the tests index them. The line
  // carries no price of its own: its recipe takes one bag per m2, so a bag at 8 gives a unit price
  // of 8 and a cost of 10 * 8 = 80.
  return {{"nom_chantier", "Chape garage"},
          {"statut", "brouillon"},
          {"lignes",
           {{{"id", "lot"}, {"type_ligne", "section"}, {"numero", "1"}, {"designation", "Lot"}, {"ordre", 1}},
            {{"id", "chape"},
             {"type_ligne", "prestation"},
             {"numero", "1.1"},
             {"designation", "Chape"},
             {"unite", "m2"},
             {"quantite", 10},
             {"ordre", 2},
             {"ligne_parent_id", "lot"},
             {"manuel_recette",
              {{{"type", "materiau"}, {"nom", "Ciment"}, {"unite", "sac"}, {"quantite", 1}, {"ref_id", materiau}}}}}}}};
}

// Checks for a 200 and returns the result, naming the command in the failure. When a command is
// refused, corps has no result and the lookup gives null, so the test goes on with the failure
// recorded.
json resultat(HoteTest& h, const std::string& nom, const json& args) {
  auto [statut, corps] = h.commande(nom, args);
  EXPECT_EQ(statut, 200) << nom << " " << corps.dump();
  return corps["result"];
}

}  // namespace

TEST(Sessions, SaisieSuivieParUneAutrePageEtEnregistree) {
  HoteTest h;
  const json materiau = resultat(h, "repo/materiaux/upsert", {{"materiau", {{"nom", "Ciment"}, {"unite", "sac"}, {"prix_achat_ht", 8}}}});
  const json devis = resultat(h, "repo/projets/upsert", {{"devis", devisAvecMateriau(materiau["id"])}});
  const std::string id = devis["id"];
  // The stream names are the page names given to the session commands below; that is how the host
  // tells the author of a change from the other readers.
  Flux lecteur(h, "lecteur");
  Flux auteur(h, "auteur");

  const json copie = resultat(h, "sessions/ouvrir", {{"id", id}, {"page", "auteur"}});
  resultat(h, "sessions/ouvrir", {{"id", id}, {"page", "lecteur"}});
  // The price is derived from the material on opening: one bag at 8. Working it out does not mark
  // the quote as modified.
  EXPECT_EQ(copie["lignes"][1]["ligne"]["prix_unitaire_ht"], 8);
  EXPECT_FALSE(copie["modifie"].get<bool>());

  // accuse is a number chosen by the page and handed back in the answer, so the page can match the
  // patch to what it sent.
  const json patch = resultat(h, "sessions/appliquer",
                              {{"id", id}, {"page", "auteur"}, {"accuse", 3},
                               {"operations", {{{"op", "champsLigne"}, {"id", "chape"}, {"champs", {{"designation", "Chape fibrée"}}}}}}});
  EXPECT_EQ(patch["accuse"], 3);
  // The patch carries the changed line alone, not the lot beside it.
  EXPECT_EQ(patch["lignes"].size(), 1u);
  EXPECT_TRUE(patch["modifie"].get<bool>());
  EXPECT_NE(lecteur.attendre("Chape fibrée").find("event: session"), std::string::npos);
  // The author has the patch in its answer; the stream does not send it back.
  EXPECT_EQ(auteur.attendre("Chape fibrée", 300).find("Chape fibrée"), std::string::npos);

  const json enregistre = resultat(h, "sessions/enregistrer", {{"id", id}, {"page", "auteur"}});
  EXPECT_FALSE(enregistre["patch"]["modifie"].get<bool>());
  EXPECT_EQ(enregistre["statut"], "brouillon");
  const json stocke = resultat(h, "repo/projets/get", {{"id", id}});
  EXPECT_EQ(stocke["lignes"][1]["designation"], "Chape fibrée");
  // The quote was sent without a saison; the stored one has it as text.
  EXPECT_EQ(stocke["saison"].is_string(), true);
  // The totals shown equal the stateless totals of the stored quote over the host's own catalogue.
  const json parametres = resultat(h, "repo/parametres/get", json::object());
  // Two routes to the same figures: those of the session after saving, and the stateless command
  // applied to the stored quote.
  EXPECT_EQ(enregistre["patch"]["derives"]["totaux"], resultat(h, "pricing/totauxDevis", {{"devis", stocke}, {"parametres", parametres}}));
  // 10 m2 at one bag each and 8 a bag make 80.
  EXPECT_EQ(enregistre["patch"]["derives"]["totaux"]["cout_materiaux_ht"], 80);

  resultat(h, "sessions/fermer", {{"id", id}, {"page", "auteur"}});
  resultat(h, "sessions/fermer", {{"id", id}, {"page", "lecteur"}});
  // Once both pages have closed the quote, the session no longer exists and reading its copy is
  // refused.
  auto [statut, corps] = h.commande("sessions/copie", {{"id", id}});
  EXPECT_EQ(statut, 422);
  EXPECT_EQ(corps["error"]["message"], "Ce devis n'est plus ouvert : rechargez la page.");
}

TEST(Sessions, UnPrixDuCatalogueModifieRechiffreLesDevisOuverts) {
  HoteTest h;
  // Not const: the record is changed and sent back with its id below, which updates the material
  // instead of adding a second one.
  json materiau = resultat(h, "repo/materiaux/upsert", {{"materiau", {{"nom", "Ciment"}, {"unite", "sac"}, {"prix_achat_ht", 8}}}});
  const std::string id = resultat(h, "repo/projets/upsert", {{"devis", devisAvecMateriau(materiau["id"])}})["id"];
  Flux page(h, "page");
  // The session is opened under another page name than the stream's, so the re-priced line reaches
  // a page that did not open the quote itself.
  resultat(h, "sessions/ouvrir", {{"id", id}, {"page", "autre"}});
  materiau["prix_achat_ht"] = 9.5;
  resultat(h, "repo/materiaux/upsert", {{"materiau", materiau}});
  // One bag at the new price of 9.5 gives the new unit price.
  EXPECT_NE(page.attendre("\"prix_unitaire_ht\":9.5").find("\"prix_unitaire_ht\":9.5"), std::string::npos);
  // Prices follow the catalogue; the record is not made unsaved for it.
  EXPECT_FALSE(resultat(h, "sessions/copie", {{"id", id}})["modifie"].get<bool>());
}

TEST(Sessions, DevisSupprimeOuIntrouvable) {
  HoteTest h;
  const std::string id = resultat(h, "sessions/creer", json::object())["id"];
  // Creating a session stores the quote at once, so it can be read from the repository before any
  // save.
  const json cree = resultat(h, "repo/projets/get", {{"id", id}});
  EXPECT_EQ(cree["nom_chantier"], "Nouveau chantier");
  ASSERT_EQ(cree["lignes"].size(), 1u);
  EXPECT_EQ(cree["lignes"][0]["type_ligne"], "section");
  EXPECT_EQ(cree["lignes"][0]["tva"], 10);

  resultat(h, "sessions/ouvrir", {{"id", id}, {"page", "p"}});
  // Leaves an unsaved change in the open session, so that the save after the deletion has
  // something to write.
  resultat(h, "sessions/appliquer", {{"id", id}, {"page", "p"}, {"operations", {{{"op", "champDevis"}, {"champ", "nom_chantier"}, {"valeur", "Recréé ?"}}}}});
  resultat(h, "repo/projets/delete", {{"id", id}});
  auto [statut, corps] = h.commande("sessions/enregistrer", {{"id", id}, {"page", "p"}});
  EXPECT_EQ(corps["error"]["message"], "PROJET_SUPPRIME") << statut;
  // The refused save did not store the quote again.
  EXPECT_TRUE(resultat(h, "repo/projets/get", {{"id", id}}).is_null());

  struct Cas {
    const char* commande;
    json arguments;
    const char* message;
  };
  // The last case uses the id of the deleted quote, yet the answer is about the argument: the type
  // of operations is checked before the state of the quote.
  const Cas cas[] = {
      {"sessions/ouvrir", {{"id", "inconnu"}, {"page", "p"}},
       "Ce devis est introuvable. Il a peut-être été supprimé ou la sauvegarde locale a été effacée."},
      {"sessions/appliquer", {{"id", "inconnu"}, {"operations", json::array()}}, "Ce devis n'est plus ouvert : rechargez la page."},
      {"sessions/appliquer", {{"id", id}, {"operations", "pas une liste"}}, "Argument « operations » invalide : une liste est attendue."},
  };
  for (const auto& c : cas) {
    auto [s, r] = h.commande(c.commande, c.arguments);
    EXPECT_EQ(s, 422) << c.commande;
    EXPECT_EQ(r["error"]["message"], c.message) << c.commande;
  }
}

TEST(Sessions, LotMalFormeNeChangeRien) {
  HoteTest h;
  // The start-up chain writes the settings, and open sessions re-price on that: let it finish first.
  for (int i = 0; i < 500 && resultat(h, "boot/etat", json::object())["etat"] == "en_cours"; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const std::string id = resultat(h, "sessions/creer", json::object())["id"];
  resultat(h, "sessions/ouvrir", {{"id", id}, {"page", "p"}});
  const json copie = resultat(h, "sessions/copie", {{"id", id}});
  // The first operation is valid and the second is not, as sens must be 1 or -1. The message says
  // "Opération 1" because operations are counted from 0.
  auto [statut, corps] = h.commande(
      "sessions/appliquer",
      {{"id", id}, {"page", "p"}, {"operations", {{{"op", "ajouterLot"}}, {{"op", "deplacer"}, {"id", "x"}, {"sens", 3}}}}});
  EXPECT_EQ(statut, 422);
  EXPECT_EQ(corps["error"]["message"], "Opération 1 : L'argument sens doit valoir 1 ou -1.");
  const json apres = resultat(h, "sessions/copie", {{"id", id}});
  // The batch is all or nothing: the version has not moved, and the lot that the first operation
  // would have added is absent, leaving the single row of a new quote.
  EXPECT_EQ(apres["version"], copie["version"]);
  EXPECT_EQ(apres["lignes"].size(), 1u);
}

// A reset or a restore replaces the stored quotes: the open sessions end, the pages hear it, and a
// save from one of them is refused instead of bringing the old copy back.
TEST(Sessions, ReinitialisationEtRestaurationTerminentLesSessions) {
  struct Cas {
    const char* nom;
    // Receives the Turtle text of the backup; the reset has no use for it and ignores it.
    std::function<void(HoteTest&, const std::string& sauvegarde)> remplacer;
    bool devisRestaure;  // the quote is stored again afterwards, as it was saved
  };
  const Cas cas[] = {
      {"reset", [](HoteTest& h, const std::string&) { resultat(h, "repo/parametres/resetAll", json::object()); }, false},
      {"restore from a file",
       [](HoteTest& h, const std::string& texte) { resultat(h, "backup/restaurerDepuisTurtle", {{"texte", texte}}); }, true},
  };
  for (const auto& c : cas) {
    // Each case gets a new host, since the one before has replaced its data.
    HoteTest h;
    const std::string id = resultat(h, "sessions/creer", json::object())["id"];
    auto client = h.client();
    // The backup is taken before the renaming, so it holds the first name of the quote.
    const auto sauvegarde = client.Post("/api/backup/telechargerBackupLocal", h.entetesSession(), "{}", "application/json");
    ASSERT_TRUE(sauvegarde && sauvegarde->status == 200) << c.nom;
    Flux autre(h, "autre");
    resultat(h, "sessions/ouvrir", {{"id", id}, {"page", "p"}});
    resultat(h, "sessions/ouvrir", {{"id", id}, {"page", "autre"}});
    const json renommer = {{{"op", "champDevis"}, {"champ", "nom_chantier"}, {"valeur", "Copie d'avant"}}};
    // The new name is applied in the session but not saved. If it turned up in the stored quote
    // later, the old session would have written it.
    resultat(h, "sessions/appliquer", {{"id", id}, {"page", "p"}, {"operations", renommer}});

    c.remplacer(h, sauvegarde->body);
    // The page that made no change hears on its stream that the session has ended.
    EXPECT_NE(autre.attendre("\"fin\"").find("\"fin\""), std::string::npos) << c.nom;
    // This text is not the one for a session that was closed or never opened, so the page can tell
    // the user that the data was replaced.
    const std::string message = "Ce devis a été remplacé (restauration ou réinitialisation) : rechargez-le.";
    // Saving, editing and reading are all refused in the same way, so no command can still reach
    // the old copy.
    for (const auto& [commande, arguments] :
         {std::pair{"sessions/enregistrer", json{{"id", id}, {"page", "p"}}},
          std::pair{"sessions/appliquer", json{{"id", id}, {"page", "p"}, {"operations", renommer}}},
          std::pair{"sessions/copie", json{{"id", id}}}}) {
      auto [statut, corps] = h.commande(commande, arguments);
      EXPECT_EQ(statut, 422) << c.nom << " " << commande;
      EXPECT_EQ(corps["error"]["message"], message) << c.nom << " " << commande;
    }
    const json stocke = resultat(h, "repo/projets/get", {{"id", id}});
    // After the reset the quote is gone; after the restore it is back under its id.
    EXPECT_EQ(!stocke.is_null(), c.devisRestaure) << c.nom;
    if (c.devisRestaure) {
      // The name from the backup, not the unsaved "Copie d'avant".
      EXPECT_EQ(stocke["nom_chantier"], "Nouveau chantier") << c.nom;
      // Opened again, the quote edits as before.
      EXPECT_EQ(resultat(h, "sessions/ouvrir", {{"id", id}, {"page", "p"}})["entete"]["nom_chantier"], "Nouveau chantier");
      resultat(h, "sessions/appliquer", {{"id", id}, {"page", "p"}, {"operations", renommer}});
    }
  }
}

TEST(Sessions, ListesDuDevis) {
  HoteTest h;
  const json l = resultat(h, "sessions/listes", json::object());
  // ASSERT guards the indexing that follows. The order of both lists is part of the check, as
  // entries are compared by position.
  ASSERT_EQ(l["regions"].size(), 15u);
  EXPECT_EQ(l["regions"][0], "Île-de-France");
  EXPECT_EQ(l["typesClient"][2], json({{"code", "collectivite"}, {"libelle", "Collectivité"}}));
}

}  // namespace merovak::test
