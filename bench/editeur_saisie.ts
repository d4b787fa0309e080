// Typing in a designation of a 1,000-line quote over a 5,000-material catalogue: main-thread work
// and bytes on the bridge (both ways, event stream included) per keystroke, measured in Chromium
// against a real host. Not part of the test run:
//   cd ui && npm run build && MEROVAK_BIN=… FAKE_OLLAMA_BIN=… MEROVAK_UI_DIR=$PWD/dist \
//     node --import tsx ../bench/editeur_saisie.ts
import { writeFile } from "node:fs/promises";
import { demarrerHote, lancerNavigateur, ouvrirSession } from "../tests/e2e/harnais.ts";
import { semerDevisBanc } from "./devis_banc.ts";

const NOMBRE_LIGNES = 1000;
const NOMBRE_MATERIAUX = 5000;
const FRAPPES = 40;

async function mesurer(): Promise<void> {
  const hote = await demarrerHote("headless");
  const navigateur = await lancerNavigateur();
  try {
    const devis = { id: await semerDevisBanc(hote.origine, hote.jeton, { lignes: NOMBRE_LIGNES, materiaux: NOMBRE_MATERIAUX, pas: 5, nom: "Banc de saisie" }) };

    const { page, contexte } = await ouvrirSession(navigateur, hote, `/devis/${devis.id}`, { width: 1600, height: 1000 });
    const champ = page.locator('input[value="Ligne 3"]');
    await champ.waitFor();
    await page.waitForTimeout(3000); // first pricing of the quote and row answers settle

    // Synchronous work of one keystroke: from the input event reaching the window to the end of
    // React's commit and the style and layout it causes.
    await page.evaluate(() => {
      const w = window as unknown as { __mesures: number[]; __durees: number[]; __js: number[] };
      w.__mesures = [];
      w.__js = [];
      w.__durees = [];
      let debut = 0;
      window.addEventListener("input", () => (debut = performance.now()), { capture: true });
      window.addEventListener("input", () => {
        const js = performance.now() - debut;
        void document.body.offsetHeight;
        w.__mesures.push(performance.now() - debut);
        w.__js.push(js);
      });
      new PerformanceObserver((liste) => {
        for (const e of liste.getEntries()) if (e.name === "keydown" || e.name === "input") w.__durees.push(e.duration);
      }).observe({ type: "event", durationThreshold: 16, buffered: false } as PerformanceObserverInit);
    });
    // Bytes of every request and answer the browser sees, the event stream included.
    const cdp = await contexte.newCDPSession(page);
    await cdp.send("Network.enable");
    let octets = 0;
    cdp.on("Network.requestWillBeSent", (e: { request: { postData?: string; url: string } }) => {
      octets += Buffer.byteLength(e.request.postData ?? "") + e.request.url.length;
    });
    cdp.on("Network.dataReceived", (e: { dataLength: number }) => (octets += e.dataLength));
    await champ.click();
    await page.keyboard.press("End");
    // MEROVAK_PROFIL=file: the page's CPU profile while typing (opens in Chromium's performance panel).
    const profil = process.env.MEROVAK_PROFIL;
    if (profil) await cdp.send("Profiler.enable").then(() => cdp.send("Profiler.start"));
    for (let i = 0; i < FRAPPES; i++) {
      await page.keyboard.type(String.fromCharCode(97 + (i % 26)));
      await page.waitForTimeout(250);
    }
    if (profil) {
      const { profile } = (await cdp.send("Profiler.stop")) as { profile: unknown };
      await writeFile(profil, JSON.stringify(profile));
    }
    const { mesures, durees, js } = await page.evaluate(() => {
      const w = window as unknown as { __mesures: number[]; __durees: number[] };
      return { mesures: w.__mesures, durees: w.__durees, js: (w as unknown as { __js: number[] }).__js };
    });
    const tries = [...mesures].sort((a, b) => a - b);
    const rang = (q: number) => tries[Math.min(tries.length - 1, Math.floor(q * tries.length))]!;
    console.log(
      JSON.stringify({
        lignes: NOMBRE_LIGNES,
        materiaux: NOMBRE_MATERIAUX,
        frappes: mesures.length,
        octets_par_frappe: Math.round(octets / FRAPPES),
        travail_synchrone_ms: { mediane: +rang(0.5).toFixed(2), p95: +rang(0.95).toFixed(2), max: +tries.at(-1)!.toFixed(2) },
        js_ms: js.map((x) => +x.toFixed(1)),
        evenements_au_dessus_de_16ms: durees.length,
        durees_evenements_ms: durees,
      }),
    );
    await contexte.close();
  } finally {
    await navigateur.close();
    await hote.arreter();
  }
}

void mesurer();
