// The work-package catalogue and its links into the quote editor, against a real host: the starter
// catalogue, the search, the editor dialog, the toolbar picker and the recipe panel.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import type { Page } from "playwright-core";
import { commandeHote, hoteDuFichier, ouvrirSession } from "./harnais.ts";

const fichier = hoteDuFichier();
const commande = <T = unknown>(nom: string, args: Record<string, unknown> = {}) => commandeHote<T>(fichier.hote, nom, args);

/** Money texts use narrow and non-breaking spaces; tests compare with plain ones. */
const espaces = (t: string | null) => (t ?? "").replace(/[\u202f\u00a0]/g, " ").replace(/\s+/g, " ").trim();

async function ouvrir(fragment: string): Promise<{ page: Page; fermer: () => Promise<void> }> {
  const { contexte, page } = await ouvrirSession(fichier.navigateur, fichier.hote, fragment);
  await page.waitForFunction(() => document.querySelector('[role="dialog"]') === null);
  return { page, fermer: () => contexte.close() };
}

async function attendreTexte(lire: () => Promise<string | null>, attendu: RegExp | string): Promise<string> {
  let lu = "";
  for (let essai = 0; essai < 200; essai++) {
    lu = espaces(await lire());
    if (typeof attendu === "string" ? lu === attendu : attendu.test(lu)) return lu;
    await new Promise((r) => setTimeout(r, 50));
  }
  assert.fail(`lu « ${lu} », attendu ${String(attendu)}`);
}

describe("catalogue ouvrages", () => {
  it("charge le catalogue de démarrage depuis la page vide, puis cherche « placo »", async () => {
    const { page, fermer } = await ouvrir("/ouvrages");
    try {
      await page.getByRole("heading", { name: "Aucun ouvrage" }).waitFor();
      await page.getByRole("button", { name: "Charger un catalogue de démarrage" }).first().click();
      await page.getByText("23 ouvrages et 17 matériaux ajoutés depuis le catalogue de démarrage. À ajuster selon vos prix.").waitFor();
      await attendreTexte(() => page.getByTestId("compteur-ouvrages").textContent(), "23 / 23");
      // Labour at the company rate (35 €/h) plus supplies: 0,8 × 35 + 35.
      const carrelage = page.getByTestId("rangee-ouvrage").filter({ hasText: "Pose carrelage sol" });
      await attendreTexte(() => carrelage.textContent(), /63,00 €/);

      await page.getByRole("searchbox", { name: "Rechercher un ouvrage…" }).fill("placo");
      await attendreTexte(() => page.getByTestId("compteur-ouvrages").textContent(), "3 / 23");
      const noms = await page.getByTestId("rangee-ouvrage").locator("td:first-child").allTextContents();
      assert.deepEqual(noms.map(espaces).sort(), [
        "Cloison placoplâtre BA13 simple peau",
        "Doublage thermique placo + isolant 100mm",
        "Faux plafond placo suspendu",
      ]);
    } finally {
      await fermer();
    }
  });

  it("crée un ouvrage avec une ligne de main-d’œuvre et l’enregistre", async () => {
    const { page, fermer } = await ouvrir("/ouvrages");
    try {
      await page.getByRole("button", { name: "Nouvel ouvrage" }).click();
      const dialogue = page.getByRole("dialog", { name: "Nouvel ouvrage" });
      const enregistrer = dialogue.getByRole("button", { name: "Enregistrer", exact: true });
      assert.equal(await enregistrer.isDisabled(), true);
      await dialogue.getByLabel("Nom", { exact: true }).fill("Pose de bordures");
      await dialogue.getByRole("button", { name: "+ Main d’œuvre" }).click();
      const heures = dialogue.getByLabel("Heures pour 1 unité");
      await heures.fill("0,5");
      await heures.press("Tab");
      await enregistrer.click();
      await page.getByText("Ouvrage « Pose de bordures » enregistré.").waitFor();
      const stocke = (await commande<{ nom: string; composants: { type: string; quantite: number }[] }[]>("repo/ouvrages/list")).find(
        (o) => o.nom === "Pose de bordures",
      );
      assert.deepEqual(stocke?.composants.map((c) => [c.type, c.quantite]), [["main_oeuvre", 0.5]]);
      const rangee = page.getByTestId("rangee-ouvrage").filter({ hasText: "Pose de bordures" });
      await attendreTexte(() => rangee.textContent(), /17,50 €/);
    } finally {
      await fermer();
    }
  });

  it("dans un devis : « Depuis le catalogue », « carrel », Entrée, puis un matériau dans la recette", async () => {
    const devis = await commande<{ id: string }>("repo/projets/upsert", {
      devis: {
        nom_chantier: "Salle de bain",
        statut: "brouillon",
        lignes: [{ id: "lot-1", type_ligne: "section", numero: "1", designation: "Sols", unite: "u", quantite: 1, prix_unitaire_ht: 0, tva: 10, ordre: 1 }],
      },
    });
    const { page, fermer } = await ouvrir(`/devis/${devis.id}`);
    try {
      await page.getByTestId("table-lignes").waitFor();
      await page.getByRole("button", { name: "Depuis le catalogue" }).click();
      const recherche = page.getByRole("searchbox", { name: "Rechercher un ouvrage (nom, tag)…" });
      await recherche.fill("carrel");
      // Enter takes the first match the host's search ranks, as the list shows it.
      const liste = page.getByTestId("liste-catalogue");
      await attendreTexte(() => liste.getByRole("option").first().textContent(), /carrelage/);
      const premier = espaces(await liste.getByRole("option").first().locator("span").first().textContent());
      await recherche.press("Enter");
      const ligne = page.getByTestId("rangee-ligne").filter({ has: page.locator(`input[value="${premier}"]`) });
      await ligne.waitFor();
      await attendreTexte(() => ligne.getByTestId("synthese").textContent(), /€\/m2/);

      // The compact picker applies another work package to that line and opens its recipe.
      await ligne.getByRole("button", { name: "Appliquer un ouvrage du catalogue à cette ligne" }).click();
      await page.getByRole("searchbox", { name: "Rechercher un ouvrage (nom, tag)…" }).fill("carrelage sol");
      await page.getByRole("option", { name: /Pose carrelage sol/ }).click();
      const rangee = page.getByTestId("rangee-ligne").filter({ has: page.locator('input[value="Pose carrelage sol (grès cérame)"]') });
      await rangee.waitFor();
      const synthese = rangee.getByTestId("synthese");
      await attendreTexte(() => synthese.textContent(), /^63,00 €\/m2/);
      await rangee.getByText("Catalogue", { exact: true }).waitFor();

      const panneau = page.getByTestId("panneau-recette");
      await panneau.getByText("Lié au catalogue : Pose carrelage sol (grès cérame)").waitFor();
      await panneau.getByRole("button", { name: "Matériau", exact: true }).click();
      const nouveau = panneau.getByTestId("composant").nth(2);
      await nouveau.getByLabel("Matériau", { exact: true }).selectOption({ label: "Colle carrelage C2 (25kg) (sac)" });
      // 63 + one 18 € bag per m².
      await attendreTexte(() => synthese.textContent(), /^81,00 €\/m2/);
    } finally {
      await fermer();
    }
  });

  it("« Enregistrer dans ma base » range une ligne chiffrée à la main dans le catalogue et l’y rattache", async () => {
    const devis = await commande<{ id: string }>("repo/projets/upsert", {
      devis: {
        nom_chantier: "Garage",
        statut: "brouillon",
        lignes: [
          { id: "lot-1", type_ligne: "section", numero: "1", designation: "Sols", unite: "u", quantite: 1, prix_unitaire_ht: 0, tva: 10, ordre: 1 },
          {
            id: "chape", type_ligne: "prestation", ligne_parent_id: "lot-1", numero: "1.1", designation: "Chape maison", unite: "m2",
            quantite: 3, prix_unitaire_ht: 110, tva: 10, ordre: 2, ds_saisie_directe: true,
            manuel_ds: { cout_matieres_ht: 40, cout_main_oeuvre_ht: 70, cout_materiel_ht: 0 },
          },
        ],
      },
    });
    const { page, fermer } = await ouvrir(`/devis/${devis.id}`);
    try {
      page.on("dialog", (d) => void d.accept());
      const rangee = page.getByTestId("rangee-ligne").filter({ has: page.locator('input[value="Chape maison"]') });
      await rangee.getByRole("button", { name: "Enregistrer dans ma base" }).click();
      await rangee.getByText("Catalogue", { exact: true }).waitFor();
      await attendreTexte(() => rangee.getByTestId("synthese").textContent(), /^110,00 €\/m2/);
      const stocke = (await commande<{ id: string; nom: string; composants: { nom: string; type: string; quantite: number }[] }[]>("repo/ouvrages/list")).find(
        (o) => o.nom === "Chape maison",
      );
      assert.deepEqual(stocke?.composants.map((c) => [c.nom, c.quantite]), [["Matériaux (agrégé)", 1], ["Main d’œuvre", 2]]);
      // Stored at once by the tab that owns the quote.
      for (let essai = 0; essai < 100; essai++) {
        const relu = await commande<{ lignes: { id: string; ouvrage_id?: string }[] }>("repo/projets/get", { id: devis.id });
        if (relu.lignes.find((l) => l.id === "chape")?.ouvrage_id === stocke?.id) break;
        assert.ok(essai < 99, "le devis n’a pas été enregistré avec la ligne rattachée");
        await new Promise((r) => setTimeout(r, 50));
      }
    } finally {
      await fermer();
    }
  });

  it("deux clics rapides sur « Matériau » dans la recette d’une ligne ajoutent deux composants", async () => {
    const devis = await commande<{ id: string }>("repo/projets/upsert", {
      devis: {
        nom_chantier: "Cellier",
        statut: "brouillon",
        lignes: [
          { id: "lot-1", type_ligne: "section", numero: "1", designation: "Sols", unite: "u", quantite: 1, prix_unitaire_ht: 0, tva: 10, ordre: 1 },
          {
            id: "ragreage", type_ligne: "prestation", ligne_parent_id: "lot-1", numero: "1.1", designation: "Ragréage", unite: "m2",
            quantite: 6, prix_unitaire_ht: 0, tva: 10, ordre: 2,
          },
        ],
      },
    });
    const { page, fermer } = await ouvrir(`/devis/${devis.id}`);
    try {
      const rangee = page.getByTestId("rangee-ligne").filter({ has: page.locator('input[value="Ragréage"]') });
      await rangee.getByRole("button", { name: "Chiffrer" }).click();
      const panneau = page.getByTestId("panneau-recette");
      // Both clicks before any answer, as a quick double click gives them.
      await panneau.getByRole("button", { name: "Matériau", exact: true }).evaluate((b: HTMLElement) => {
        b.click();
        b.click();
      });
      await panneau.getByTestId("composant").nth(1).waitFor();
      const copie = await commande<{ lignes: { ligne: { id: string; manuel_recette?: unknown[] } }[] }>("sessions/copie", { id: devis.id });
      assert.equal(copie.lignes.find((e) => e.ligne.id === "ragreage")?.ligne.manuel_recette?.length, 2);
      assert.equal(await panneau.getByTestId("composant").count(), 2);
    } finally {
      await fermer();
    }
  });
});
