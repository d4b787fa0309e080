// A store chain that fails in the host shows the amber banner in the page.
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import type { Browser } from "playwright-core";
import { demarrerHote, lancerNavigateur, ouvrirSession, type Hote } from "./harnais.ts";

const MESSAGE =
  "Un problème est survenu au démarrage (base de données). Vos données ne sont pas perdues ; rechargez la page ou restaurez une sauvegarde.";

let hote: Hote;
let navigateur: Browser;

before(async () => {
  // Not a database: the first step of the chain fails.
  hote = await demarrerHote("headless", (donnees) =>
    writeFileSync(join(donnees, "merovak_local.sqlite3"), "ceci n’est pas une base SQLite\n".repeat(200)),
  );
  navigateur = await lancerNavigateur();
});

after(async () => {
  await navigateur?.close();
  await hote?.arreter();
});

describe("échec du démarrage", () => {
  it("le bandeau montre le message, le journal le signale, « Réessayer » relance, « Masquer » l’efface", async () => {
    const { contexte, page, erreursConsole } = await ouvrirSession(navigateur, hote, "/devis");
    try {
      const bandeau = page.getByRole("alert");
      await bandeau.waitFor();
      assert.equal((await bandeau.locator("p").textContent())?.trim(), MESSAGE);
      assert.equal(await page.evaluate(() => sessionStorage.getItem("merovak-boot-error")), MESSAGE);
      assert.ok(erreursConsole.some((t) => t.startsWith("[merovak:boot]")), erreursConsole.join("\n"));
      // The frame stays usable.
      assert.equal(await page.locator("aside nav a").count(), 10);

      // "Réessayer" runs the chain again in the host: the file is still not a database, so it comes back.
      const relances = page.waitForRequest((r) => r.url().endsWith("/api/boot/relancer"));
      await bandeau.getByRole("button", { name: "Réessayer" }).click();
      await relances;
      await page.getByRole("alert").locator("p", { hasText: MESSAGE }).waitFor();

      await bandeau.getByRole("button", { name: "Masquer" }).click();
      await bandeau.waitFor({ state: "detached" });
      assert.equal(await page.evaluate(() => sessionStorage.getItem("merovak-boot-error")), null);
    } finally {
      await contexte.close();
    }
  });
});
