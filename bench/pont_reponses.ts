// Answers on the bridge as the page receives them: small commands on one kept-alive connection, and
// `recherche/rechercherOuvrages` over a 4,000-work-package catalogue (the first search builds the
// host's index; the next ones use it). Wall time per call, one kept-alive connection, against a
// real host. Not part of the test run:
//   bench/pont_reponses.sh (run by `scripts/bench pont`), or from ui/: MEROVAK_BIN=… FAKE_OLLAMA_BIN=… \
//     node --import tsx ../bench/pont_reponses.ts
import http from "node:http";
import { demarrerHote } from "../tests/e2e/harnais.ts";

const NOMBRE_OUVRAGES = 4000;
const APPELS = 50;
const RECHERCHES = 200;
const MOTS = ["béton", "enduit", "plâtre", "toiture", "chape", "isolant", "cloison", "carrelage", "peinture", "dalle"];

function quantiles(durees: number[]): { p50: number; p95: number; max: number } {
  const t = [...durees].sort((a, b) => a - b);
  const q = (p: number) => Number(t[Math.min(t.length - 1, Math.floor(p * t.length))].toFixed(2));
  return { p50: q(0.5), p95: q(0.95), max: q(1) };
}

async function mesurer(): Promise<void> {
  const hote = await demarrerHote("headless");
  const entetes = { Authorization: `Bearer ${hote.jeton}`, "X-Merovak": "1", "Content-Type": "application/json" };
  // node:http with a keep-alive agent (Node's fetch adds ~60 ms of its own per call here, whatever the host).
  const agent = new http.Agent({ keepAlive: true, maxSockets: 1 });
  const appeler = (commande: string, args: unknown) =>
    new Promise<number>((ok, echec) => {
      const debut = performance.now();
      const requete = http.request(`${hote.origine}/api/${commande}`, { method: "POST", headers: entetes, agent }, (r) => {
        let corps = "";
        r.setEncoding("utf8").on("data", (d: string) => (corps += d));
        r.on("end", () =>
          r.statusCode === 200 ? ok(performance.now() - debut) : echec(new Error(`${commande} : ${r.statusCode} ${corps}`)),
        );
      });
      requete.on("error", echec);
      requete.end(JSON.stringify(args));
    });
  try {
    const ouvrages = Array.from({ length: NOMBRE_OUVRAGES }, (_, i) => ({
      id: `ouv-${i}`, code: `C-${i}`, nom: `${MOTS[i % 10]} ${MOTS[(i * 7) % 10]} ${i}`, unite: "m2",
      description: `Ouvrage ${MOTS[(i * 3) % 10]} n° ${i}`, tags: [MOTS[(i * 5) % 10]],
      composants: [{ type: "main_oeuvre", nom: `Compagnon ${MOTS[i % 10]}`, unite: "h", quantite: 0.5 }],
    }));
    await appeler("repo/ouvrages/bulkUpsert", { ouvrages });

    const petites: number[] = [];
    for (let i = 0; i < APPELS; i++) petites.push(await appeler("pricing/formaterMontant", { montant: 1234.5 + i }));

    const premiere = await appeler("recherche/rechercherOuvrages", { texte: "béton" });
    const recherches: number[] = [];
    for (let i = 0; i < RECHERCHES; i++) {
      const texte = i % 4 === 3 ? `${MOTS[i % 10]} ${MOTS[(i + 3) % 10]}` : MOTS[i % 10].slice(0, 3 + (i % 4));
      recherches.push(await appeler("recherche/rechercherOuvrages", { texte }));
    }
    console.log(
      JSON.stringify(
        {
          petitesReponsesMs: quantiles(petites),
          rechercherOuvrages: { ouvrages: NOMBRE_OUVRAGES, premiereMs: Number(premiere.toFixed(2)), suivantesMs: quantiles(recherches) },
        },
        null,
        2,
      ),
    );
  } finally {
    await hote.arreter();
  }
}

void mesurer();
