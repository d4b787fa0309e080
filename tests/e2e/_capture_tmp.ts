import { commandeHote, demarrerHote, lancerNavigateur, ouvrirSession } from "./harnais.ts";
const hote = await demarrerHote("headless");
const nav = await lancerNavigateur();
const erreurs: string[] = [];
try {
  await commandeHote(hote, "catalogues/chargerCatalogueDemarrage");
  const { page, erreursConsole } = await ouvrirSession(nav, hote, "/ouvrages", { width: 1400, height: 900 });
  await page.waitForFunction(() => document.querySelector('[role="dialog"]') === null);
  await page.getByTestId("rangee-ouvrage").first().waitFor();
  await page.waitForTimeout(1500);
  await page.screenshot({ path: "/tmp/ouv_caps/1-liste.png" });
  await page.getByTestId("rangee-ouvrage").filter({ hasText: "Pose carrelage sol" }).getByRole("button", { name: "Modifier" }).click();
  await page.waitForTimeout(1200);
  await page.screenshot({ path: "/tmp/ouv_caps/2-recette.png" });
  await page.getByRole("tab", { name: "Construction du prix" }).click();
  await page.waitForTimeout(1500);
  await page.screenshot({ path: "/tmp/ouv_caps/3-prix.png", fullPage: true });
  const d = await commandeHote<{ id: string }>(hote, "repo/projets/upsert", { devis: { nom_chantier: "Salle de bain", statut: "brouillon", lignes: [{ id: "l1", type_ligne: "section", numero: "1", designation: "Sols", unite: "u", quantite: 1, prix_unitaire_ht: 0, tva: 10, ordre: 1 }] } });
  await page.goto(`${hote.origine}/#/devis/${d.id}`);
  await page.getByTestId("table-lignes").waitFor();
  await page.getByRole("button", { name: "Depuis le catalogue" }).click();
  await page.waitForTimeout(800);
  await page.screenshot({ path: "/tmp/ouv_caps/4-picker.png" });
  const r = page.getByRole("searchbox", { name: "Rechercher un ouvrage (nom, tag)…" });
  await r.fill("carrel");
  await r.press("Enter");
  await page.waitForTimeout(1500);
  await page.getByRole("button", { name: "Détail" }).first().click();
  await page.waitForTimeout(1500);
  await page.getByTestId("panneau-recette").getByRole("button", { name: "Matériau", exact: true }).click();
  await page.waitForTimeout(1500);
  await page.screenshot({ path: "/tmp/ouv_caps/5-panneau.png", fullPage: true });
  erreurs.push(...erreursConsole);
} finally {
  console.log("erreurs console:", erreurs);
  await nav.close();
  await hote.arreter();
}
