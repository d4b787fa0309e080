// Spreadsheet imports and the quote workbook against a real host: the materials import with its
// progress, re-import by reference, and a quote's workbook exported from the editor and read back.
import assert from "node:assert/strict";
import { randomUUID } from "node:crypto";
import { describe, it } from "node:test";
import type { Page } from "playwright-core";
import { commandeHote, hoteDuFichier, ouvrirSession } from "./harnais.ts";

const LIMITE = { timeout: 90_000 };
const fichier = hoteDuFichier();

const commande = <T = unknown>(nom: string, args: Record<string, unknown> = {}) =>
  commandeHote<T>(fichier.hote, nom, args);

type Materiau = { id: string; nom: string; prix_achat_ht: number };

async function ouvrir(fragment: string): Promise<{ page: Page; fermer: () => Promise<void>; erreurs: string[] }> {
  const { contexte, page, erreursConsole } = await ouvrirSession(fichier.navigateur, fichier.hote, fragment);
  await page.waitForFunction(() => document.querySelector('[role="dialog"]') === null);
  return { page, fermer: () => contexte.close(), erreurs: erreursConsole };
}

/** Every text the import button shows from now on. */
async function suivreBouton(page: Page): Promise<() => Promise<string[]>> {
  await page.evaluate(() => {
    const vus = new Set<string>();
    (window as unknown as { __vus: Set<string> }).__vus = vus;
    new MutationObserver(() => {
      for (const b of document.querySelectorAll("button")) if (b.textContent?.startsWith("Import…")) vus.add(b.textContent);
    }).observe(document.body, { subtree: true, childList: true, characterData: true });
  });
  return () => page.evaluate(() => [...(window as unknown as { __vus: Set<string> }).__vus]);
}

function csvMateriaux(n: number, prix: (i: number) => string): string {
  const lignes = ["nom;unite;prix_achat_ht;ref"];
  for (let i = 0; i < n; i++) lignes.push(`Article ${i};u;${prix(i)};REF-${i}`);
  lignes.push("Sans prix;u;;");
  return lignes.join("\n");
}

// Enough batches that the progress events of the first ones reach the page well before the answer,
// even on a loaded machine where the event stream and the answer race.
const N = 1200;

describe("imports du catalogue matériaux", () => {
  it("CSV : progression sur le bouton, message, puis réimport par référence (mis à jour, pas dupliqué)", LIMITE, async () => {
    const { page, fermer, erreurs } = await ouvrir("/materiaux");
    try {
      await page.getByRole("heading", { name: "Aucun matériau" }).waitFor();
      const vus = await suivreBouton(page);
      await page.getByTestId("fichier-import-materiaux").setInputFiles({
        name: "prix.csv",
        mimeType: "text/csv",
        buffer: Buffer.from(csvMateriaux(N, (i) => `${i},50`)),
      });
      await page.getByText(`${N} matériau(x) importé(s) · 1 rejet(s)`).waitFor();
      const textes = await vus();
      assert.ok(textes.includes("Import… 0 %"), textes.join(", "));
      assert.ok(textes.some((t) => /Import… [1-9]\d* %/.test(t)), `progression vue : ${textes.join(", ")}`);
      await page.getByRole("button", { name: "Importer mes prix (Excel)" }).waitFor();
      await page.getByTestId("compteur-materiaux").getByText(`${N} / ${N}`).waitFor();

      // The same references, new prices.
      await page.getByTestId("fichier-import-materiaux").setInputFiles({
        name: "prix.csv",
        mimeType: "text/csv",
        buffer: Buffer.from(csvMateriaux(N, (i) => `${i + 1000}`)),
      });
      await page.getByText(`${N} matériau(x) importé(s) · 1 rejet(s)`).waitFor();
      const stockes = await commande<Materiau[]>("repo/materiaux/list");
      assert.equal(stockes.length, N);
      assert.equal(stockes.find((m) => m.id === "ref-REF-7")?.prix_achat_ht, 1007);

      // A file without a materials sheet, then a broken JSON.
      await page.getByTestId("fichier-import-materiaux").setInputFiles({ name: "x.csv", mimeType: "text/csv", buffer: Buffer.from("nom;prix\nSable;3") });
      await page.getByText("Aucun matériau reconnu.", { exact: false }).waitFor();
      await page.getByTestId("fichier-import-materiaux").setInputFiles({ name: "x.json", mimeType: "application/json", buffer: Buffer.from('{"x": 1}') });
      await page.getByText('Erreur : JSON invalide : attendu un tableau ou { "materiaux": [...] }.').waitFor();
      assert.equal((await commande<Materiau[]>("repo/materiaux/list")).length, N);
      // The refused file is a 422 answer, which Chromium also reports on the console.
      const autres = erreurs.filter((e) => !e.includes("[merovak:import-excel]") && !e.startsWith("Failed to load resource"));
      assert.deepEqual(autres, []);
    } finally {
      await fermer();
    }
  });
});

describe("classeur du devis", () => {
  it("exporter depuis l’éditeur puis réimporter le même fichier", LIMITE, async () => {
    const lot = randomUUID();
    const sp = randomUUID();
    const ligne = (designation: string, parent: string, ordre: number, mat: number) => ({
      id: randomUUID(),
      type_ligne: "prestation",
      designation,
      unite: "m2",
      quantite: 4,
      prix_unitaire_ht: 0,
      tva: 10,
      ordre,
      ligne_parent_id: parent,
      ds_saisie_directe: true,
      manuel_ds: { cout_matieres_ht: mat, cout_main_oeuvre_ht: 35, cout_materiel_ht: 0 },
    });
    const devis = await commande<{ id: string; numero: string; lignes: { id: string }[] }>("repo/projets/upsert", {
      devis: {
        nom_chantier: "Atelier Mérignac",
        statut: "brouillon",
        lignes: [
          { id: lot, type_ligne: "section", designation: "Gros œuvre", unite: "u", quantite: 1, prix_unitaire_ht: 0, tva: 10, ordre: 1, est_ligne_regroupement: true },
          { id: sp, type_ligne: "sous_section", designation: "Fondations", unite: "u", quantite: 1, prix_unitaire_ht: 0, tva: 10, ordre: 1, ligne_parent_id: lot },
          ligne("Fouilles", sp, 1, 10),
          ligne("Béton de propreté", sp, 2, 20),
          ligne("Semelles", sp, 3, 30),
        ],
      },
    });
    const { page, fermer } = await ouvrir(`/devis/${devis.id}`);
    try {
      await page.locator('[data-onglet="proprietaire"]').waitFor();
      const [telechargement] = await Promise.all([
        page.waitForEvent("download"),
        page.getByRole("button", { name: "Exporter Excel" }).click(),
      ]);
      assert.equal(telechargement.suggestedFilename(), `${devis.numero}-atelier-merignac-classeur.xlsx`);
      const chemin = (await telechargement.path())!;

      page.once("dialog", (d) => {
        assert.match(d.message(), /^Importer ce fichier remplacera toutes les lignes du devis\./);
        void d.accept();
      });
      await page.getByTestId("fichier-import-excel").setInputFiles(chemin);
      await page.getByRole("status").getByText("5 ligne(s) importée(s) depuis Excel.").waitFor();

      // Saved with the same identifiers and tree.
      await page.getByRole("button", { name: "Enregistrer", exact: true }).click();
      await page.getByTestId("statut-sauvegarde").getByText("Enregistré.").waitFor();
      const stocke = await commande<{ lignes: { id: string; ligne_parent_id?: string; designation: string }[] }>("repo/projets/get", { id: devis.id });
      const arbre = (l: { id: string; ligne_parent_id?: string; designation: string }) => `${l.designation}:${l.id}:${l.ligne_parent_id ?? "-"}`;
      assert.deepEqual(
        stocke.lignes.map(arbre).sort(),
        devis.lignes.map((l) => arbre(l as { id: string; ligne_parent_id?: string; designation: string })).sort(),
      );

      // Declining the confirmation leaves the lines alone.
      page.once("dialog", (d) => void d.dismiss());
      await page.getByTestId("fichier-import-excel").setInputFiles({ name: "vide.xlsx", mimeType: "application/octet-stream", buffer: Buffer.from("x") });
      assert.equal((await commande<{ lignes: unknown[] }>("repo/projets/get", { id: devis.id })).lignes.length, 5);
    } finally {
      await fermer();
    }
  });
});
