import { randomUUID } from "node:crypto";
import { demarrerHote, lancerNavigateur, ouvrirSession } from "./harnais.ts";
const hote = await demarrerHote("headless");
const nav = await lancerNavigateur();
try {
  const cmd = async (nom: string, args: Record<string, unknown>) => {
    const r = await fetch(`${hote.origine}/api/${nom}`, { method: "POST", headers: { Authorization: `Bearer ${hote.jeton}`, "X-Merovak": "1", "Content-Type": "application/json" }, body: JSON.stringify(args) });
    return ((await r.json()) as { result: any }).result;
  };
  const l1 = randomUUID(), l2 = randomUUID(), sp = randomUUID(), g = randomUUID();
  const p = (parent: string, ordre: number, designation: string, ds: number, q = 1, extra = {}) => ({ id: randomUUID(), type_ligne: "prestation", designation, unite: "m2", quantite: q, prix_unitaire_ht: ds, tva: 10, ordre, ligne_parent_id: parent, ds_saisie_directe: true, manuel_ds: { cout_matieres_ht: ds * 0.6, cout_main_oeuvre_ht: ds * 0.4, cout_materiel_ht: 0 }, ...extra });
  const d = await cmd("repo/projets/upsert", { devis: { nom_chantier: "Maison Martin", statut: "brouillon", remise_globale_pct: 5, lignes: [
    { id: l1, type_ligne: "section", numero: "1", designation: "Gros œuvre", unite: "u", quantite: 1, prix_unitaire_ht: 0, tva: 10, ordre: 1, categorie_id: "gros_oeuvre" },
    { id: sp, type_ligne: "sous_section", numero: "1.1", designation: "Murs", unite: "u", quantite: 1, prix_unitaire_ht: 0, tva: 10, ordre: 2, ligne_parent_id: l1 },
    p(sp, 3, "Mur parpaing", 45, 30), p(sp, 4, "Enduit", 20, 30),
    { id: l2, type_ligne: "section", numero: "2", designation: "Électricité", unite: "u", quantite: 1, prix_unitaire_ht: 0, tva: 10, ordre: 5, categorie_id: "elec" },
    { id: g, type_ligne: "prestation", designation: "Prises", unite: "u", quantite: 6, prix_unitaire_ht: 0, tva: 10, ordre: 6, ligne_parent_id: l2, est_ligne_regroupement: true },
    p(g, 7, "Saignées", 15, 6), p(g, 8, "Pose", 30, 6),
  ] } });
  await cmd("repo/projets/upsert", { devis: { id: d.id, lignes: await cmd("quotes/renumeroter", { lignes: d.lignes }) } });
  const { page } = await ouvrirSession(nav, hote, `/devis/${d.id}`, { width: 1600, height: 1000 });
  await page.getByTestId("table-lignes").waitFor();
  await page.waitForTimeout(1500);
  console.log(await page.locator("[title*=élément]").evaluateAll((e) => e.map((x) => x.getAttribute("title"))));
  await page.screenshot({ path: "/tmp/ecrans/debut.png", fullPage: true });
  await page.getByTitle("2 élément(s) — afficher / masquer").click();
  await page.getByTitle("1 élément(s) — afficher / masquer").last().click();
  await page.getByRole("button", { name: "2 phase(s)" }).click();
  await page.waitForTimeout(1500);
  await page.screenshot({ path: "/tmp/ecrans/simple.png", fullPage: true });
  await page.getByRole("button", { name: "Détail coûts" }).click();
  await page.waitForTimeout(1000);
  await page.screenshot({ path: "/tmp/ecrans/complet.png", fullPage: true });
  await page.getByRole("tab", { name: "Dashboard chantier" }).click();
  await page.waitForTimeout(1000);
  await page.screenshot({ path: "/tmp/ecrans/dashboard.png", fullPage: true });
} finally {
  await nav.close();
  await hote.arreter();
}
