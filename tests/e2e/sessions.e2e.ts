// The quote being edited lives in the host: structure actions racing with typing, a read-only tab
// following the owner, and what one keystroke costs on the bridge with a large catalogue.
import assert from "node:assert/strict";
import { randomUUID } from "node:crypto";
import { describe, it } from "node:test";
import type { Page } from "playwright-core";
import { commandeHote, hoteDuFichier, ouvrirSession } from "./harnais.ts";

const LIMITE = { timeout: 90_000 };
const fichier = hoteDuFichier();

interface Ligne {
  id: string;
  designation: string;
  type_ligne?: string;
  ligne_parent_id?: string;
  [champ: string]: unknown;
}
interface Devis {
  id: string;
  nom_chantier: string;
  lignes: Ligne[];
}

const commande = <T = unknown>(nom: string, args: Record<string, unknown> = {}) => commandeHote<T>(fichier.hote, nom, args);

/** A quote of one lot and `n` hand-priced lines named "Ligne 1"…; `recette` gives each line a recipe. */
function semer(n: number, recette?: (i: number) => unknown[]): Promise<Devis> {
  const lot = randomUUID();
  const lignes: Record<string, unknown>[] = [
    { id: lot, type_ligne: "section", numero: "1", designation: "Lot", unite: "u", quantite: 1, prix_unitaire_ht: 0, tva: 10, ordre: 1 },
  ];
  for (let i = 1; i <= n; i++) {
    lignes.push({
      id: randomUUID(), type_ligne: "prestation", numero: `1.${i}`, designation: `Ligne ${i}`, unite: "m2", quantite: 2,
      prix_unitaire_ht: 0, tva: 10, ordre: i + 1, ligne_parent_id: lot,
      ...(recette ? { manuel_recette: recette(i) } : { ds_saisie_directe: true, manuel_ds: { cout_matieres_ht: 7, cout_main_oeuvre_ht: 5, cout_materiel_ht: 0 } }),
    });
  }
  return commande<Devis>("repo/projets/upsert", { devis: { nom_chantier: "Sessions", statut: "brouillon", lignes } });
}

const designation = (page: Page, valeur: string) => page.locator(`input[aria-label="Désignation"][value="${valeur}"]`);

async function attendreStocke(id: string, pret: (d: Devis) => boolean): Promise<Devis> {
  for (let i = 0; ; i++) {
    const d = await commande<Devis>("repo/projets/get", { id });
    if (pret(d) || i > 100) return d;
    await new Promise((ok) => setTimeout(ok, 200));
  }
}

describe("session d’édition", () => {
  it("une action de structure pendant la frappe dans une autre ligne : les deux restent", LIMITE, async () => {
    const devis = await semer(3);
    const { page, contexte } = await ouvrirSession(fichier.navigateur, fichier.hote, `/devis/${devis.id}`);
    try {
      // Every answer of the host comes late, so typing goes on during each round trip.
      await page.route("**/api/sessions/appliquer", async (route) => {
        await new Promise((ok) => setTimeout(ok, 250));
        await route.continue();
      });
      const champ = designation(page, "Ligne 1");
      await champ.click();
      await page.keyboard.press("End");
      await page.keyboard.type(" en ", { delay: 40 });
      // A line added and a line moved while the text above is still on its way.
      await page.getByRole("group", { name: "Ajouter au devis" }).getByRole("button", { name: "Ligne de prix" }).click({ noWaitAfter: true });
      await page.locator('[data-testid=rangee-ligne]').filter({ has: designation(page, "Ligne 3") }).getByRole("button", { name: "Monter la ligne" }).click();
      await page.locator('input[aria-label="Désignation"]').first().click();
      await page.locator('input[aria-label="Désignation"]').first().press("End");
      await page.keyboard.type("parpaing", { delay: 40 });
      await page.locator('input[aria-label="Désignation"][value="Ligne 1 en parpaing"]').waitFor();
      await page.getByRole("button", { name: "Enregistrer", exact: true }).click();
      const stocke = await attendreStocke(devis.id, (d) => d.lignes.some((l) => l.designation === "Ligne 1 en parpaing") && d.lignes.length === 5);
      const noms = stocke.lignes.filter((l) => l.type_ligne === "prestation").map((l) => l.designation).sort();
      assert.deepEqual(noms, ["", "Ligne 1 en parpaing", "Ligne 2", "Ligne 3"]);
      // The move reached the store too: Ligne 3 now comes before Ligne 2.
      const rang = (nom: string) => stocke.lignes.find((l) => l.designation === nom)!.numero;
      assert.deepEqual([rang("Ligne 3"), rang("Ligne 2")], ["1.2", "1.3"]);
    } finally {
      await contexte.close();
    }
  });

  it("deux onglets : l’onglet en lecture seule suit la saisie du propriétaire", LIMITE, async () => {
    const devis = await semer(2);
    const { page: a, contexte } = await ouvrirSession(fichier.navigateur, fichier.hote, `/devis/${devis.id}`);
    try {
      await a.locator('[data-onglet="proprietaire"]').waitFor();
      const b = await contexte.newPage();
      await b.goto(`${fichier.hote.origine}/#/devis/${devis.id}`);
      await b.locator('[data-onglet="lecteur"]').waitFor();
      await designation(b, "Ligne 2").waitFor();

      await designation(a, "Ligne 2").click();
      await a.keyboard.press("End");
      await a.keyboard.type(" bis");
      // Carried by the event stream: no reload, no polling in the reading tab.
      await designation(b, "Ligne 2 bis").waitFor();
      await a.getByLabel("Nom du chantier").fill("Suivi en direct");
      await b.getByRole("heading", { name: "Suivi en direct" }).waitFor();
    } finally {
      await contexte.close();
    }
  });

  it("une frappe coûte moins de 20 ko sur le pont avec 5 000 matériaux et 200 lignes, et la saisie est stockée", LIMITE, async () => {
    const materiaux = Array.from({ length: 5000 }, (_, i) => ({
      id: `mat-${i}`, nom: `Matériau ${i}`, unite: "u", prix_achat_ht: 1 + (i % 50), fournisseur: `Fournisseur ${i % 9}`,
    }));
    await commande("repo/materiaux/bulkUpsert", { materiaux });
    const devis = await semer(200, (i) => [{ type: "materiau", nom: `Matériau ${i}`, unite: "u", quantite: 2, ref_id: `mat-${i}` }]);
    const { page, contexte } = await ouvrirSession(fichier.navigateur, fichier.hote, `/devis/${devis.id}`, { width: 1600, height: 1000 });
    try {
      const champ = designation(page, "Ligne 3");
      await champ.waitFor();
      await page.waitForTimeout(1500);
      // Every byte of the page's requests and answers, the event stream included, seen by the browser.
      const cdp = await contexte.newCDPSession(page);
      await cdp.send("Network.enable");
      let octets = 0;
      cdp.on("Network.requestWillBeSent", (e: { request: { postData?: string; url: string } }) => {
        octets += Buffer.byteLength(e.request.postData ?? "") + e.request.url.length;
      });
      cdp.on("Network.dataReceived", (e: { dataLength: number }) => (octets += e.dataLength));
      const frappes = 20;
      await champ.click();
      await page.keyboard.press("End");
      for (let i = 0; i < frappes; i++) {
        await page.keyboard.type("x");
        await page.waitForTimeout(60);
      }
      await page.waitForTimeout(800);
      const parFrappe = octets / frappes;
      assert.ok(parFrappe < 20_000, `${Math.round(parFrappe)} octets par frappe`);
      await page.getByRole("button", { name: "Enregistrer", exact: true }).click();
      const stocke = await attendreStocke(devis.id, (d) => d.lignes.some((l) => l.designation === `Ligne 3${"x".repeat(frappes)}`));
      assert.ok(stocke.lignes.some((l) => l.designation === `Ligne 3${"x".repeat(frappes)}`));
    } finally {
      await contexte.close();
    }
  });

  it("une quantité validée coûte une seule requête : les textes des montants viennent avec le patch", LIMITE, async () => {
    const devis = await semer(4);
    const { page, contexte } = await ouvrirSession(fichier.navigateur, fichier.hote, `/devis/${devis.id}`);
    try {
      const ligne = devis.lignes.find((l) => l.designation === "Ligne 2")!;
      const rangee = page.locator(`tr[data-id="${ligne.id}"]`);
      const total = rangee.locator('[data-colonne="pv-total"]');
      await designation(page, "Ligne 2").waitFor();
      await page.waitForTimeout(1500);
      const avant = await total.textContent();
      const totalTtc = await page.getByTestId("total-ttc").textContent();
      const requetes: string[] = [];
      // What an edit can cost: its session operation and any text asked of the host. The tab lock's
      // heartbeat and the page's periodic reads (app information) run whatever the user does.
      page.on("request", (r) => {
        const chemin = new URL(r.url()).pathname;
        if (/^\/api\/(sessions|pricing)\//.test(chemin) && !r.postData()?.includes('"heartbeat"')) requetes.push(chemin);
      });
      // Quantities whose amounts the page has never shown: each would be a new text to ask for.
      await rangee.getByLabel("Quantité").fill("1 234,5");
      await rangee.getByLabel("Quantité").press("Enter");
      await page.waitForFunction(([sel, texte]) => document.querySelector(sel)?.textContent !== texte, [
        `tr[data-id="${ligne.id}"] [data-colonne="pv-total"]`, avant,
      ] as const);
      await page.waitForTimeout(1000);
      assert.deepEqual(requetes, ["/api/sessions/appliquer"]);
      // The texts are the host's French formats: grouped thousands, decimal comma, no-break spaces.
      assert.match((await total.textContent()) ?? "", /^\d{1,3}(\u202f\d{3})+$/u);
      assert.notEqual(await page.getByTestId("total-ttc").textContent(), totalTtc);
      assert.match((await page.getByTestId("total-ttc").textContent()) ?? "", /^\d{1,3}(\u202f\d{3})*,\d{2}\u00a0€$/u);
    } finally {
      await contexte.close();
    }
  });

  // Last of the file: the reset wipes what the cases above stored.
  it("deux fenêtres : après « Réinitialiser toutes les données » dans l’une, l’enregistrement de l’autre est refusé", LIMITE, async () => {
    const devis = await semer(1);
    const editeur = await ouvrirSession(fichier.navigateur, fichier.hote, `/devis/${devis.id}`);
    const reglages = await ouvrirSession(fichier.navigateur, fichier.hote, "/parametres");
    const texte = "Ce devis a été remplacé (restauration ou réinitialisation) : rechargez-le.";
    try {
      const a = editeur.page;
      await designation(a, "Ligne 1").waitFor();
      await a.getByLabel("Nom du chantier").fill("Ne doit pas revenir");
      reglages.page.once("dialog", (d) => void d.accept());
      await reglages.page.getByRole("button", { name: "Réinitialiser toutes les données" }).click();
      // The page hears that its session ended, then its save is refused with the same sentence.
      await a.getByText(texte).first().waitFor();
      await a.getByRole("button", { name: "Enregistrer", exact: true }).click();
      await a.getByText(texte).first().waitFor();
      await a.waitForTimeout(3500);
      assert.equal(await commande("repo/projets/get", { id: devis.id }), null);
    } finally {
      await editeur.contexte.close();
      await reglages.contexte.close();
    }
  });
});
