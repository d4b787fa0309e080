// A fresh installation's settings page: no automatic backup to restore yet, and (host mode) the
// update card is there while the banner stays silent without an update server.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { hoteDuFichier, ouvrirSession } from "./harnais.ts";

const fichier = hoteDuFichier();

describe("paramètres d’une installation neuve", () => {
  it("« Restaurer la dernière auto » est désactivé", async () => {
    const { contexte, page } = await ouvrirSession(fichier.navigateur, fichier.hote, "/parametres");
    try {
      await page.getByRole("heading", { name: "Paramètres" }).waitFor();
      await page.getByText("Aucune sauvegarde automatique pour le moment.").waitFor();
      assert.equal(await page.getByRole("button", { name: "Restaurer la dernière auto" }).isDisabled(), true);
      await page.getByRole("region", { name: "Mise à jour de l’application" }).waitFor();
    } finally {
      await contexte.close();
    }
  });
});
