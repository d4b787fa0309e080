// Starts a real host on a free port with a fresh data directory, and Debian's
// Chromium through playwright-core (installed under ui/node_modules).
import { spawn, type ChildProcess } from "node:child_process";
import { after, before } from "node:test";
import { randomBytes } from "node:crypto";
import { mkdirSync, mkdtempSync, rmSync, symlinkSync } from "node:fs";
import { createRequire } from "node:module";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";
import type { Browser, BrowserContext, Page } from "playwright-core";

export const RACINE_DEPOT = resolve(dirname(fileURLToPath(import.meta.url)), "..", "..");

const { chromium } = createRequire(join(RACINE_DEPOT, "ui", "package.json"))(
  "playwright-core",
) as typeof import("playwright-core");

export type ModeHote = "headless" | "web";

/**
 * The stand-in AI runtime the host finds as its bundled runtime and starts
 * itself (`fake_ollama serve`). By default it holds "qwen2.5:7b", so the
 * first-run gate passes to ready without a choice.
 */
export interface RuntimeFactice {
  modeles?: string[];
  /** The model pull ends with this runtime error line. */
  erreurPull?: string;
  /** The pull stops at 100 % until POST {runtime}/fake/continuer. */
  retenirPull?: boolean;
  /** The content of every chat answer (a site analysis as JSON text). */
  contenuChat?: string;
}

export interface Hote {
  /** `http://127.0.0.1:PORT` */
  origine: string;
  /** Where the stand-in runtime listens once the host started it. */
  runtime: string;
  /** Where the host saves the files a page downloads (its Downloads folder). */
  telechargements: string;
  /** The sign-in URL printed by the host. */
  urlSession: string;
  jeton: string;
  /** What the host wrote on its error output so far, and whether it still runs. */
  journal(): string;
  arreter(): Promise<void>;
}

const DELAI_DEMARRAGE_MS = 30_000;

function cheminExecutable(): string {
  return resolve(RACINE_DEPOT, process.env.MEROVAK_BIN ?? join("build", "host", "merovak"));
}

function cheminRuntimeFactice(): string {
  return resolve(RACINE_DEPOT, process.env.FAKE_OLLAMA_BIN ?? join("build", "tests", "fake_ollama"));
}

function portLibre(): Promise<number> {
  return new Promise((ok, echec) => {
    const serveur = createServer();
    serveur.once("error", echec);
    serveur.listen(0, "127.0.0.1", () => {
      const adresse = serveur.address();
      serveur.close(() => (typeof adresse === "object" && adresse ? ok(adresse.port) : echec(new Error("port"))));
    });
  });
}

/** The environment that points the host at a stand-in runtime under `dossier`. */
async function environnementRuntime(dossier: string, runtime: RuntimeFactice): Promise<Record<string, string>> {
  const ressources = join(dossier, "ressources");
  mkdirSync(join(ressources, "ollama", "bin"), { recursive: true });
  symlinkSync(cheminRuntimeFactice(), join(ressources, "ollama", "bin", "ollama"));
  return {
    MEROVAK_OLLAMA_HOST: `127.0.0.1:${await portLibre()}`,
    MEROVAK_RESOURCE_DIR: ressources,
    FAKE_OLLAMA_MODELS: (runtime.modeles ?? ["qwen2.5:7b"]).join(","),
    FAKE_OLLAMA_PULL_ERROR: runtime.erreurPull ?? "",
    FAKE_OLLAMA_HOLD_PULL: runtime.retenirPull ? "1" : "",
    FAKE_OLLAMA_CHAT: runtime.contenuChat ?? "",
  };
}

/**
 * `merovak --headless` (host mode) or `merovak serve` (web mode). `preparer`
 * may seed the data directory before the host opens it; `runtime` describes
 * the stand-in AI runtime.
 */
export async function demarrerHote(
  mode: ModeHote,
  preparer?: (dossierDonnees: string) => void,
  runtime: RuntimeFactice = {},
): Promise<Hote> {
  const dossier = mkdtempSync(join(tmpdir(), "merovak-e2e-"));
  const ia = await environnementRuntime(dossier, runtime);
  const donnees = join(dossier, "donnees");
  mkdirSync(donnees);
  preparer?.(donnees);
  const jeton = randomBytes(32).toString("hex");
  const args = [
    mode === "web" ? "serve" : "--headless",
    "--port", "0",
    "--data-dir", donnees,
    "--token", jeton,
  ];
  const processus = spawn(cheminExecutable(), args, {
    stdio: ["ignore", "pipe", "pipe"],
    // Its own home, so files it hands out land in the test's Downloads folder, not the user's.
    env: {
      ...process.env,
      // The test build carries AddressSanitizer + UBSan: fonts and Pango keep process-wide caches that
      // leak detection would report when the host exits; undefined behaviour stops the host.
      ASAN_OPTIONS: process.env.ASAN_OPTIONS ?? "detect_leaks=0",
      UBSAN_OPTIONS: process.env.UBSAN_OPTIONS ?? "halt_on_error=1:print_stacktrace=1",
      ...ia,
      HOME: join(dossier, "maison"),
      XDG_CONFIG_HOME: join(dossier, "maison", ".config"),
      XDG_CACHE_HOME: join(dossier, "cache"),
      XDG_DATA_HOME: join(dossier, "data"),
    },
  });
  let erreurs = "";
  processus.stderr?.setEncoding("utf8").on("data", (d: string) => {
    erreurs += d;
  });

  const fin = new Promise<void>((ok) => processus.once("exit", () => ok()));
  let urlSession: string;
  try {
    urlSession = await premiereLigne(processus, () => erreurs);
  } catch (e) {
    processus.kill("SIGKILL");
    rmSync(dossier, { recursive: true, force: true });
    throw e;
  }
  processus.stdout?.resume(); // keep draining so the host never blocks on a full pipe

  return {
    origine: new URL(urlSession).origin,
    runtime: `http://${ia.MEROVAK_OLLAMA_HOST}`,
    telechargements: join(dossier, "maison", "Downloads"),
    urlSession,
    jeton,
    journal: () => {
      const etat =
        processus.exitCode === null && processus.signalCode === null
          ? "en marche"
          : `arrêté (code ${processus.exitCode}, signal ${processus.signalCode})`;
      return `[hôte ${etat}]\n${erreurs}`;
    },
    async arreter() {
      if (processus.exitCode === null && processus.signalCode === null) {
        processus.kill("SIGTERM");
        const tue = setTimeout(() => processus.kill("SIGKILL"), 10_000);
        await fin;
        clearTimeout(tue);
      }
      rmSync(dossier, { recursive: true, force: true });
    },
  };
}

function premiereLigne(processus: ChildProcess, journal: () => string): Promise<string> {
  return new Promise((ok, echec) => {
    const lignes = createInterface({ input: processus.stdout! });
    const conclure = () => {
      clearTimeout(minuteur);
      processus.off("error", surErreur);
      processus.off("exit", surSortie);
      lignes.close();
    };
    const abandon = (raison: string) => {
      conclure();
      echec(new Error(`${raison} (${cheminExecutable()})\n${journal()}`));
    };
    const surErreur = (e: Error) => abandon(`lancement impossible : ${e.message}`);
    const surSortie = (code: number | null, signal: string | null) =>
      abandon(`l’hôte s’est arrêté (code ${code}, signal ${signal})`);
    const minuteur = setTimeout(() => abandon("l’hôte n’a pas donné son URL à temps"), DELAI_DEMARRAGE_MS);
    processus.on("error", surErreur);
    processus.on("exit", surSortie);
    lignes.once("line", (ligne) => {
      conclure();
      const url = ligne.trim();
      if (/^http:\/\/127\.0\.0\.1:\d+\/auth\?token=/.test(url)) ok(url);
      else echec(new Error(`première ligne inattendue : ${ligne}\n${journal()}`));
    });
  });
}

/**
 * One host and one browser for the tests of a file: started before them, stopped after them
 * (node:test hooks). The fields are set once the hook has run.
 */
export function hoteDuFichier(mode: ModeHote = "headless"): { hote: Hote; navigateur: Browser } {
  const fichier = {} as { hote: Hote; navigateur: Browser };
  before(async () => {
    fichier.hote = await demarrerHote(mode);
    fichier.navigateur = await lancerNavigateur();
  });
  after(async () => {
    await fichier.navigateur?.close();
    await fichier.hote?.arreter();
  });
  return fichier;
}

/** A host command sent the way a script would (bearer token), outside any page; throws its error text. */
export async function commandeHote<T = unknown>(hote: Hote, nom: string, args: Record<string, unknown> = {}): Promise<T> {
  const reponse = await fetch(`${hote.origine}/api/${nom}`, {
    method: "POST",
    headers: { Authorization: `Bearer ${hote.jeton}`, "X-Merovak": "1", "Content-Type": "application/json" },
    body: JSON.stringify(args),
  });
  const corps = (await reponse.json()) as { result?: T; error?: { message: string } };
  if (!reponse.ok) throw new Error(`${nom} : ${corps.error?.message}`);
  return corps.result as T;
}

export function lancerNavigateur(): Promise<Browser> {
  return chromium.launch({
    executablePath: process.env.MEROVAK_CHROMIUM ?? "/usr/bin/chromium",
    headless: true,
    args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking"],
  });
}

export interface Session {
  contexte: BrowserContext;
  page: Page;
  /** Console errors and uncaught exceptions of the page (CSP refusals show up here too). */
  erreursConsole: string[];
}

/** A fresh browser profile signed in to `hote`, showing `fragment` (e.g. "/devis"). */
export async function ouvrirSession(
  navigateur: Browser,
  hote: Hote,
  fragment = "/",
  viewport = { width: 1280, height: 800 },
): Promise<Session> {
  const contexte = await navigateur.newContext({ viewport, locale: "fr-FR" });
  const page = await contexte.newPage();
  const erreursConsole: string[] = [];
  page.on("console", (m) => {
    if (m.type() === "error") erreursConsole.push(m.text());
  });
  page.on("pageerror", (e) => erreursConsole.push(String(e)));
  try {
    await page.goto(hote.urlSession);
    await page.goto(`${hote.origine}/#${fragment}`);
  } catch (e) {
    await contexte.close();
    throw new Error(`${(e as Error).message}\n${hote.journal()}`);
  }
  return { contexte, page, erreursConsole };
}

/** The page's current route, read from the URL fragment. */
export async function attendreRoute(page: Page, chemin: string): Promise<void> {
  await page.waitForFunction((c) => window.location.hash === `#${c}`, chemin);
}

export const TEXTE_A_VENIR = (nom: string) => `${nom} — cette page arrive bientôt.`;

/** The dashboard's subtitle: the start page is on screen. */
export const SOUS_TITRE_TABLEAU_DE_BORD = "Chiffrage et base de prix locale";

/** The quote list's subtitle: the list page is on screen. */
export const SOUS_TITRE_LISTE_DEVIS = "Tous vos chiffrages en cours et finalisés";
