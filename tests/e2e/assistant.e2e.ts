// The quote assistant in the editor against a real host and the stand-in AI runtime: describe,
// analyse, switch one proposal to quick entry, add to the quote.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import type { Browser } from "playwright-core";
import { commandeHote, demarrerHote, lancerNavigateur, ouvrirSession, type Hote } from "./harnais.ts";

const ANALYSE = {
  resume: "Rafraîchir le séjour et changer une porte",
  intentions: [
    { type_action: "ajouter_ouvrage", description_libre: "Peinture murs séjour", mots_cles: ["peinture", "murs"], quantite: 20, unite: "m2", categorie: "peinture", confiance: 0.9 },
    { type_action: "ajouter_ouvrage", description_libre: "Pose porte intérieure", mots_cles: ["porte", "menuiserie"], quantite: 1, unite: "u", confiance: 0.7 },
  ],
};

interface Ligne {
  designation: string;
  type_ligne?: string;
  ligne_parent_id?: string;
  quantite: number;
  prix_unitaire_ht: number;
}

let hote: Hote;
let navigateur: Browser;

before(async () => {
  hote = await demarrerHote("headless", undefined, { contenuChat: JSON.stringify(ANALYSE) });
  navigateur = await lancerNavigateur();
});

after(async () => {
  await navigateur?.close();
  await hote?.arreter();
});

describe("assistant IA du devis", () => {
  it("analyse, saisie rapide pour une proposition, lignes chiffrées et ouvrages au catalogue", async () => {
    const commande = <T,>(nom: string, args: Record<string, unknown> = {}) => commandeHote<T>(hote, nom, args);
    await commande("repo/materiaux/upsert", {
      materiau: { nom: "Peinture acrylique blanche", unite: "L", prix_achat_ht: 9 },
    });
    const devis = await commande<{ id: string }>("repo/projets/upsert", {
      devis: {
        nom_chantier: "Séjour",
        statut: "brouillon",
        lignes: [{ id: "lot-1", type_ligne: "section", numero: "1", designation: "Lot 1", unite: "u", quantite: 1, prix_unitaire_ht: 0, tva: 10, ordre: 1 }],
      },
    });

    const { page, erreursConsole } = await ouvrirSession(navigateur, hote, `/devis/${devis.id}`);
    await page.getByTestId("table-lignes").waitFor();
    await page.waitForFunction(() => document.querySelector('[role="dialog"]') === null);
    await page.getByRole("button", { name: "Assistant IA (optionnel) — décrire le chantier en langage naturel" }).click();

    const analyser = page.getByRole("button", { name: "Analyser avec l'IA" });
    await analyser.waitFor();
    assert.equal(await analyser.isDisabled(), true, "rien à analyser");
    await page.getByLabel("Description du chantier").fill("Séjour de 20 m² à repeindre, une porte intérieure à poser");
    await page.getByText("Ollama (local) · aucune donnée hors machine").waitFor();
    await analyser.click();

    await page.getByText("2 proposition(s) à valider").waitFor();
    await page.getByText("Rafraîchir le séjour et changer une porte").waitFor();
    const peinture = page.getByRole("article", { name: "Proposition 1" });
    await peinture.getByText("Ratios référentiel métier").waitFor();
    // The paint is in the catalogue; the primer is not.
    await peinture.getByText("\"Apprêt / sous-couche\" : aucun article trouvé dans le catalogue.").waitFor();
    await peinture.getByText("Peinture acrylique blanche").waitFor();

    const porte = page.getByRole("article", { name: "Proposition 2" });
    await porte.getByRole("button", { name: /Saisie rapide/ }).click();
    assert.equal(await porte.getByLabel("Désignation").inputValue(), "Pose porte intérieure");
    await porte.getByLabel("Heures M.O. / unité").fill("2");
    await porte.getByLabel("Coût matériaux / unité").fill("180");
    await porte.getByLabel("Heures M.O. / unité").click();

    await page.getByRole("button", { name: "Ajouter au devis" }).click();
    await page.getByText("2 proposition(s) à valider").waitFor({ state: "detached" });
    assert.equal(await page.getByLabel("Description du chantier").inputValue(), "");

    for (const nom of ["Peinture murs séjour", "Pose porte intérieure"])
      await page.locator(`[data-testid=rangee-ligne] input[value="${nom}"]`).waitFor();

    await page.getByRole("button", { name: "Enregistrer", exact: true }).click();
    let lignes: Ligne[] = [];
    for (const limite = Date.now() + 20_000; Date.now() < limite; await new Promise((ok) => setTimeout(ok, 200))) {
      lignes = (await commande<{ lignes: Ligne[] }>("repo/projets/get", { id: devis.id })).lignes;
      if (lignes.length === 3) break;
    }
    const ajoutees = lignes.filter((l) => l.type_ligne === "prestation");
    assert.deepEqual(ajoutees.map((l) => [l.designation, l.quantite, l.ligne_parent_id]), [
      ["Peinture murs séjour", 20, "lot-1"],
      ["Pose porte intérieure", 1, "lot-1"],
    ]);
    for (const l of ajoutees) assert.ok(l.prix_unitaire_ht > 0, `${l.designation} chiffrée`);

    const ouvrages = await commande<{ nom: string; composants: unknown[] }[]>("repo/ouvrages/list");
    assert.deepEqual(ouvrages.map((o) => [o.nom, o.composants.length]).sort(), [
      ["Peinture murs séjour", 3],
      ["Pose porte intérieure", 2],
    ]);
    assert.deepEqual(erreursConsole, []);
  });
});
