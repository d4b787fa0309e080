// The local AI first-run gate in host mode against the stand-in runtime, and its absence in web mode.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import type { Browser, Page } from "playwright-core";
import { demarrerHote, lancerNavigateur, ouvrirSession, SOUS_TITRE_LISTE_DEVIS, SOUS_TITRE_TABLEAU_DE_BORD, type Hote, type RuntimeFactice } from "./harnais.ts";

let navigateur: Browser;
const hotes: Hote[] = [];

before(async () => {
  navigateur = await lancerNavigateur();
});

after(async () => {
  await navigateur?.close();
  await Promise.all(hotes.map((h) => h.arreter()));
});

async function hote(mode: "headless" | "web", runtime: RuntimeFactice = {}): Promise<Hote> {
  const h = await demarrerHote(mode, undefined, runtime);
  hotes.push(h);
  return h;
}

/** Paths of the commands the page sent, in order. */
function commandesEnvoyees(page: Page): string[] {
  const chemins: string[] = [];
  page.on("request", (r) => {
    const chemin = new URL(r.url()).pathname;
    if (chemin.startsWith("/api/native/") || chemin.startsWith("/api/ai/")) chemins.push(chemin.slice(5));
  });
  return chemins;
}

async function reglagesIaStockes(page: Page, h: Hote): Promise<unknown> {
  const reponse = await page.request.get(`${h.origine}/api/prefs`);
  const valeur = ((await reponse.json()) as { result: Record<string, string> }).result["merovak.ia-backend"];
  return valeur === undefined ? undefined : JSON.parse(valeur);
}

describe("préparation de l’IA locale", () => {
  it("le modèle présent : les phases passent jusqu’à « prêt » sans choix", async () => {
    const h = await hote("headless");
    const { contexte, page, erreursConsole } = await ouvrirSession(navigateur, h, "/");
    try {
      // Once the first preparation is over, watch a fresh one from the start.
      await page.getByText(SOUS_TITRE_TABLEAU_DE_BORD).waitFor();
      await page.waitForFunction(() => document.querySelector('[role="dialog"]') === null);
      const commandes = commandesEnvoyees(page);
      await page.reload();
      await page.getByText(SOUS_TITRE_TABLEAU_DE_BORD).waitFor();
      await page.waitForFunction(() => document.querySelector('[role="dialog"]') === null);
      assert.deepEqual(commandes.filter((c) => c !== "native/set_webview_zoom"), [
        "ai/lireReglagesIa",
        "native/ensure_ollama_running",
        "ai/lireReglagesIa",
        "ai/modeleInstalle",
      ]);
      assert.equal(await reglagesIaStockes(page, h), undefined, "rien n’est stocké sans choix");
      assert.deepEqual(erreursConsole, []);
    } finally {
      await contexte.close();
    }
  });

  it("sans modèle : deux modèles proposés, la barre atteint 100 % puis le dialogue disparaît", async () => {
    const h = await hote("headless", { modeles: [], retenirPull: true });
    const { contexte, page } = await ouvrirSession(navigateur, h, "/");
    try {
      const dialogue = page.getByRole("dialog", { name: "Préparation de l’IA locale" });
      await dialogue.getByText("Choisissez le modèle à télécharger.", { exact: false }).waitFor();
      const choix = dialogue.getByRole("button");
      assert.deepEqual(
        (await choix.allTextContents()).map((t) => t.replace(/\s+/g, " ").trim()),
        [
          "Qwen 2.5 · 7B~4,7 GoPlus rapide · suffisant pour démarrer",
          "Qwen 2.5 · 14B~9 GoPlus précis · environ 2× plus lent",
        ],
      );

      await choix.filter({ hasText: "Qwen 2.5 · 14B" }).click();
      await dialogue.getByText("Téléchargement de qwen2.5:14b (une seule fois)…").waitFor();
      const barre = dialogue.getByRole("progressbar");
      await page.waitForFunction(() => document.querySelector('[role="dialog"] [role="progressbar"]')?.getAttribute("aria-valuenow") === "100");
      assert.equal(await barre.getAttribute("aria-valuenow"), "100");
      await dialogue.getByText("100%").waitFor();
      await dialogue.getByText("4,4 Go / 4,4 Go").waitFor();
      assert.deepEqual(await reglagesIaStockes(page, h), {
        kind: "ollama",
        ollamaBaseUrl: h.runtime,
        ollamaModel: "qwen2.5:14b",
        sansIaLocale: false,
      });

      const suite = await fetch(`${h.runtime}/fake/continuer`, { method: "POST" });
      assert.equal(suite.status, 200);
      await dialogue.waitFor({ state: "detached" });
      await page.getByText(SOUS_TITRE_TABLEAU_DE_BORD).waitFor();
    } finally {
      await contexte.close();
    }
  });

  it("une ligne d’erreur du téléchargement s’affiche avec « Réessayer »", async () => {
    const h = await hote("headless", { modeles: [], erreurPull: "pull model manifest: file does not exist" });
    const { contexte, page } = await ouvrirSession(navigateur, h, "/");
    try {
      const dialogue = page.getByRole("dialog", { name: "Préparation de l’IA locale" });
      await dialogue.getByRole("button", { name: /Qwen 2\.5 · 7B/ }).click();
      await dialogue.getByText("pull model manifest: file does not exist").waitFor();
      await dialogue.getByRole("button", { name: "Réessayer" }).waitFor();

      // Retrying starts over and offers the choice again.
      await dialogue.getByRole("button", { name: "Réessayer" }).click();
      await dialogue.getByRole("button", { name: /Qwen 2\.5 · 7B/ }).click();
      await dialogue.getByRole("button", { name: "Continuer sans l’IA locale" }).click();
      await dialogue.waitFor({ state: "detached" });
      await page.getByRole("link", { name: "Devis" }).first().click();
      await page.getByText(SOUS_TITRE_LISTE_DEVIS).waitFor();

      // The choice is the host's: the next start does not ask again, nor start the runtime.
      await page.waitForFunction(async () => {
        const r = await fetch("/api/prefs");
        const v = ((await r.json()) as { result: Record<string, string> }).result["merovak.ia-backend"];
        return v !== undefined && (JSON.parse(v) as { sansIaLocale?: boolean }).sansIaLocale === true;
      });
      const commandes = commandesEnvoyees(page);
      await page.reload();
      await page.getByText(SOUS_TITRE_LISTE_DEVIS).waitFor();
      await page.waitForTimeout(500);
      assert.equal(await dialogue.count(), 0, "le dialogue ne revient pas au démarrage");
      assert.ok(!commandes.includes("native/ensure_ollama_running"), commandes.join(", "));

      // The settings page offers the preparation again.
      await page.getByRole("link", { name: "Paramètres" }).first().click();
      await page.getByRole("region", { name: "IA locale" }).getByRole("button", { name: "Préparer l’IA locale" }).click();
      await dialogue.getByRole("button", { name: /Qwen 2\.5 · 7B/ }).waitFor();
    } finally {
      await contexte.close();
    }
  });

  it("en mode web : rien ne s’affiche et aucune commande native n’est appelée", async () => {
    const h = await hote("web");
    const { contexte, page } = await ouvrirSession(navigateur, h, "/");
    const commandes = commandesEnvoyees(page);
    try {
      await page.reload();
      await page.getByText(SOUS_TITRE_TABLEAU_DE_BORD).waitFor();
      await page.getByRole("link", { name: "Devis" }).first().click();
      await page.getByText(SOUS_TITRE_LISTE_DEVIS).waitFor();
      assert.equal(await page.getByRole("dialog").count(), 0);
      assert.deepEqual(commandes, []);
    } finally {
      await contexte.close();
    }
  });
});
