// Web mode (`merovak serve`): no bridge object, no native command, and the
// offline cache worker keeps the interface available without the network.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import type { Browser } from "playwright-core";
import { demarrerHote, lancerNavigateur, ouvrirSession, SOUS_TITRE_LISTE_DEVIS, SOUS_TITRE_TABLEAU_DE_BORD, type Hote } from "./harnais.ts";

let hote: Hote;
let navigateur: Browser;

before(async () => {
  hote = await demarrerHote("web");
  navigateur = await lancerNavigateur();
});

after(async () => {
  await navigateur?.close();
  await hote?.arreter();
});

describe("mode web", () => {
  it("sans objet de l’hôte, aucune commande native, même au clavier", async () => {
    const { contexte, page } = await ouvrirSession(navigateur, hote, "/");
    const natives: string[] = [];
    contexte.on("request", (r) => {
      if (new URL(r.url()).pathname.startsWith("/api/native/")) natives.push(r.url());
    });
    try {
      await page.getByText(SOUS_TITRE_TABLEAU_DE_BORD).waitFor();
      assert.equal(await page.evaluate(() => "__MEROVAK_HOST__" in window), false);
      await page.keyboard.press("Control+Equal");
      await page.keyboard.press("Control+Minus");
      // Prove the page is still answering before concluding nothing was sent.
      await page.getByRole("link", { name: "Devis" }).first().click();
      await page.getByText(SOUS_TITRE_LISTE_DEVIS).waitFor();
      assert.deepEqual(natives, []);
      const prefs = await page.request.get(`${hote.origine}/api/prefs`);
      assert.equal(((await prefs.json()) as { result: Record<string, string> }).result["merovak.desktop-zoom.v2"], undefined);
    } finally {
      await contexte.close();
    }
  });

  it("paramètres et page légale : pas de mise à jour, les données « dans ce navigateur »", async () => {
    const { contexte, page } = await ouvrirSession(navigateur, hote, "/parametres");
    const misesAJour: string[] = [];
    contexte.on("request", (r) => {
      if (new URL(r.url()).pathname.startsWith("/api/miseajour/")) misesAJour.push(r.url());
    });
    try {
      await page.getByRole("heading", { name: "Sauvegarde locale" }).waitFor();
      await page.getByText("Vos données restent dans ce navigateur.", { exact: false }).waitFor();
      await page.getByText("Supprime toutes les données stockées localement dans ce navigateur", { exact: false }).waitFor();
      assert.equal(await page.getByText("Mise à jour de l’application").count(), 0);
      // Past the banner's 4 s delay: still no check.
      await new Promise((ok) => setTimeout(ok, 5000));
      assert.equal(await page.getByText(/^Mise à jour .+ disponible/).count(), 0);
      assert.deepEqual(misesAJour, []);

      await page.goto(`${hote.origine}/#/confidentialite`);
      await page.getByText("uniquement dans votre navigateur").waitFor();
    } finally {
      await contexte.close();
    }
  });

  it("le cache hors ligne pré-charge l’interface et la sert sans réseau", async () => {
    const { contexte, page } = await ouvrirSession(navigateur, hote, "/");
    try {
      await page.getByText(SOUS_TITRE_TABLEAU_DE_BORD).waitFor();
      const portee = await page.evaluate(async () => (await navigator.serviceWorker.ready).scope);
      assert.equal(portee, `${hote.origine}/`);

      const enCache = await page.evaluate(async () => {
        const noms = await caches.keys();
        const urls: string[] = [];
        for (const nom of noms.filter((n) => n.startsWith("merovak-precache-"))) {
          for (const r of await (await caches.open(nom)).keys()) urls.push(new URL(r.url).pathname);
        }
        return { noms, urls };
      });
      for (const attendu of ["/index.html", "/manifest.webmanifest", "/icons/icon-192.png", "/icons/icon-512.png", "/logo.svg"]) {
        assert.ok(enCache.urls.includes(attendu), `${attendu} pré-chargé`);
      }
      assert.ok(enCache.urls.some((u) => /^\/assets\/.+\.js$/.test(u)), "scripts pré-chargés");
      assert.ok(enCache.urls.some((u) => /^\/assets\/.+\.css$/.test(u)), "styles pré-chargés");
      assert.ok(!enCache.urls.some((u) => u.startsWith("/ontology/")), "ontologie hors du pré-cache");

      // Once the worker controls the page, the interface loads with the network cut.
      await page.reload();
      await page.waitForFunction(() => navigator.serviceWorker.controller != null);
      await contexte.setOffline(true);
      await page.reload();
      await page.locator("aside").getByText("Merovak", { exact: true }).waitFor();
      await page.getByText(SOUS_TITRE_TABLEAU_DE_BORD).waitFor();
    } finally {
      await contexte.close();
    }
  });
});
