// The quote's line table, structure actions, direct entry, long quotes, and the totals area
// against a real host.
import assert from "node:assert/strict";
import { randomUUID } from "node:crypto";
import { describe, it } from "node:test";
import type { Locator, Page } from "playwright-core";
import { commandeHote, hoteDuFichier, ouvrirSession } from "./harnais.ts";

const fichier = hoteDuFichier();

interface Ligne {
  id: string;
  type_ligne?: string;
  numero?: string;
  designation: string;
  ligne_parent_id?: string;
  ordre: number;
  quantite: number;
  est_ligne_regroupement?: boolean;
  heures_unitaires?: number;
  manuel_ds?: Record<string, number>;
  [champ: string]: unknown;
}
interface Devis {
  id: string;
  lignes: Ligne[];
  [champ: string]: unknown;
}

const commande = <T = unknown>(nom: string, args: Record<string, unknown> = {}) =>
  commandeHote<T>(fichier.hote, nom, args);

const lot = (id: string, ordre: number, designation = `Lot ${ordre}`): Ligne => ({
  id, type_ligne: "section", numero: String(ordre), designation, unite: "u", quantite: 1, prix_unitaire_ht: 0, tva: 10, ordre,
});

/** A hand-priced line: `ds` in materials per unit. */
const prestation = (parent: string, ordre: number, designation: string, ds = 0, quantite = 1): Ligne => ({
  id: randomUUID(), type_ligne: "prestation", numero: `1.${ordre - 1}`, designation, unite: "u", quantite, prix_unitaire_ht: ds, tva: 10, ordre,
  ligne_parent_id: parent, ds_saisie_directe: ds > 0,
  manuel_ds: { cout_matieres_ht: ds, cout_main_oeuvre_ht: 0, cout_materiel_ht: 0 },
});

const semer = (lignes: Ligne[], partiel: Record<string, unknown> = {}) =>
  commande<Devis>("repo/projets/upsert", { devis: { nom_chantier: "Chantier test", statut: "brouillon", lignes, ...partiel } });

async function ouvrir(id: string): Promise<Page> {
  const { page } = await ouvrirSession(fichier.navigateur, fichier.hote, `/devis/${id}`);
  await page.getByTestId("table-lignes").waitFor();
  return page;
}

const rangees = (page: Page) => page.getByTestId("rangee-ligne");
const rangee = (page: Page, designation: string): Locator =>
  rangees(page).filter({ has: page.locator(`input[value="${designation}"]`) });

/** Row numbers and names in display order. */
async function arbreAffiche(page: Page): Promise<string[]> {
  return rangees(page).evaluateAll((trs) =>
    trs.map((tr) => {
      const champs = [...tr.querySelectorAll("input[type=text]")] as HTMLInputElement[];
      const nom = champs.find((c) => c.getAttribute("aria-label")?.startsWith("Nom") || c.getAttribute("aria-label") === "Désignation");
      return `${champs[0]!.value} ${nom?.value ?? ""}`.trim();
    }),
  );
}

async function attendreArbre(page: Page, attendu: string[]) {
  await page.waitForFunction(
    (a) => {
      const trs = [...document.querySelectorAll("[data-testid=rangee-ligne]")];
      const vus = trs.map((tr) => {
        const champs = [...tr.querySelectorAll("input[type=text]")] as HTMLInputElement[];
        const nom = champs.find((c) => c.getAttribute("aria-label")?.startsWith("Nom") || c.getAttribute("aria-label") === "Désignation");
        return `${champs[0]!.value} ${nom?.value ?? ""}`.trim();
      });
      return JSON.stringify(vus) === JSON.stringify(a);
    },
    attendu,
    { timeout: 20_000 },
  ).catch(async () => assert.deepEqual(await arbreAffiche(page), attendu));
}

/** Saves by the button, then reads the stored quote until `pret` holds. */
async function enregistrer(page: Page, id: string, pret: (d: Devis) => boolean): Promise<Devis> {
  await page.getByRole("button", { name: "Enregistrer", exact: true }).click();
  const limite = Date.now() + 20_000;
  for (;;) {
    const d = await commande<Devis>("repo/projets/get", { id });
    if (pret(d) || Date.now() > limite) return d;
    await new Promise((ok) => setTimeout(ok, 200));
  }
}

describe("line table", () => {
  it("builds two lots, a sub-part, lines and phases by clicking, then moves and deletes", async () => {
    const { page } = await ouvrirSession(fichier.navigateur, fichier.hote, "/devis/nouveau");
    await page.getByLabel("Nom du lot").waitFor();
    const id = /#\/devis\/([^/?]+)/.exec(page.url())![1]!;

    await page.getByLabel("Nom du lot").fill("Gros œuvre");
    await page.getByRole("button", { name: "Sous-partie" }).click();
    await page.getByLabel("Nom de la sous-partie").fill("Murs");
    await rangee(page, "Murs").getByRole("button", { name: "Ligne de prix" }).click();
    await page.getByLabel("Désignation").fill("Parpaing");
    // A lot holding a sub-part offers no line of its own.
    assert.equal(await rangee(page, "Gros œuvre").getByRole("button", { name: "Ligne de prix" }).count(), 0);

    await page.getByRole("group", { name: "Ajouter au devis" }).getByRole("button", { name: "Nouveau lot" }).click();
    await page.getByLabel("Nom du lot").nth(1).fill("Électricité");
    await rangee(page, "Électricité").getByLabel("Catégorie du lot").selectOption({ label: "Électricité" });
    await rangee(page, "Électricité").getByRole("button", { name: "Ligne de prix" }).click();
    await page.getByLabel("Désignation").nth(1).fill("Prises");
    await rangee(page, "Prises").getByRole("button", { name: "Phases" }).click();
    await rangee(page, "Prises").getByRole("button", { name: "+ Phase" }).click();
    await attendreArbre(page, ["1 Gros œuvre", "1.1 Murs", "1.1.1 Parpaing", "2 Électricité", "2.1 Prises", "2.1.1 Phase 1", "2.1.2 Phase 2"]);
    // A grouping line shows its phases, never "Chiffrer".
    assert.equal(await rangee(page, "Prises").getByRole("button", { name: "2 phase(s)" }).count(), 1);
    assert.equal(await rangee(page, "Prises").getByRole("button", { name: "Chiffrer" }).count(), 0);
    assert.equal(await rangee(page, "Phase 2").getByText("Phase", { exact: true }).count(), 1);

    const stocke = await enregistrer(page, id, (d) => d.lignes.some((l) => l.designation === "Phase 2"));
    const parNom = new Map(stocke.lignes.map((l) => [l.designation, l]));
    assert.equal(parNom.get("Murs")?.ligne_parent_id, parNom.get("Gros œuvre")?.id);
    assert.equal(parNom.get("Parpaing")?.ligne_parent_id, parNom.get("Murs")?.id);
    assert.equal(parNom.get("Phase 2")?.ligne_parent_id, parNom.get("Prises")?.id);
    assert.equal(parNom.get("Prises")?.est_ligne_regroupement, true);
    assert.equal(parNom.get("Électricité")?.categorie_id, "elec");

    // The first lot cannot go up; the second goes up with its whole branch.
    assert.equal(await rangee(page, "Gros œuvre").getByRole("button", { name: "Monter la ligne" }).isDisabled(), true);
    await rangee(page, "Électricité").getByRole("button", { name: "Monter la ligne" }).click();
    await attendreArbre(page, ["1 Électricité", "1.1 Prises", "1.1.1 Phase 1", "1.1.2 Phase 2", "2 Gros œuvre", "2.1 Murs", "2.1.1 Parpaing"]);

    await rangee(page, "Phase 1").getByRole("button", { name: "Supprimer la ligne" }).click();
    await attendreArbre(page, ["1 Électricité", "1.1 Prises", "1.1.1 Phase 2", "2 Gros œuvre", "2.1 Murs", "2.1.1 Parpaing"]);
    await page.context().close();
  });

  it("drops a dragged line before its target, among lines of the same lot", async () => {
    const l = randomUUID();
    const d = await semer([lot(l, 1, "Lot"), prestation(l, 2, "A"), prestation(l, 3, "B"), prestation(l, 4, "C")]);
    const page = await ouvrir(d.id);
    await attendreArbre(page, ["1 Lot", "1.1 A", "1.2 B", "1.3 C"]);
    await rangee(page, "C").getByTestId("poignee").dragTo(rangee(page, "A"));
    await attendreArbre(page, ["1 Lot", "1.1 C", "1.2 A", "1.3 B"]);
    await page.context().close();
  });

  it("takes direct entry of amounts and hours in the detailed view", async () => {
    const l = randomUUID();
    const ligne = prestation(l, 2, "Cloison", 0, 4);
    const d = await semer([lot(l, 1, "Lot"), ligne]);
    const page = await ouvrir(d.id);
    await page.getByRole("button", { name: "Détail coûts" }).click();
    const r = rangee(page, "Cloison");
    await r.getByLabel("Mat / u").fill("10");
    await r.getByLabel("Mat / u").press("Enter");
    await r.locator("[data-colonne=mat-total]").filter({ hasText: "40" }).waitFor();
    await r.getByLabel("ST / u").fill("5");
    await r.getByLabel("ST / u").press("Enter");
    await r.locator("[data-colonne=ds-u]").filter({ hasText: /^15$/ }).waitFor();
    await r.locator("[data-colonne=ds-total]").filter({ hasText: /^60$/ }).waitFor();

    await r.getByLabel("H / u").fill("2");
    await r.getByLabel("H / u").press("Enter");
    await r.locator("[data-colonne=ds-u]").filter({ hasText: /^85$/ }).waitFor();
    const stocke = await enregistrer(page, d.id, (x) => x.lignes.some((l) => l.heures_unitaires === 2));
    const apres = stocke.lignes.find((x) => x.id === ligne.id)!;
    assert.equal(apres.heures_unitaires, 2);
    assert.deepEqual(apres.manuel_ds, { cout_matieres_ht: 10, cout_main_oeuvre_ht: 70, cout_materiel_ht: 0, cout_sous_traitance_ht: 5 });
    await page.context().close();
  });

  it("shows the totals columns whole at 1400 px wide, without scrolling sideways", async () => {
    const l = randomUUID();
    const d = await semer([lot(l, 1, "Lot"), prestation(l, 2, "Cloison en plaques de plâtre sur ossature", 1234.5, 12)]);
    const { page } = await ouvrirSession(fichier.navigateur, fichier.hote, `/devis/${d.id}`, { width: 1400, height: 900 });
    const r = rangee(page, "Cloison en plaques de plâtre sur ossature");
    // The widest row: the hand-priced line's tip and its action buttons are all drawn.
    await r.getByRole("button", { name: "Enregistrer dans ma base" }).waitFor();
    const table = page.getByTestId("table-lignes");
    const { largeur, visible } = await table.evaluate((el) => ({ largeur: el.scrollWidth, visible: el.clientWidth }));
    assert.ok(largeur <= visible, `la table fait ${largeur} px pour ${visible} px visibles`);
    const cadre = (await table.boundingBox())!;
    for (const colonne of ["ds-total", "pv-total"]) {
      const cellule = (await r.locator(`[data-colonne=${colonne}]`).boundingBox())!;
      assert.ok(cellule.x + cellule.width <= cadre.x + cadre.width, `${colonne} dépasse le bord de la table`);
    }
    await page.context().close();
  });

  it("renders only the rows in view of a 500-line quote, while scrolling to its end", async () => {
    const l = randomUUID();
    const lignes = [lot(l, 1, "Lot")];
    for (let i = 1; i < 500; i++) lignes.push(prestation(l, i + 1, `Ligne ${i}`, 1));
    const d = await semer(lignes);
    const page = await ouvrir(d.id);
    await rangee(page, "Ligne 1").waitFor();
    const avant = await rangees(page).count();
    assert.ok(avant > 10 && avant < 80, `${avant} rangées rendues`);
    await page.getByTestId("table-lignes").evaluate((el) => el.scrollTo(0, el.scrollHeight));
    await rangee(page, "Ligne 499").waitFor();
    const fin = await rangees(page).count();
    assert.ok(fin < 80, `${fin} rangées rendues en bas`);
    assert.equal(await rangee(page, "Ligne 1").count(), 0);
    await page.context().close();
  });
});

describe("totals", () => {
  const sansMarges = { frais_chantier_pct: 0, frais_operation_pct: 0, frais_generaux_pct: 0, benefice_aleas_pct: 0 };
  const cas = [
    { nom: "zero cost", ds: 0, remise: 0, pricing: sansMarges, k: false, etapes: ["ds", "pv"] },
    { nom: "no discount", ds: 100, remise: 0, pricing: { ...sansMarges, benefice_aleas_pct: 17.7 }, k: true, etapes: ["ds", "marge", "pv"] },
    { nom: "discount", ds: 100, remise: 10, pricing: {}, k: true, etapes: ["ds", "fc", "structure", "marge", "pv", "remise"] },
  ];
  for (const c of cas) {
    it(`shows the price chain steps for a quote with ${c.nom}`, async () => {
      const l = randomUUID();
      const d = await semer([lot(l, 1), prestation(l, 2, "Dalle", c.ds)], { remise_globale_pct: c.remise, pricing: c.pricing });
      const page = await ouvrir(d.id);
      const chaine = page.getByTestId("chaine-prix");
      await chaine.locator("[data-etape=pv]").waitFor();
      if (c.ds > 0) await page.getByTestId("coefficient-devis").waitFor();
      assert.deepEqual(await chaine.locator("[data-etape]").evaluateAll((e) => e.map((x) => x.getAttribute("data-etape"))), c.etapes);
      assert.equal(await page.getByTestId("coefficient-devis").count(), c.k ? 1 : 0);
      await page.context().close();
    });
  }

  it("shows an amber margin badge at 15.04 % and the dashboard's figures", async () => {
    const l = randomUUID();
    const d = await semer([lot(l, 1), prestation(l, 2, "Dalle", 100)], { pricing: { ...sansMarges, benefice_aleas_pct: 17.7 } });
    const page = await ouvrir(d.id);
    await page.getByRole("tab", { name: "Dashboard chantier" }).click();
    const badge = page.getByTestId("badge-marge");
    await badge.filter({ hasText: "15,0 % du P.V. HT" }).waitFor();
    assert.equal(await badge.getAttribute("data-niveau"), "moyenne");
    assert.match(await badge.getAttribute("class") ?? "", /amber/);
    await page.getByText("Pas encore de matériaux à acheter sur ce devis.").waitFor();
    await page.getByText("Ajoutez des ouvrages comportant des matériaux pour voir la liste des achats.").waitFor();
    await page.context().close();
  });

  it("lists the materials to buy, asked again once a quantity moved them", async () => {
    const materiau = { id: randomUUID(), nom: "Sac de colle C2", unite: "sac", prix_achat_ht: 12, fournisseur: "Négoce Durand" };
    await commande("repo/materiaux/bulkUpsert", { materiaux: [materiau] });
    const l = randomUUID();
    const ligne = {
      ...prestation(l, 2, "Carrelage"), ds_saisie_directe: false, manuel_ds: undefined, quantite: 2,
      manuel_recette: [{ type: "materiau", nom: materiau.nom, unite: "sac", quantite: 3, ref_id: materiau.id }],
    };
    const d = await semer([lot(l, 1), ligne]);
    const page = await ouvrir(d.id);
    const onglet = (nom: string) => page.getByRole("tab", { name: nom }).click();
    const courses = page.getByTestId("liste-courses");
    await onglet("Dashboard chantier");
    await courses.getByText("Négoce Durand").waitFor();
    await courses.getByText("6,00 sac").waitFor();
    await onglet("Lignes");
    const quantite = rangee(page, "Carrelage").getByLabel("Quantité");
    await quantite.fill("5");
    await quantite.press("Tab");
    await onglet("Dashboard chantier");
    await courses.getByText("15,00 sac").waitFor();
    await page.context().close();
  });
});
