// The quote editor's conformity panel against a real host: suggestions for a public building with a
// ramp and a PMR toilet, attaching them, a verdict kept after saving and reloading.
import assert from "node:assert/strict";
import { randomUUID } from "node:crypto";
import { describe, it } from "node:test";
import type { Page } from "playwright-core";
import { commandeHote, hoteDuFichier, ouvrirSession } from "./harnais.ts";

const LIMITE = { timeout: 180_000 };
const fichier = hoteDuFichier();

interface Point {
  accat: string;
  numero: string;
  evaluation: string;
}
interface Devis {
  id: string;
  conformite_points?: Point[];
  [champ: string]: unknown;
}

const commande = <T = unknown>(nom: string, args: Record<string, unknown> = {}) => commandeHote<T>(fichier.hote, nom, args);

const ligne = (ordre: number, designation: string) => ({
  id: randomUUID(), type_ligne: "prestation", numero: String(ordre), designation, unite: "u", quantite: 1,
  prix_unitaire_ht: 100, tva: 10, ordre, ds_saisie_directe: true,
  manuel_ds: { cout_matieres_ht: 100, cout_main_oeuvre_ht: 0, cout_materiel_ht: 0 },
});

async function ouvrirSection(page: Page) {
  await page.getByTestId("table-lignes").waitFor({ timeout: 60_000 });
  await page.getByText("Accessibilité & conformité (optionnel)").click({ timeout: 60_000 });
  await page.getByRole("heading", { name: "Conformité accessibilité" }).waitFor();
}

describe("panneau de conformité", () => {
  it("suggère des points pour un ERP avec rampe et WC PMR ; un verdict NON tient après rechargement", LIMITE, async () => {
    const devis = await commande<Devis>("repo/projets/upsert", {
      devis: {
        nom_chantier: "Mise en accessibilité d'un restaurant existant",
        statut: "brouillon",
        lignes: [ligne(1, "Rampe d'accès béton pente 5 %"), ligne(2, "WC PMR avec barre d'appui et lave-mains")],
      },
    });
    const { contexte, page, erreursConsole } = await ouvrirSession(fichier.navigateur, fichier.hote, `/devis/${devis.id}`);
    try {
      await ouvrirSection(page);
      const annonce = page.getByText(/^\d+ point\(s\) suggéré\(s\)$/);
      await annonce.waitFor();
      const suggeres = Number((await annonce.textContent())!.split(" ")[0]);
      assert.ok(suggeres > 0 && suggeres <= 35);
      // At most twelve listed, then the remainder count.
      if (suggeres > 12) await page.getByText(`… et ${suggeres - 12} autre(s) point(s)`).waitFor();

      await page.getByRole("button", { name: "Ajouter au devis" }).click();
      await page.getByRole("heading", { name: `Points attachés au devis (${suggeres})` }).waitFor();
      assert.equal(await page.getByRole("button", { name: "Ajouter au devis" }).count(), 0, "plus rien à ajouter");

      const verdicts = page.getByRole("combobox", { name: /^Verdict du point / });
      const premier = verdicts.first();
      const nom = (await premier.getAttribute("aria-label"))!;
      await premier.selectOption({ label: "Non conforme (NON)" });
      await Promise.all([
        page.waitForResponse((r) => new URL(r.url()).pathname === "/api/sessions/enregistrer"),
        page.getByRole("button", { name: "Enregistrer", exact: true }).click(),
      ]);
      // An automatic save may have gone out before the verdict: wait for the stored verdict itself.
      let stocke = await commande<Devis>("repo/projets/get", { id: devis.id });
      for (let i = 0; i < 100 && !stocke.conformite_points?.some((p) => p.evaluation === "NON"); i++) {
        await new Promise((ok) => setTimeout(ok, 200));
        stocke = await commande<Devis>("repo/projets/get", { id: devis.id });
      }
      assert.equal(stocke.conformite_points?.length, suggeres);
      assert.equal(stocke.conformite_points?.filter((p) => p.evaluation === "NON").length, 1);
      assert.ok(stocke.conformite_points?.every((p) => p.accat === "ACCAT1"));

      await page.reload();
      await ouvrirSection(page);
      await page.getByRole("heading", { name: `Points attachés au devis (${suggeres})` }).waitFor();
      assert.equal(await page.getByRole("combobox", { name: nom }).inputValue(), "NON");
      assert.equal(await page.getByText(/point\(s\) suggéré\(s\)$/).count(), 0, "tout est déjà attaché");

      await page.getByRole("listitem").filter({ has: page.getByRole("combobox", { name: nom }) })
        .getByRole("button", { name: "Retirer" }).click();
      await page.getByRole("heading", { name: `Points attachés au devis (${suggeres - 1})` }).waitFor();
      await page.getByText("1 point(s) suggéré(s)").waitFor();
      assert.deepEqual(erreursConsole, []);
    } finally {
      await contexte.close();
    }
  });

  it("sans ligne : invitation à ajouter des lignes", LIMITE, async () => {
    const devis = await commande<Devis>("repo/projets/upsert", { devis: { nom_chantier: "Vide", statut: "brouillon", lignes: [] } });
    const { contexte, page } = await ouvrirSession(fichier.navigateur, fichier.hote, `/devis/${devis.id}`);
    try {
      await ouvrirSection(page);
      await page.getByText("Ajoutez des lignes au devis pour voir les points pertinents.").waitFor();
    } finally {
      await contexte.close();
    }
  });
});
