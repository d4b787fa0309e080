// The frame and the router against a real host without a window.
import assert from "node:assert/strict";
import { describe, it } from "node:test";

import { attendreRoute, hoteDuFichier, ouvrirSession, SOUS_TITRE_LISTE_DEVIS, SOUS_TITRE_TABLEAU_DE_BORD } from "./harnais.ts";

const ENTREES = [
  "Tableau de bord",
  "Devis",
  "Factures",
  "Tendances",
  "Ouvrages",
  "Matériaux",
  "Engins",
  "Matériels",
  "Clients",
  "Paramètres",
];
const ENTREES_MOBILES = ["Tableau de bord", "Devis", "Ouvrages", "Matériaux", "Paramètres"];

const fichier = hoteDuFichier();

describe("cadre de l’application", () => {
  it("la colonne latérale montre la marque, les dix entrées et la version", async () => {
    const { contexte, page, erreursConsole } = await ouvrirSession(fichier.navigateur, fichier.hote, "/");
    try {
      const colonne = page.locator("aside");
      await colonne.getByText("Merovak", { exact: true }).waitFor();
      assert.deepEqual((await colonne.locator("nav a").allTextContents()).map((t) => t.trim()), ENTREES);
      assert.equal(await colonne.getByText("Chiffrage · Données locales").count(), 1);
      assert.match((await colonne.locator("footer").textContent()) ?? "", /Mentions légales · Confidentialité · v0\.2\.0/);

      // "/" is active on itself only; other entries also on their sub-paths.
      const actifs = () => colonne.locator("nav a[aria-current=page]").allTextContents();
      assert.deepEqual(await actifs(), ["Tableau de bord"]);
      await page.goto(`${fichier.hote.origine}/#/devis/nouveau`);
      // A new quote is created and the editor moves to its own address.
      await page.waitForFunction(() => /^#\/devis\/[0-9a-f-]{36}$/.test(window.location.hash));
      assert.deepEqual(await actifs(), ["Devis"]);

      assert.equal(await page.evaluate(() => window.__MEROVAK_HOST__?.mode), "headless");
      assert.equal(await page.getByRole("alert").count(), 0, "pas de bandeau après un démarrage réussi");
      assert.deepEqual(erreursConsole, []);
    } finally {
      await contexte.close();
    }
  });

  it("un écran étroit montre les cinq entrées mobiles dans « Navigation principale »", async () => {
    const { contexte, page } = await ouvrirSession(fichier.navigateur, fichier.hote, "/", { width: 390, height: 844 });
    try {
      const barre = page.getByRole("navigation", { name: "Navigation principale" });
      await barre.waitFor();
      assert.deepEqual((await barre.getByRole("link").allTextContents()).map((t) => t.trim()), ENTREES_MOBILES);
      assert.equal(await page.locator("aside").isVisible(), false);

      await barre.getByRole("link", { name: "Matériaux" }).click();
      await attendreRoute(page, "/materiaux");
      await page.getByRole("heading", { name: "Catalogue matériaux" }).waitFor();
    } finally {
      await contexte.close();
    }
  });
});

describe("routeur", () => {
  it("un fragment inconnu mène au tableau de bord sans laisser d’entrée d’historique", async () => {
    const { contexte, page } = await ouvrirSession(fichier.navigateur, fichier.hote, "/devis");
    try {
      await page.getByText(SOUS_TITRE_LISTE_DEVIS).waitFor();
      const longueurAvant = await page.evaluate(() => history.length);

      await page.evaluate(() => {
        window.location.hash = "#/chemin-inconnu";
      });
      await attendreRoute(page, "/");
      await page.getByText(SOUS_TITRE_TABLEAU_DE_BORD).waitFor();
      // The browser added one entry for the hash change; the router replaced it.
      assert.equal(await page.evaluate(() => history.length), longueurAvant + 1);

      await page.evaluate(() => history.back());
      await attendreRoute(page, "/devis");
      await page.getByText(SOUS_TITRE_LISTE_DEVIS).waitFor();
    } finally {
      await contexte.close();
    }
  });

  it("/interne/mistral mène à /interne, hors du cadre", async () => {
    const { contexte, page } = await ouvrirSession(fichier.navigateur, fichier.hote, "/interne/mistral");
    try {
      await attendreRoute(page, "/interne");
      await page.getByText("Espace interne · administration").waitFor();
      assert.equal(await page.locator("aside").count(), 0);
    } finally {
      await contexte.close();
    }
  });

  it("une page dont le code échoue une fois se charge quand même", async () => {
    const { contexte, page } = await ouvrirSession(fichier.navigateur, fichier.hote, "/");
    try {
      await page.getByText(SOUS_TITRE_TABLEAU_DE_BORD).waitFor();
      // The first request of the page's chunk fails as a closed connection does.
      let refus = 1;
      await page.route(/\/assets\/ClientsPage-[^/]*\.js$/, (r) => (refus-- > 0 ? r.abort("connectionclosed") : r.continue()));
      await page.locator("aside").getByRole("link", { name: "Clients" }).click();
      await page.getByText("Aucun client").waitFor();
    } finally {
      await contexte.close();
    }
  });
});
