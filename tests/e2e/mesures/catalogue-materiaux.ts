// Measures how long the materials page takes to filter a 5,000-row catalogue in Chromium.
// Not a test: run it by hand and copy the figures into docs/performance.md.
//   cd ui && npm run build && MEROVAK_BIN=… FAKE_OLLAMA_BIN=… MEROVAK_UI_DIR=$PWD/dist \
//     node --import tsx ../tests/e2e/mesures/catalogue-materiaux.ts
import { demarrerHote, lancerNavigateur, ouvrirSession } from "../harnais.ts";

const TAILLE = 5000;
const REQUETES = ["cim", "", "ciment cpj", "", "a", "", "zzz", "", "neg", ""];
const TOURS = 5;

const FAMILLES = ["Ciment", "Sable", "Gravier", "Placo", "Parpaing", "Brique", "Tuile", "Laine de verre", "Enduit", "Carrelage"];
const FOURNISSEURS = ["Négociant", "Point P", "Gedimat", "Tout Faire", "Bigmat"];

function materiau(i: number) {
  const famille = FAMILLES[i % FAMILLES.length]!;
  return {
    nom: `${famille} ${i} ${i % 3 === 0 ? "CPJ 45" : "standard"}`,
    ref: `${famille.slice(0, 3).toUpperCase()}-${i}`,
    unite: i % 2 ? "u" : "sac",
    prix_achat_ht: Math.round((1 + (i % 97) * 1.37) * 100) / 100,
    fournisseur: FOURNISSEURS[i % FOURNISSEURS.length],
  };
}

const hote = await demarrerHote("headless");
const navigateur = await lancerNavigateur();
try {
  for (let debut = 0; debut < TAILLE; debut += 500) {
    const materiaux = Array.from({ length: 500 }, (_, k) => materiau(debut + k));
    const reponse = await fetch(`${hote.origine}/api/repo/materiaux/bulkUpsert`, {
      method: "POST",
      headers: { Authorization: `Bearer ${hote.jeton}`, "X-Merovak": "1", "Content-Type": "application/json" },
      body: JSON.stringify({ materiaux }),
    });
    if (!reponse.ok) throw new Error(`bulkUpsert : ${reponse.status} ${await reponse.text()}`);
  }

  // Let the host finish what the seeding started (change-triggered backup) before timing anything.
  await new Promise((ok) => setTimeout(ok, Number(process.env.ATTENTE_MS ?? 0)));
  const debutListe = Date.now();
  await fetch(`${hote.origine}/api/repo/materiaux/list`, {
    method: "POST",
    headers: { Authorization: `Bearer ${hote.jeton}`, "X-Merovak": "1" },
  }).then((r) => r.arrayBuffer());
  const liste = Date.now() - debutListe;

  const { page, contexte } = await ouvrirSession(navigateur, hote, "/");
  await page.waitForFunction(() => document.querySelector('[role="dialog"]') === null);
  // tsx keeps function names through a helper that the page does not have.
  await page.evaluate("window.__name = (f) => f");
  const requetes: string[] = [];
  page.on("requestfinished", (r) => {
    const t = r.timing();
    requetes.push(`${new URL(r.url()).pathname} début ${Math.round(t.requestStart)} réponse ${Math.round(t.responseStart)} fin ${Math.round(t.responseEnd)} ms`);
  });
  const debutPage = Date.now();
  await page.evaluate(() => (window.location.hash = "#/materiaux"));
  await page.getByText(`${TAILLE} / ${TAILLE}`).waitFor();
  const affichage = Date.now() - debutPage;
  if (process.env.DETAIL) console.log(requetes.join("\n"));

  // One keystroke's worth: the input event, React's render, until the next frame is painted.
  const durees: Record<string, number[]> = {};
  for (let tour = 0; tour < TOURS; tour++) {
    for (const texte of REQUETES) {
      const ms = await page.evaluate(async (t) => {
        const champ = document.querySelector<HTMLInputElement>('input[type="search"]')!;
        const compteur = document.querySelector('[data-testid="compteur-materiaux"]')!;
        const avant = compteur.textContent;
        const debut = performance.now();
        Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!.call(champ, t);
        champ.dispatchEvent(new Event("input", { bubbles: true }));
        await new Promise<void>((ok) => {
          const verifier = () => (compteur.textContent !== avant || t === "" ? ok() : requestAnimationFrame(verifier));
          requestAnimationFrame(verifier);
        });
        await new Promise((ok) => requestAnimationFrame(() => setTimeout(ok, 0)));
        return performance.now() - debut;
      }, texte);
      (durees[texte || "(vide)"] ??= []).push(ms);
    }
  }
  const lignesRendues = await page.locator("tbody tr").count();
  await contexte.close();

  const mediane = (v: number[]) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)]!;
  console.log(`${TAILLE} matériaux : liste de l’hôte en ${liste} ms, page affichée en ${affichage} ms, ${lignesRendues} rangées montées`);
  for (const [texte, v] of Object.entries(durees)) {
    console.log(`« ${texte} » : médiane ${mediane(v).toFixed(1)} ms, max ${Math.max(...v).toFixed(1)} ms (${v.length} mesures)`);
  }
} finally {
  await navigateur.close();
  await hote.arreter();
}
