// The dashboard and the trends page against a real host: empty store, seven quotes, the remembered
// dismissal of the getting-started card, and the drill-down charts of one work package.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import type { Page } from "playwright-core";
import { commandeHote, hoteDuFichier, ouvrirSession, SOUS_TITRE_TABLEAU_DE_BORD } from "./harnais.ts";

const LIMITE = { timeout: 60_000 };
const JOUR = 86_400_000;

const fichier = hoteDuFichier();

const commande = <T = unknown>(nom: string, args: Record<string, unknown> = {}) =>
  commandeHote<T>(fichier.hote, nom, args);
const montant = (valeur: number) => commande<string>("pricing/formaterMontant", { montant: valeur });

const SANS_MARGES = { frais_chantier_pct: 0, frais_operation_pct: 0, frais_generaux_pct: 0, benefice_aleas_pct: 0 };
let numeroLigne = 0;

/** A quote worth `prix` × `quantite` (no markups), one line of work package `ouvrage`. */
function semerDevis(nom: string, statut: string, prix: number, options: { age?: number; ouvrage?: string; quantite?: number; cout?: number } = {}) {
  return commande<{ id: string; numero: string }>("repo/projets/upsert", {
    devis: {
      nom_chantier: nom,
      statut,
      pricing: SANS_MARGES,
      ...(statut === "brouillon" ? {} : { date_envoi: Date.now() - (options.age ?? 1) * JOUR }),
      lignes: [
        {
          id: `ligne-${++numeroLigne}`,
          designation: "Dalle béton",
          unite: "m2",
          quantite: options.quantite ?? 1,
          prix_unitaire_ht: prix,
          ...(options.cout === undefined ? {} : { cout_unitaire_ht: options.cout }),
          tva: 10,
          ordre: 1,
          ...(options.ouvrage ? { ouvrage_id: options.ouvrage } : {}),
        },
      ],
    },
  });
}

async function valeurIndicateur(page: Page, libelle: string): Promise<string> {
  const tuile = page.getByTestId(`indicateur-${libelle}`);
  await tuile.locator("span", { hasText: "€" }).waitFor();
  return (await tuile.locator("span").nth(1).textContent()) ?? "";
}

describe("tableau de bord", () => {
  it("sur une base vide : zéros, aucun devis, premiers pas et base de prix à construire", LIMITE, async () => {
    const { contexte, page, erreursConsole } = await ouvrirSession(fichier.navigateur, fichier.hote, "/");
    try {
      await page.getByText(SOUS_TITRE_TABLEAU_DE_BORD).waitFor();
      await page.getByRole("heading", { name: "Aucun devis" }).waitFor();
      const zero = await montant(0);
      assert.equal(await valeurIndicateur(page, "Volume de devis"), zero);
      assert.equal(await valeurIndicateur(page, "Marge brute estimée"), zero);
      const comptes = await page.getByTestId("statuts-devis").locator("li").allTextContents();
      assert.deepEqual(comptes, ["Brouillon0", "Envoyé0", "Accepté0", "Refusé0", "Facturé0"]);
      await page.getByTestId("carte-premiers-pas").waitFor();
      const base = page.getByTestId("carte-base-prix");
      await base.getByRole("link", { name: "Ajouter vos prix matériaux" }).waitFor();
      assert.equal(await base.getByText("À compléter").count(), 4);
      assert.deepEqual(erreursConsole, []);
    } finally {
      await contexte.close();
    }
  });

  it("avec sept devis : les cinq derniers, un refusé compté dans le volume, « Masquer » retenu", LIMITE, async () => {
    const statuts = ["brouillon", "envoye", "accepte", "facture", "envoye", "brouillon", "refuse"];
    const semes: { id: string; numero: string }[] = [];
    for (const [i, statut] of statuts.entries()) semes.push(await semerDevis(`Chantier ${i + 1}`, statut, 1000 * (i + 1)));
    await commande("repo/materiaux/upsert", { materiau: { nom: "Ciment", prix_achat_ht: 6.5 } });

    const { contexte, page } = await ouvrirSession(fichier.navigateur, fichier.hote, "/");
    try {
      const derniers = page.getByTestId("derniers-devis").locator("li");
      await derniers.nth(4).waitFor();
      assert.equal(await derniers.count(), 5);
      // Newest first: quotes 7 down to 3.
      const liens = await derniers.locator("a").evaluateAll((as) => as.map((a) => a.getAttribute("href")));
      assert.deepEqual(liens, [6, 5, 4, 3, 2].map((i) => `#/devis/${semes[i]!.id}`));
      const premier = derniers.first();
      assert.match((await premier.textContent()) ?? "", new RegExp(`^Chantier 7${semes[6]!.numero} · Refusé`));
      assert.ok(((await premier.textContent()) ?? "").includes(await montant(7000)));
      assert.ok(((await premier.textContent()) ?? "").endsWith("marge 0,0\u00a0%"));

      assert.equal(await valeurIndicateur(page, "Volume de devis"), await montant(28_000));
      const comptes = await page.getByTestId("statuts-devis").locator("li").allTextContents();
      assert.deepEqual(comptes, ["Brouillon2", "Envoyé2", "Accepté1", "Refusé1", "Facturé1"]);
      await page.getByTestId("carte-base-prix").getByRole("link", { name: "Créer vos ouvrages" }).waitFor();

      const carte = page.getByTestId("carte-premiers-pas");
      assert.equal(await carte.locator("a[data-fait=true]").count(), 2);  // a material, a quote
      await carte.getByRole("button", { name: "Masquer" }).click();
      await carte.waitFor({ state: "detached" });
      await page.waitForFunction(async () => {
        const r = await fetch("/api/prefs");
        return ((await r.json()) as { result: Record<string, string> }).result["merovak-onboarding-dismissed"] === "1";
      });
      await page.reload();
      await derniers.nth(4).waitFor();
      assert.equal(await page.getByTestId("carte-premiers-pas").count(), 0);
    } finally {
      await contexte.close();
    }
    // Another profile on the same host: the flag lives in the host.
    const autre = await ouvrirSession(fichier.navigateur, fichier.hote, "/");
    try {
      await autre.page.getByTestId("derniers-devis").waitFor();
      assert.equal(await autre.page.getByTestId("carte-premiers-pas").count(), 0);
    } finally {
      await autre.contexte.close();
    }
  });
});

describe("tendances", () => {
  it("aperçu, puis drill-down d’un ouvrage avec ses deux graphiques", LIMITE, async () => {
    // On top of the seven quotes above (no work package): a package priced 100 recently and 80 before.
    await semerDevis("Dalle A", "accepte", 100, { ouvrage: "ouv-dalle", age: 5, cout: 70 });
    await semerDevis("Dalle B", "refuse", 100, { ouvrage: "ouv-dalle", age: 10, cout: 70 });
    await semerDevis("Dalle C", "envoye", 80, { ouvrage: "ouv-dalle", age: 40, cout: 56 });

    const { contexte, page, erreursConsole } = await ouvrirSession(fichier.navigateur, fichier.hote, "/tendances");
    try {
      await page.getByText("Analyse de vos 10 devis — basée sur VOS données, pas sur une IA").waitFor();
      const acceptation = page.getByTestId("tuile-Taux d'acceptation");
      await acceptation.getByText("8 décidés").waitFor();
      // Figures are formatted by the host: wait for the text rather than read it at once.
      await acceptation.getByTestId("valeur").filter({ hasText: /^38\u00a0%$/ }).waitFor();  // 3 won of 8
      await page.getByTestId("tuile-Écart devis/réel").getByTestId("valeur").filter({ hasText: /^—$/ }).waitFor();

      const ligne = page.locator('tr[data-ouvrage="ouv-dalle"]');
      await ligne.waitFor();
      assert.match((await ligne.textContent()) ?? "", /^Dalle béton3.*33\u00a0%30,0\u00a0%\+25,0\u00a0%—$/);
      await ligne.click();

      assert.equal(await page.getByRole("tab", { name: "Drill-down ouvrage" }).getAttribute("aria-selected"), "true");
      assert.equal(await page.getByLabel("Ouvrage à analyser").inputValue(), "ouv-dalle");
      await page.getByTestId("tuile-Évolution 30j").getByText("+25,0 %").waitFor();
      const mensuel = page.getByTestId("graphique-mensuel");
      // 5, 10 and 40 days ago: two or three calendar months, one dot each.
      await mensuel.locator(".recharts-line-dots circle").nth(1).waitFor();
      const tranches = page.getByTestId("graphique-tranches");
      await tranches.getByText("Acceptés").waitFor();
      await tranches.getByText("96€ – 100€").waitFor();
      assert.ok((await tranches.locator(".recharts-bar-rectangle path").count()) >= 2);

      await page.getByLabel("Ouvrage à analyser").selectOption("");
      await page.getByText("Sélectionnez un ouvrage pour voir son évolution.").waitFor();

      await page.getByRole("tab", { name: "Par région / client" }).click();
      await page.getByText("Aucune donnée régionale. Renseignez la région dans vos devis pour comparer.").waitFor();
      assert.deepEqual(erreursConsole, []);
    } finally {
      await contexte.close();
    }
  });
});
