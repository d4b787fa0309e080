import { randomUUID } from "node:crypto";
import { demarrerHote, lancerNavigateur, ouvrirSession } from "./harnais.ts";
async function main() {
  const hote = await demarrerHote("headless");
  const navigateur = await lancerNavigateur();
  try {
    const lot = randomUUID();
    const lignes: Record<string, unknown>[] = [{ id: lot, type_ligne: "section", numero: "1", designation: "Lot", unite: "u", quantite: 1, prix_unitaire_ht: 0, tva: 10, ordre: 1 }];
    for (let i = 1; i < 1000; i++) lignes.push({ id: randomUUID(), type_ligne: "prestation", numero: `1.${i}`, designation: `Ligne ${i}`, unite: "m2", quantite: 3, prix_unitaire_ht: 12, tva: 10, ordre: i + 1, ligne_parent_id: lot, ds_saisie_directe: true, manuel_ds: { cout_matieres_ht: 7, cout_main_oeuvre_ht: 5, cout_materiel_ht: 0 } });
    const r = await fetch(`${hote.origine}/api/repo/projets/upsert`, { method: "POST", headers: { Authorization: `Bearer ${hote.jeton}`, "X-Merovak": "1", "Content-Type": "application/json" }, body: JSON.stringify({ devis: { nom_chantier: "B", statut: "brouillon", lignes } }) });
    const { result: devis } = (await r.json()) as { result: { id: string } };
    const { page } = await ouvrirSession(navigateur, hote, `/devis/${devis.id}`, { width: 1600, height: 1000 });
    const champ = page.locator('input[value="Ligne 3"]');
    await champ.waitFor();
    await page.waitForTimeout(3000);
    const cdp = await page.context().newCDPSession(page);
    await cdp.send("Profiler.enable");
    await cdp.send("Profiler.setSamplingInterval", { interval: 200 });
    const req = new Map<string, number>();
    page.on("request", (q) => { const u = q.url().split("/api/")[1] ?? q.url(); req.set(u, (req.get(u) ?? 0) + 1); });
    await champ.click();
    await cdp.send("Profiler.start");
    for (let i = 0; i < 10; i++) { await page.keyboard.type("x"); await page.waitForTimeout(400); }
    const { profile } = (await cdp.send("Profiler.stop")) as any;
    const self = new Map<string, number>();
    const dt = profile.timeDeltas as number[];
    const parId = new Map(profile.nodes.map((n: any) => [n.id, n]));
    profile.samples.forEach((id: number, i: number) => {
      const n: any = parId.get(id);
      const k = `${n.callFrame.functionName || "(anon)"} ${n.callFrame.url.split("/").pop()}:${n.callFrame.lineNumber}`;
      self.set(k, (self.get(k) ?? 0) + (dt[i] ?? 0) / 1000);
    });
    console.log([...self].sort((a, b) => b[1] - a[1]).slice(0, 40).map(([k, v]) => `${v.toFixed(1)}ms ${k}`).join("\n"));
    console.log([...req].sort((a,b)=>b[1]-a[1]).slice(0,15));
  } finally { await navigateur.close(); await hote.arreter(); }
}
void main();
