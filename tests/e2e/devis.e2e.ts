// The quote list and the quote editor's life cycle against a real host: creation, saving while
// typing, one editing tab per quote, deleted quotes, follow-up gaps.
import assert from "node:assert/strict";
import { randomUUID } from "node:crypto";
import { describe, it } from "node:test";
import type { BrowserContext, Page, Request, Route } from "playwright-core";
import { attendreRoute, commandeHote, hoteDuFichier, ouvrirSession } from "./harnais.ts";

// A stuck page fails its test instead of the whole run.
const LIMITE = { timeout: 60_000 };

const fichier = hoteDuFichier();

interface Devis {
  id: string;
  numero: string;
  nom_chantier: string;
  statut: string;
  lignes: { id: string; type_ligne?: string; ligne_parent_id?: string }[];
  prix_facture_ht?: number;
  ecart_prix_pct?: number;
  [champ: string]: unknown;
}

const commande = <T = unknown>(nom: string, args: Record<string, unknown> = {}) =>
  commandeHote<T>(fichier.hote, nom, args);

const lireDevis = (id: string) => commande<Devis | null>("repo/projets/get", { id });

/** A quote whose proposed price is exactly `total` (no markups, one hand-priced line). */
function semerDevis(partiel: Record<string, unknown> = {}, total = 10_000): Promise<Devis> {
  const lot = randomUUID();
  return commande<Devis>("repo/projets/upsert", {
    devis: {
      nom_chantier: "Dalle garage",
      statut: "brouillon",
      pricing: { frais_chantier_pct: 0, frais_operation_pct: 0, frais_generaux_pct: 0, benefice_aleas_pct: 0 },
      lignes: [
        { id: lot, type_ligne: "section", numero: "1", designation: "Gros œuvre", unite: "u", quantite: 1, prix_unitaire_ht: 0, tva: 10, ordre: 1 },
        {
          id: randomUUID(),
          type_ligne: "prestation",
          numero: "1.1",
          designation: "Dalle",
          unite: "u",
          quantite: 1,
          prix_unitaire_ht: total,
          tva: 10,
          ordre: 2,
          ligne_parent_id: lot,
          ds_saisie_directe: true,
          manuel_ds: { cout_matieres_ht: total, cout_main_oeuvre_ht: 0, cout_materiel_ht: 0 },
        },
      ],
      ...partiel,
    },
  });
}

const CHEMIN_ENREGISTRER = "/api/sessions/enregistrer";

/**
 * Every save the page asks of the host, as the quote record the host stored (the header its answer
 * carries); an entry is filled once its answer has been read.
 */
function ecritures(page: Page): Record<string, unknown>[] {
  const liste: Record<string, unknown>[] = [];
  page.on("response", (r) => {
    if (new URL(r.url()).pathname !== CHEMIN_ENREGISTRER) return;
    const i = liste.push({ enAttente: true }) - 1;
    void r.json().then(
      (corps: { result?: { patch?: { entete?: Record<string, unknown> } } }) => (liste[i] = corps.result?.patch?.entete ?? {}),
      () => {},
    );
  });
  return liste;
}

/** Waits until every save answer seen so far has been read. */
async function lues(liste: Record<string, unknown>[]): Promise<void> {
  for (let i = 0; i < 500 && liste.some((e) => "enAttente" in e); i++) await new Promise((ok) => setTimeout(ok, 20));
}

/** Holds the page's saves until `relacher` is called; `attendre` resolves when one is held. */
async function retenirEcritures(page: Page) {
  const retenues: Route[] = [];
  let libre = false;
  let signaler: (() => void) | null = null;
  // Held from the first save on: the route is in place before the caller clicks.
  await page.route(`**${CHEMIN_ENREGISTRER}`, async (route) => {
    if (libre) return route.continue();
    retenues.push(route);
    signaler?.();
  });
  return {
    async attendre(n: number) {
      while (retenues.length < n) await new Promise<void>((ok) => (signaler = ok));
    },
    async relacher() {
      libre = true;
      for (const r of retenues.splice(0)) await r.continue();
    },
  };
}

/**
 * Page requests still running, leaving out the event stream and the bus messages (sent with
 * keepalive, whose end the browser does not report).
 */
function suivreReseau(page: Page) {
  const enCours = new Set<Request>();
  page.on("request", (r) => {
    const chemin = new URL(r.url()).pathname;
    if (!chemin.startsWith("/api/events") && chemin !== "/api/bus/publier") enCours.add(r);
  });
  page.on("requestfinished", (r) => enCours.delete(r));
  page.on("requestfailed", (r) => enCours.delete(r));
  return {
    /** Waits until nothing has run for a short while: with the clock paused, the page is idle. */
    async calme() {
      let stable = 0;
      while (stable < 5) {
        await new Promise((ok) => setTimeout(ok, 40));
        stable = enCours.size === 0 ? stable + 1 : 0;
      }
    },
  };
}

async function ouvrirEditeur(id: string, contexte?: BrowserContext): Promise<{ page: Page; contexte: BrowserContext }> {
  if (contexte) {
    const page = await contexte.newPage();
    await page.goto(`${fichier.hote.origine}/#/devis/${id}`);
    return { page, contexte };
  }
  const s = await ouvrirSession(fichier.navigateur, fichier.hote, `/devis/${id}`);
  return { page: s.page, contexte: s.contexte };
}

const etatOnglet = (page: Page, etat: "proprietaire" | "lecteur") => page.locator(`[data-onglet="${etat}"]`).waitFor();
const banniere = (page: Page) => page.getByText("Ce devis est ouvert dans un autre onglet.", { exact: false });
const statut = (page: Page) => page.getByTestId("statut-sauvegarde");

/** "Enregistrer", then the end of that save (an earlier "Enregistré." may still be on screen). */
async function enregistrer(page: Page): Promise<void> {
  await Promise.all([
    page.waitForResponse((r) => new URL(r.url()).pathname === CHEMIN_ENREGISTRER),
    page.getByRole("button", { name: "Enregistrer", exact: true }).click(),
  ]);
  await statut(page).getByText("Enregistré.").waitFor();
}

describe("liste des devis", () => {
  it("sans devis : état vide ; « Nouveau devis » crée DEV-{année}-0001 avec un lot vide et ouvre /devis/{id}", LIMITE, async () => {
    const { contexte, page, erreursConsole } = await ouvrirSession(fichier.navigateur, fichier.hote, "/devis");
    try {
      await page.getByRole("heading", { name: "Aucun devis" }).waitFor();
      await page.getByText("Créez votre premier devis – l’assistant IA local vous aidera à le remplir.").waitFor();

      await page.getByTestId("btn-nouveau-devis").click();
      await page.waitForFunction(() => /^#\/devis\/[0-9a-f-]{36}$/.test(window.location.hash));
      const id = (await page.evaluate(() => window.location.hash)).slice("#/devis/".length);
      const numero = `DEV-${new Date().getFullYear()}-0001`;
      await page.getByText(`${numero} · 0 prestation(s)`).waitFor();
      await page.getByRole("heading", { name: "Nouveau chantier" }).waitFor();

      const stocke = await lireDevis(id);
      assert.equal(stocke?.numero, numero);
      assert.equal(stocke?.lignes.length, 1);
      assert.equal(stocke?.lignes[0]?.type_ligne, "section");
      // A single quote, even though the page may mount twice.
      assert.equal((await commande<Devis[]>("repo/projets/list")).length, 1);

      // Back in the list: one row, the history entry of /devis/nouveau was replaced.
      await page.getByRole("link", { name: "Retour" }).click();
      await attendreRoute(page, "/devis");
      await page.getByRole("link", { name: numero }).waitFor();
      assert.deepEqual(erreursConsole, []);
    } finally {
      await contexte.close();
    }
  });

  it("colore l’écart : +12,3 % en ambre, -5,0 % en vert ; affiche le proposé", LIMITE, async () => {
    const a = await semerDevis({ nom_chantier: "Écart fort", statut: "facture", prix_facture_ht: 11_234, ecart_prix_pct: 12.34 });
    const b = await semerDevis({ nom_chantier: "Écart faible", statut: "facture", prix_facture_ht: 9_500, ecart_prix_pct: -5 });
    const { contexte, page } = await ouvrirSession(fichier.navigateur, fichier.hote, "/devis");
    try {
      const cellule = (numero: string, texte: string) =>
        page.getByRole("row").filter({ hasText: numero }).getByText(texte, { exact: true });
      await cellule(a.numero, "+12,3 %").waitFor();
      await cellule(b.numero, "-5,0 %").waitFor();
      assert.match((await cellule(a.numero, "+12,3 %").getAttribute("class")) ?? "", /amber/);
      assert.match((await cellule(b.numero, "-5,0 %").getAttribute("class")) ?? "", /emerald/);
      await page.getByRole("row").filter({ hasText: a.numero }).getByText("10 000,00 €").waitFor();
      await page.getByRole("row").filter({ hasText: a.numero }).getByText("Facturé").waitFor();
    } finally {
      await contexte.close();
    }
  });
});

describe("sauvegarde de l’éditeur", () => {
  it("une frappe continue repousse la sauvegarde automatique à 3 s après la dernière touche", LIMITE, async () => {
    const devis = await semerDevis({ nom_chantier: "Frappe" });
    const contexte = await fichier.navigateur.newContext({ viewport: { width: 1280, height: 800 }, locale: "fr-FR" });
    try {
      await contexte.clock.install();
      const page = await contexte.newPage();
      await page.goto(fichier.hote.urlSession);
      const envoyees = ecritures(page);
      const reseau = suivreReseau(page);
      await page.goto(`${fichier.hote.origine}/#/devis/${devis.id}`);
      await etatOnglet(page, "proprietaire");
      await contexte.clock.pauseAt(Date.now() + 60_000);

      const champ = page.getByLabel("Nom du chantier");
      await champ.click();
      await champ.press("End");
      for (const touche of ["A", "B", "C", "D"]) {
        await champ.press(touche);
        await contexte.clock.runFor(2500);
      }
      await contexte.clock.runFor(499);
      await reseau.calme();
      assert.equal(envoyees.length, 0, "rien avant 3 s de calme");

      await contexte.clock.runFor(2);
      await statut(page).getByText("Sauvegarde auto.").waitFor();
      await lues(envoyees);
      assert.equal(envoyees.length, 1);
      assert.equal(envoyees[0]?.nom_chantier, "FrappeABCD");
      assert.equal((await lireDevis(devis.id))?.nom_chantier, "FrappeABCD");
    } finally {
      await contexte.close();
    }
  });

  it("une saisie faite pendant l’écriture est stockée par le tour suivant", LIMITE, async () => {
    const devis = await semerDevis({ nom_chantier: "Pendant" });
    const { page, contexte } = await ouvrirEditeur(devis.id);
    try {
      const envoyees = ecritures(page);
      await etatOnglet(page, "proprietaire");
      const retenue = await retenirEcritures(page);
      const champ = page.getByLabel("Nom du chantier");
      await champ.fill("Pendant 1");
      await page.getByRole("button", { name: "Enregistrer", exact: true }).click();
      await retenue.attendre(1);

      await champ.fill("Pendant 2");
      // The status line may still show an earlier save's message; the edit is what matters.
      await statut(page).getByText("Modifications non enregistrées").waitFor({ timeout: 5_000 }).catch(() => {});
      await retenue.relacher();

      // The host stores the copy it holds when the held save reaches it: the edit is in it, or in the
      // next loop. The stored record can change before the browser reports that save's answer: wait
      // for the answer that carries the edit.
      for (let i = 0; i < 100 && !envoyees.some((e) => e.nom_chantier === "Pendant 2"); i++)
        await new Promise((ok) => setTimeout(ok, 200));
      await lues(envoyees);
      // A last round that found nothing new to store answers no header.
      assert.equal(envoyees.filter((e) => "nom_chantier" in e).at(-1)?.nom_chantier, "Pendant 2", JSON.stringify(envoyees));
      assert.equal((await lireDevis(devis.id))?.nom_chantier, "Pendant 2");
    } finally {
      await contexte.close();
    }
  });

  it("« Enregistrer » deux fois de suite stocke au plus deux fois, la seconde avec la dernière saisie", LIMITE, async () => {
    const devis = await semerDevis({ nom_chantier: "Double" });
    const { page, contexte } = await ouvrirEditeur(devis.id);
    try {
      const envoyees = ecritures(page);
      await etatOnglet(page, "proprietaire");
      const retenue = await retenirEcritures(page);
      const champ = page.getByLabel("Nom du chantier");
      const enregistrer = page.getByRole("button", { name: "Enregistrer", exact: true });
      await champ.fill("Double A");
      await enregistrer.click();
      await retenue.attendre(1);
      await champ.fill("Double B");
      await enregistrer.click();
      await retenue.relacher();

      // The stored record first: the status line may say "Enregistré." for the first save already.
      let stocke = await lireDevis(devis.id);
      for (let i = 0; i < 200 && stocke?.nom_chantier !== "Double B"; i++) {
        await new Promise((ok) => setTimeout(ok, 50));
        stocke = await lireDevis(devis.id);
      }
      assert.equal(stocke?.nom_chantier, "Double B");
      await page.waitForFunction(() => !document.body.textContent?.includes("Modifications non enregistrées"));
      await statut(page).getByText("Enregistré.").waitFor();
      await lues(envoyees);
      assert.ok(envoyees.length <= 2, `${envoyees.length} écritures`);
      assert.equal(envoyees.at(-1)?.nom_chantier, "Double B");
    } finally {
      await contexte.close();
    }
  });
});

describe("un seul onglet édite un devis", () => {
  it("le second onglet est en lecture seule ; « Prendre le contrôle » rend le premier lecteur sur-le-champ", LIMITE, async () => {
    const devis = await semerDevis({ nom_chantier: "Deux onglets" });
    const { page: a, contexte } = await ouvrirEditeur(devis.id);
    try {
      await etatOnglet(a, "proprietaire");
      const { page: b } = await ouvrirEditeur(devis.id, contexte);
      await etatOnglet(b, "lecteur");
      await banniere(b).waitFor();
      assert.equal(await b.getByRole("button", { name: "Enregistrer", exact: true }).isDisabled(), true);
      assert.equal(
        await b.getByRole("button", { name: "Enregistrer", exact: true }).getAttribute("title"),
        "Devis ouvert dans un autre onglet — prenez le contrôle pour enregistrer",
      );
      await statut(b).getByText("Lecture seule (autre onglet)").waitFor();
      assert.equal(await banniere(a).count(), 0);
      // Read-only: fields locked, tabs still open.
      assert.equal(await b.getByLabel("Nom du chantier").isDisabled(), true);
      await b.getByRole("tab", { name: "Suivi & écarts" }).click();
      assert.equal(await b.getByLabel("Facturé HT").isDisabled(), true);

      await b.getByRole("button", { name: "Prendre le contrôle" }).click();
      await etatOnglet(b, "proprietaire");
      await etatOnglet(a, "lecteur");
      await banniere(a).waitFor();
      assert.equal(await banniere(b).count(), 0);

      // The new owner saves; the former one never does.
      const deA = ecritures(a);
      await b.getByLabel("Nom du chantier").fill("Repris");
      await enregistrer(b);
      await a.getByRole("heading", { name: "Repris" }).waitFor();
      assert.equal(deA.length, 0);
    } finally {
      await contexte.close();
    }
  });

  it("quand le propriétaire quitte le devis, l’autre onglet reprend la main sans être rouvert", LIMITE, async () => {
    const devis = await semerDevis({ nom_chantier: "Relève" });
    const { page: a, contexte } = await ouvrirEditeur(devis.id);
    try {
      await etatOnglet(a, "proprietaire");
      const { page: b } = await ouvrirEditeur(devis.id, contexte);
      await etatOnglet(b, "lecteur");
      await a.getByRole("link", { name: "Retour" }).click();
      await attendreRoute(a, "/devis");
      await etatOnglet(b, "proprietaire");
      assert.equal(await banniere(b).count(), 0);
    } finally {
      await contexte.close();
    }
  });

  it("un devis supprimé depuis la liste d’un troisième onglet n’est pas recréé par l’éditeur ouvert", LIMITE, async () => {
    const devis = await semerDevis({ nom_chantier: "À supprimer" });
    const { page: editeur, contexte } = await ouvrirEditeur(devis.id);
    try {
      await etatOnglet(editeur, "proprietaire");
      const liste = await contexte.newPage();
      await liste.goto(`${fichier.hote.origine}/#/devis`);
      liste.on("dialog", (d) => {
        assert.equal(d.message(), `Supprimer ${devis.numero} ?`);
        void d.accept();
      });
      await liste.getByRole("button", { name: `Supprimer ${devis.numero}` }).click();
      await liste.getByRole("link", { name: devis.numero }).waitFor({ state: "detached" });

      await editeur.getByLabel("Nom du chantier").fill("Recréé ?");
      await editeur.getByRole("button", { name: "Enregistrer", exact: true }).click();
      await editeur.getByText("Chargement du devis…").waitFor();
      assert.equal(await lireDevis(devis.id), null);
      assert.equal(await liste.getByRole("link", { name: devis.numero }).count(), 0);
      assert.equal(await liste.getByRole("alert").count(), 0);
    } finally {
      await contexte.close();
    }
  });
});

describe("suivi & écarts", () => {
  async function saisirFacture(page: Page, valeur: string) {
    await page.getByRole("tab", { name: "Suivi & écarts" }).click();
    await page.getByText("10 000,00 €").first().waitFor();
    await page.getByLabel("Facturé HT").fill(valeur);
    await enregistrer(page);
  }

  for (const [libelle, attendu] of [
    ["Facturé", 5],
    ["Accepté", undefined],
  ] as const) {
  it(`facturé 10 500 sur 10 000, statut ${libelle} : écart stocké ${attendu}`, LIMITE, async () => {
    const devis = await semerDevis({ nom_chantier: `Suivi ${libelle}` });
    const { page, contexte } = await ouvrirEditeur(devis.id);
    try {
      await etatOnglet(page, "proprietaire");
      await page.getByRole("button", { name: libelle, exact: true }).click();
      await saisirFacture(page, "10500");
      await page.getByText("Écart : +5,0 %").waitFor();
      const stocke = await lireDevis(devis.id);
      assert.equal(stocke?.prix_facture_ht, 10_500);
      assert.equal(stocke?.ecart_prix_pct, attendu);
    } finally {
      await contexte.close();
    }
  });
  }

  it("effacer le prix facturé retire le champ au lieu de stocker 0", LIMITE, async () => {
    const devis = await semerDevis({ nom_chantier: "Effacement", prix_facture_ht: 9_000 });
    const { page, contexte } = await ouvrirEditeur(devis.id);
    try {
      await etatOnglet(page, "proprietaire");
      await saisirFacture(page, "");
      assert.equal("prix_facture_ht" in ((await lireDevis(devis.id)) ?? {}), false);
    } finally {
      await contexte.close();
    }
  });
});

describe("ouverture, en-tête et documents", () => {
  it("un devis introuvable affiche « Devis indisponible » avec ses deux issues", LIMITE, async () => {
    const { page, contexte } = await ouvrirEditeur(randomUUID());
    try {
      await page.getByRole("heading", { name: "Devis indisponible" }).waitFor();
      await page
        .getByText("Ce devis est introuvable. Il a peut-être été supprimé ou la sauvegarde locale a été effacée.")
        .waitFor();
      await page.getByRole("link", { name: "Restaurer une sauvegarde" }).waitFor();
      await page.getByRole("link", { name: "Retour aux devis" }).click();
      await attendreRoute(page, "/devis");
    } finally {
      await contexte.close();
    }
  });

  it("un devis dont les lignes sont hors lot s’ouvre avec un lot 1 qui les tient, enregistré de lui-même", LIMITE, async () => {
    const ligne = (n: number) => ({
      id: randomUUID(),
      type_ligne: "prestation",
      designation: `Ligne ${n}`,
      unite: "u",
      quantite: 1,
      prix_unitaire_ht: 0,
      tva: 10,
      ordre: n,
    });
    const devis = await commande<Devis>("repo/projets/upsert", {
      devis: { nom_chantier: "Hors lot", statut: "brouillon", lignes: [ligne(1), ligne(2)] },
    });
    const { page, contexte } = await ouvrirEditeur(devis.id);
    try {
      // The line table shows number and designation in its fields.
      await page.waitForFunction(() =>
        [...document.querySelectorAll("[data-testid=rangee-ligne]")].some((tr) => {
          const valeurs = [...tr.querySelectorAll("input[type=text]")].map((c) => (c as HTMLInputElement).value);
          return valeurs.includes("1.2") && valeurs.includes("Ligne 2");
        }),
      );
      await statut(page).getByText("Sauvegarde auto.").waitFor();
      const stocke = await lireDevis(devis.id);
      const lot = stocke?.lignes.find((l) => l.type_ligne === "section");
      assert.ok(lot, "un lot a été créé");
      assert.deepEqual(
        stocke?.lignes.filter((l) => l.type_ligne === "prestation").map((l) => l.ligne_parent_id),
        [lot.id, lot.id] as unknown[],
      );
    } finally {
      await contexte.close();
    }
  });

  it("client : création rapide, puis un client breton garde la région Normandie du devis et donne son type", LIMITE, async () => {
    await commande("repo/clients/upsert", { client: { nom: "Breizh Bâtiment", region: "Bretagne", type_client: "entreprise" } });
    const devis = await semerDevis({ nom_chantier: "Clients" });
    const { page, contexte } = await ouvrirEditeur(devis.id);
    try {
      await etatOnglet(page, "proprietaire");
      const client = page.getByLabel("Client", { exact: true });
      page.once("dialog", (d) => {
        assert.equal(d.message(), "Nom du nouveau client ?");
        void d.accept("  Mme Dupré  ");
      });
      await page.getByRole("button", { name: "Créer rapidement" }).click();
      await page.waitForFunction(() =>
        [...document.querySelectorAll("select option:checked")].some((o) => o.textContent === "Mme Dupré"),
      );

      await page.getByLabel("Région").selectOption("Normandie");
      await client.selectOption({ label: "Breizh Bâtiment" });
      await enregistrer(page);
      const stocke = await lireDevis(devis.id);
      assert.equal((stocke?.client_snapshot as { nom?: string } | undefined)?.nom, "Breizh Bâtiment");
      assert.equal(stocke?.region, "Normandie");
      assert.equal(stocke?.type_client, "entreprise");
      assert.ok((await commande<{ nom: string }[]>("repo/clients/list")).some((c) => c.nom === "Mme Dupré"));

      // "— Aucun —" detaches the client.
      await client.selectOption({ label: "— Aucun —" });
      await enregistrer(page);
      const detache = await lireDevis(devis.id);
      assert.equal("client_id" in (detache ?? {}), false);
      assert.equal("client_snapshot" in (detache ?? {}), false);
    } finally {
      await contexte.close();
    }
  });

  it("« Devis PDF » télécharge {numero}-{slug}.pdf ; « Bordereau achats » est grisé sans matériaux", LIMITE, async () => {
    const devis = await semerDevis({ nom_chantier: "Rénovation cuisine – Mme Dupré" });
    const { page, contexte } = await ouvrirEditeur(devis.id);
    try {
      await etatOnglet(page, "proprietaire");
      const [telechargement] = await Promise.all([
        page.waitForEvent("download"),
        page.getByRole("button", { name: "Devis PDF" }).click(),
      ]);
      assert.equal(telechargement.suggestedFilename(), `${devis.numero}-renovation-cuisine-mme-dupre.pdf`);
      assert.equal(await page.getByRole("button", { name: "Bordereau achats" }).isDisabled(), true);
    } finally {
      await contexte.close();
    }
  });

  it("« Bordereau achats » télécharge {numero}-bordereau.pdf quand le devis emploie un matériau", LIMITE, async () => {
    const materiau = await commande<{ id: string }>("repo/materiaux/upsert", {
      materiau: { nom: "Ciment", unite: "sac", prix_achat_ht: 8 },
    });
    const lot = randomUUID();
    const devis = await commande<Devis>("repo/projets/upsert", {
      devis: {
        nom_chantier: "Bordereau",
        statut: "brouillon",
        lignes: [
          { id: lot, type_ligne: "section", numero: "1", designation: "Lot", unite: "u", quantite: 1, prix_unitaire_ht: 0, tva: 10, ordre: 1 },
          {
            id: randomUUID(),
            type_ligne: "prestation",
            numero: "1.1",
            designation: "Chape",
            unite: "m2",
            quantite: 10,
            prix_unitaire_ht: 0,
            tva: 10,
            ordre: 2,
            ligne_parent_id: lot,
            manuel_recette: [{ type: "materiau", nom: "Ciment", unite: "sac", quantite: 0.5, ref_id: materiau.id }],
          },
        ],
      },
    });
    const { page, contexte } = await ouvrirEditeur(devis.id);
    try {
      const bouton = page.getByRole("button", { name: "Bordereau achats" });
      await page.waitForFunction(() =>
        [...document.querySelectorAll("button")].some((b) => b.textContent === "Bordereau achats" && !b.disabled),
      );
      const [telechargement] = await Promise.all([page.waitForEvent("download"), bouton.click()]);
      assert.equal(telechargement.suggestedFilename(), `${devis.numero}-bordereau.pdf`);
    } finally {
      await contexte.close();
    }
  });

  it("une valeur refusée par l’hôte reste sous les yeux avec son message et rien ne se dit enregistré", LIMITE, async () => {
    const devis = await semerDevis({ nom_chantier: "Remise" }, 1000);
    const { page, contexte } = await ouvrirEditeur(devis.id);
    try {
      await etatOnglet(page, "proprietaire");
      const cas = [
        { libelle: "Remise %", message: "« Remise % » doit être compris entre 0 et 100 (valeur reçue : 150)." },
        { libelle: "Frais de chantier %", message: "« F.C — Frais Chantier (%) » doit être compris entre 0 et 1000 (valeur reçue : 5000)." },
      ];
      for (const [i, c] of cas.entries()) {
        const champ = page.getByLabel(c.libelle, { exact: true });
        const saisi = i === 0 ? "150" : "5 000";
        await champ.fill(saisi);
        await champ.press("Enter");
        const alerte = page.getByRole("alert").filter({ hasText: c.message.slice(0, 30) });
        await alerte.waitFor();
        assert.equal(await alerte.textContent(), c.message);
        assert.equal(await champ.inputValue(), saisi.replace(" ", ""), "la valeur tapée reste affichée");
        assert.equal(await champ.getAttribute("aria-invalid"), "true");

        await Promise.all([
          page.waitForResponse((r) => new URL(r.url()).pathname === CHEMIN_ENREGISTRER),
          page.getByRole("button", { name: "Enregistrer", exact: true }).click(),
        ]);
        // Both fields still show a refused value: the save names one of them, never "Enregistré.".
        await statut(page).getByText(i === 0 ? `Non enregistré : ${c.message}` : "Non enregistré : ").waitFor();
        assert.equal(await statut(page).getByText("Enregistré.", { exact: true }).count(), 0);
      }
      const stocke = await lireDevis(devis.id);
      assert.equal(stocke?.remise_globale_pct, 0);
      assert.equal((stocke?.pricing as Record<string, number>).frais_chantier_pct, 0);

      // Typed again within bounds: the marks go, the save says so.
      await page.getByLabel("Remise %", { exact: true }).fill("10");
      await page.getByLabel("Remise %", { exact: true }).press("Enter");
      await page.getByLabel("Frais de chantier %", { exact: true }).fill("5");
      await page.getByLabel("Frais de chantier %", { exact: true }).press("Enter");
      await page.getByRole("alert").filter({ hasText: "doit être compris" }).waitFor({ state: "detached" });
      await enregistrer(page);
      const corrige = await lireDevis(devis.id);
      assert.equal(corrige?.remise_globale_pct, 10);
      assert.equal((corrige?.pricing as Record<string, number>).frais_chantier_pct, 5);
    } finally {
      await contexte.close();
    }
  });

  it("« Marge & aléas % » à 0 sur le devis re-chiffre les lignes ; le défaut de l’entreprise reste 12", LIMITE, async () => {
    const devis = await semerDevis({ nom_chantier: "Marge", pricing: { benefice_aleas_pct: 30 } }, 1000);
    // Company defaults for the other three markups.
    const { page, contexte } = await ouvrirEditeur(devis.id);
    try {
      await etatOnglet(page, "proprietaire");
      const champ = page.getByLabel("Marge & aléas %");
      assert.equal(await champ.inputValue(), "30");
      await champ.fill("0");
      await champ.press("Enter");
      await enregistrer(page);
      // 1 000 of direct cost, F.C 12 %, F.op 4 %, F.G 8 %, no B&a: 1 240 before discount.
      await page.getByRole("tablist").getByText("1 240,00 €").waitFor();
      assert.deepEqual((await lireDevis(devis.id))?.pricing, { benefice_aleas_pct: 0 });
      assert.equal((await commande<{ benefice_aleas_pct_defaut: number }>("repo/parametres/get")).benefice_aleas_pct_defaut, 12);
    } finally {
      await contexte.close();
    }
  });
});

describe("contribution au corpus", () => {
  it("rien sans accord ; avec l’accord, un envoi anonyme après la sauvegarde d’un devis accepté, échec ignoré", LIMITE, async () => {
    const devis = await semerDevis({ nom_chantier: "Corpus", statut: "accepte", notes: "secret" });
    const contexte = await fichier.navigateur.newContext({ viewport: { width: 1280, height: 800 }, locale: "fr-FR" });
    const envois: Record<string, unknown>[] = [];
    await contexte.route("**/app/api/corpus/submit.php", async (route) => {
      envois.push(route.request().postDataJSON() as Record<string, unknown>);
      await route.fulfill({ status: 503, body: "indisponible" });
    });
    try {
      const page = await contexte.newPage();
      await page.goto(fichier.hote.urlSession);
      const renommer = async (nom: string) => {
        await page.goto(`${fichier.hote.origine}/#/devis/${devis.id}`);
        await etatOnglet(page, "proprietaire");
        await page.getByLabel("Nom du chantier").fill(nom);
        await enregistrer(page);
      };
      await renommer("Corpus sans accord");

      await commande("prefs/set", { cle: "merovak_collecte_opt_in", valeur: "true" });
      await commande("prefs/set", { cle: "merovak_collecte_consent_version", valeur: "collecte_opt_in_v1" });
      await page.goto("about:blank");
      const envoi = contexte.waitForEvent("request", (r) => r.url().endsWith("/app/api/corpus/submit.php"));
      await renommer("Corpus avec accord");
      await envoi;
      await statut(page).getByText("Enregistré.").waitFor();

      assert.equal(envois.length, 1);
      const corps = envois[0]!;
      assert.equal(corps.format, "corpus-payload-v1");
      assert.equal(corps.consent_version, "collecte_opt_in_v1");
      assert.equal((corps.project as { statut: string }).statut, "accepte");
      assert.equal((corps.lines as unknown[]).length, 2);
      const texte = JSON.stringify(corps);
      for (const interdit of [devis.numero, "secret", "Corpus avec accord"]) assert.ok(!texte.includes(interdit), interdit);
      // The installation id is created once and kept (the page stores it beside the send).
      let stocke: string | undefined;
      for (let i = 0; i < 50 && stocke === undefined; i++) {
        const prefs = await fetch(`${fichier.hote.origine}/api/prefs`, { headers: { Authorization: `Bearer ${fichier.hote.jeton}` } });
        stocke = ((await prefs.json()) as { result: Record<string, string> }).result.merovak_installation_id;
        if (stocke === undefined) await new Promise((ok) => setTimeout(ok, 100));
      }
      assert.equal(stocke, corps.installation_id);
    } finally {
      await contexte.close();
    }
  });
});
