// Edits of a 200-line quote over a 5,000-material catalogue, in Chromium against a real host: for each
// keystroke in a designation and each quantity commit, the time from the keydown to the host's patch
// applied and drawn (the page's `merovak:patch` mark), and the requests and bytes (both ways, event
// stream included) per edit. Run by scripts/bench (bench/editeur_patchs.sh).
import { demarrerHote, lancerNavigateur, ouvrirSession } from "../tests/e2e/harnais.ts";
import { semerDevisBanc } from "./devis_banc.ts";
import type { Page } from "playwright-core";

const NOMBRE_LIGNES = 200;
const NOMBRE_MATERIAUX = 5000;
const FRAPPES = 200;
const QUANTITES = 50;
const LIGNES_SAISIES = 10;

interface Serie {
  durees: number[];
  requetes: number;
  octets: number;
}

/** Runs `geste` (one edit ending in a keydown), then waits for the first patch mark after that keydown. */
async function chronometrer(page: Page, geste: () => Promise<void>): Promise<number> {
  await page.evaluate(() => {
    const w = window as unknown as { __touche: number; __patch: number };
    w.__touche = -1;
    w.__patch = -1;
  });
  await geste();
  await page.waitForFunction(() => {
    const w = window as unknown as { __touche: number; __patch: number };
    return w.__touche >= 0 && w.__patch > w.__touche;
  });
  return page.evaluate(() => {
    const w = window as unknown as { __touche: number; __patch: number };
    return w.__patch - w.__touche;
  });
}

function resume(nom: string, s: Serie, edits: number) {
  const tries = [...s.durees].sort((a, b) => a - b);
  const rang = (q: number) => +tries[Math.min(tries.length - 1, Math.floor(q * tries.length))]!.toFixed(2);
  return {
    [nom]: {
      edits,
      p50_ms: rang(0.5),
      p95_ms: rang(0.95),
      max_ms: +tries.at(-1)!.toFixed(2),
      requetes_par_edit: +(s.requetes / edits).toFixed(2),
      octets_par_edit: Math.round(s.octets / edits),
    },
  };
}

async function mesurer(): Promise<void> {
  const hote = await demarrerHote("headless");
  const navigateur = await lancerNavigateur();
  try {
    const id = await semerDevisBanc(hote.origine, hote.jeton, { lignes: NOMBRE_LIGNES, materiaux: NOMBRE_MATERIAUX, pas: 25, nom: "Banc des patchs" });
    const { page, contexte } = await ouvrirSession(navigateur, hote, `/devis/${id}`, { width: 1600, height: 1000 });
    await page.locator('input[value="Ligne 3"]').waitFor();
    await page.waitForTimeout(3000); // the first pricing of the quote and the rows' answers settle
    // The keydown that starts an edit (a typed letter, or Enter committing a quantity), and the first
    // patch drawn after it.
    await page.evaluate(() => {
      const w = window as unknown as { __touche: number; __patch: number };
      window.addEventListener("keydown", () => (w.__touche = performance.now()), { capture: true });
      new PerformanceObserver((liste) => {
        for (const e of liste.getEntries()) if (w.__touche >= 0 && e.startTime > w.__touche && w.__patch < w.__touche) w.__patch = e.startTime;
      }).observe({ type: "mark" });
    });
    const cdp = await contexte.newCDPSession(page);
    await cdp.send("Network.enable");
    let serie: Serie = { durees: [], requetes: 0, octets: 0 };
    cdp.on("Network.requestWillBeSent", (e: { request: { postData?: string; url: string } }) => {
      // The tab lock's heartbeat (every 2 s, whatever the user does) is not part of an edit.
      if (e.request.postData?.includes('"heartbeat"')) return;
      serie.requetes += 1;
      serie.octets += Buffer.byteLength(e.request.postData ?? "") + e.request.url.length;
    });
    cdp.on("Network.dataReceived", (e: { dataLength: number }) => (serie.octets += e.dataLength));

    // Keystrokes in the designations of ten lines, about ten a second.
    for (let i = 0; i < FRAPPES; i++) {
      const numero = 3 + Math.floor(i / (FRAPPES / LIGNES_SAISIES));
      if (i % (FRAPPES / LIGNES_SAISIES) === 0) {
        await page.locator(`input[value="Ligne ${numero}"]`).click();
        await page.keyboard.press("End");
      }
      serie.durees.push(await chronometrer(page, () => page.keyboard.type(String.fromCharCode(97 + (i % 26)))));
      await page.waitForTimeout(60);
    }
    const frappes = serie;
    serie = { durees: [], requetes: 0, octets: 0 };

    // Quantity commits, each a new amount on one of the first lines.
    const champs = page.getByLabel("Quantité");
    for (let i = 0; i < QUANTITES; i++) {
      const champ = champs.nth(i % 10);
      await champ.fill(String(4 + i * 1.25).replace(".", ","));
      serie.durees.push(await chronometrer(page, () => champ.press("Enter")));
      await page.waitForTimeout(150);
    }
    const quantites = serie;
    console.log(
      JSON.stringify({
        lignes: NOMBRE_LIGNES,
        materiaux: NOMBRE_MATERIAUX,
        ...resume("frappes_designation", frappes, FRAPPES),
        ...resume("quantites_validees", quantites, QUANTITES),
      }),
    );
    await contexte.close();
  } finally {
    await navigateur.close();
    await hote.arreter();
  }
}

void mesurer();
