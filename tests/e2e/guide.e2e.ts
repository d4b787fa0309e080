// The quote editor's guided tour against a real host: steps, tab switching, the seen flag.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { commandeHote, hoteDuFichier, ouvrirSession } from "./harnais.ts";

const LIMITE = { timeout: 60_000 };
const fichier = hoteDuFichier();

describe("guide de l’éditeur de devis", () => {
  it("s’ouvre à l’étape 1, saute à l’étape 8 sur l’onglet Lignes et retient qu’il a été vu", LIMITE, async () => {
    const devis = await commandeHote<{ id: string }>(fichier.hote, "repo/projets/upsert", {
      devis: { nom_chantier: "Salle de bain", statut: "brouillon", lignes: [] },
    });
    const { contexte, page, erreursConsole } = await ouvrirSession(fichier.navigateur, fichier.hote, `/devis/${devis.id}`);
    try {
      await page.getByRole("button", { name: "Guide" }).waitFor();
      // Start elsewhere, so the jump has a tab to switch.
      await page.getByRole("tab", { name: "Dashboard chantier" }).click();
      await page.getByRole("button", { name: "Guide" }).click();

      const guide = page.getByRole("dialog", { name: "Bienvenue dans votre devis" });
      await guide.waitFor();
      await guide.getByText("Guide · Étape 1/9").waitFor();
      assert.equal(await guide.getByRole("button", { name: "Préc." }).isDisabled(), true);
      await page.getByTestId("guide-anneau").waitFor();

      await guide.getByRole("button", { name: "Étape 8" }).click();
      const etape8 = page.getByRole("dialog", { name: "Prix client du chantier" });
      await etape8.getByText("Guide · Étape 8/9").waitFor();
      await page.waitForFunction(() => document.querySelector('[role="tab"][aria-selected="true"]')?.textContent?.startsWith("Lignes"));
      // The ring lands on the totals area, scrolled into view.
      await page.waitForFunction(() => {
        const anneau = document.querySelector('[data-testid="guide-anneau"]')?.getBoundingClientRect();
        const totaux = document.getElementById("guide-devis-totaux")?.getBoundingClientRect();
        return anneau && totaux && Math.abs(anneau.top - Math.max(8, totaux.top - 4)) < 2 && totaux.top >= 0 && totaux.top < window.innerHeight;
      });

      await etape8.getByRole("button", { name: "Suiv." }).click();
      const dernier = page.getByRole("dialog", { name: "Enregistrer et exporter" });
      await dernier.getByText("Guide · Étape 9/9").waitFor();
      assert.equal(await dernier.getByRole("button", { name: "Suiv." }).count(), 0);
      await dernier.getByRole("button", { name: "C'est parti !" }).click();
      await page.getByTestId("guide-devis").waitFor({ state: "detached" });

      await page.waitForFunction(async (origine) => {
        const r = await fetch(`${origine}/api/prefs`);
        return ((await r.json()) as { result: Record<string, string> }).result["merovak-guide-devis-v2-seen"] === "1";
      }, fichier.hote.origine);

      // Reopening starts again at step 1.
      await page.getByRole("button", { name: "Guide" }).click();
      await page.getByRole("dialog").getByText("Guide · Étape 1/9").waitFor();
      await page.getByRole("button", { name: "Passer le guide" }).click();
      await page.getByTestId("guide-devis").waitFor({ state: "detached" });
      assert.deepEqual(erreursConsole, []);
    } finally {
      await contexte.close();
    }
  });
});

describe("espace interne dans l’application de bureau", () => {
  it("la connexion échoue en expliquant l’absence du serveur", LIMITE, async () => {
    const { contexte, page } = await ouvrirSession(fichier.navigateur, fichier.hote, "/interne");
    const envoyes: string[] = [];
    contexte.on("request", (r) => {
      if (new URL(r.url()).pathname.startsWith("/app/api/")) envoyes.push(r.url());
    });
    try {
      const carte = page.getByRole("region", { name: "Connexion administrateur" });
      await carte.getByPlaceholder("Identifiant").fill("admin");
      await carte.getByPlaceholder("Mot de passe").fill("secret");
      await carte.getByRole("button", { name: "Se connecter" }).click();
      await carte.getByRole("alert").filter({ hasText: "l’application de bureau n’a pas" }).waitFor();
      assert.deepEqual(envoyes, []);
    } finally {
      await contexte.close();
    }
  });
});
