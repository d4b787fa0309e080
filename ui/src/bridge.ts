// The one door to the host: commands, the event stream, the bus, files and
// the preferences store. Pages and components never call fetch themselves.

export interface ModeHote {
  mode: "desktop" | "headless";
  version: string;
}

declare global {
  interface Window {
    __MEROVAK_HOST__?: ModeHote;
  }
}

/** True when the page runs inside the native host (window or headless). */
export function estHote(): boolean {
  return typeof window !== "undefined" && window.__MEROVAK_HOST__ != null;
}

/** A failed command: `name` and `message` are the host's, in French. */
export class ErreurHote extends Error {
  readonly statut: number;
  readonly issues?: unknown[];

  constructor(nom: string, message: string, statut: number, issues?: unknown[]) {
    super(message);
    this.name = nom;
    this.statut = statut;
    if (issues !== undefined) this.issues = issues;
  }
}

/** Identifies this page to the host, so the bus never echoes our own messages. */
export const idClient: string = creerIdClient();

function creerIdClient(): string {
  const c = globalThis.crypto;
  if (c && typeof c.randomUUID === "function") return c.randomUUID();
  const octets = new Uint8Array(16);
  c.getRandomValues(octets);
  return Array.from(octets, (o) => o.toString(16).padStart(2, "0")).join("");
}

const ENTETES_COMMANDE = { "Content-Type": "application/json", "X-Merovak": "1" };

async function envoyer(chemin: string, init: RequestInit): Promise<Response> {
  let reponse: Response;
  try {
    reponse = await fetch(chemin, { credentials: "same-origin", ...init });
  } catch (cause) {
    const erreur = new ErreurHote("Erreur", "L’application locale ne répond pas.", 0);
    (erreur as Error & { cause?: unknown }).cause = cause;
    throw erreur;
  }
  if (!reponse.ok) throw await erreurDepuis(reponse);
  return reponse;
}

async function erreurDepuis(reponse: Response): Promise<ErreurHote> {
  let corps: unknown = null;
  try {
    corps = await reponse.json();
  } catch {
    // not JSON: the generic message below says enough
  }
  const e = (corps as { error?: { name?: unknown; message?: unknown; issues?: unknown } } | null)?.error;
  if (e && typeof e.message === "string") {
    return new ErreurHote(
      typeof e.name === "string" ? e.name : "Erreur",
      e.message,
      reponse.status,
      Array.isArray(e.issues) ? e.issues : undefined,
    );
  }
  return new ErreurHote("Erreur", `Réponse inattendue de l’application (HTTP ${reponse.status}).`, reponse.status);
}

/** Runs `module/op` on the host and returns its `result`. */
export async function invoke<T = unknown>(commande: string, args: Record<string, unknown> = {}): Promise<T> {
  const reponse = await envoyer(`/api/${commande}`, {
    method: "POST",
    headers: ENTETES_COMMANDE,
    body: JSON.stringify(args),
  });
  const corps = (await reponse.json()) as { result: T };
  return corps.result;
}

// ---------------------------------------------------------------- events

export type NomEvenement = "tables" | "bus" | "progress" | "boot" | "session";
type Abonne = (donnees: unknown) => void;

const abonnes = new Map<string, Set<Abonne>>();
let source: EventSource | null = null;

function flux(): EventSource | null {
  if (source || typeof EventSource === "undefined") return source;
  source = new EventSource(`/api/events?client=${encodeURIComponent(idClient)}`);
  for (const nom of abonnes.keys()) brancher(nom);
  return source;
}

function brancher(nom: string): void {
  source?.addEventListener(nom, (ev) => {
    let donnees: unknown;
    try {
      donnees = JSON.parse((ev as MessageEvent<string>).data);
    } catch {
      return;
    }
    for (const f of [...(abonnes.get(nom) ?? [])]) f(donnees);
  });
}

/** Listens to one event of the shared stream; returns the unsubscribe function. */
export function subscribe(evenement: NomEvenement, handler: Abonne): () => void {
  let ensemble = abonnes.get(evenement);
  if (!ensemble) {
    ensemble = new Set();
    abonnes.set(evenement, ensemble);
    if (source) brancher(evenement);
  }
  ensemble.add(handler);
  flux();
  return () => {
    abonnes.get(evenement)?.delete(handler);
  };
}

/** Sends a message to every other page on a named channel. */
export async function publierBus(canal: string, message: unknown): Promise<void> {
  // keepalive: a message posted while the page goes away (a released lock) still arrives.
  await envoyer("/api/bus/publier", {
    method: "POST",
    headers: ENTETES_COMMANDE,
    body: JSON.stringify({ canal, message, client: idClient }),
    keepalive: true,
  });
}

/**
 * POSTs JSON to an endpoint of the web server that serves the interface (outside the host's
 * command set, e.g. the corpus contribution). Answers whether the server accepted it.
 */
export async function envoyerAuServeurWeb(chemin: string, corps: unknown): Promise<boolean> {
  const reponse = await fetch(new URL(chemin, window.location.origin), {
    method: "POST",
    credentials: "same-origin",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(corps),
  });
  return reponse.ok;
}

/** The answer of a web server endpoint: its status and its body as text. */
export interface ReponseServeurWeb {
  statut: number;
  texte: string;
}

/**
 * POSTs JSON to a path of the web server that serves the interface, with extra headers (the internal
 * hub's administration endpoints). Any status is an answer; only an unreachable server fails.
 */
export async function posterAuServeurWeb(
  chemin: string,
  corps: unknown,
  entetes: Record<string, string> = {},
): Promise<ReponseServeurWeb> {
  let reponse: Response;
  try {
    reponse = await fetch(new URL(chemin, window.location.origin), {
      method: "POST",
      credentials: "same-origin",
      headers: { "Content-Type": "application/json", ...entetes },
      body: JSON.stringify(corps),
    });
  } catch {
    throw new Error("Le serveur ne répond pas.");
  }
  return { statut: reponse.status, texte: await reponse.text() };
}

// ----------------------------------------------------------------- files

/** Where a downloaded file went: the saved path in the desktop window, null when the browser saved it. */
export interface Telechargement {
  nom: string;
  chemin: string | null;
}

/**
 * Runs a document command and saves the answered file under the host's file name. The desktop
 * window's web view has no save dialog: there the host runs the command and writes the file into the
 * user's Downloads folder itself (numbered when the name is taken). Elsewhere it is a browser download.
 */
export async function telecharger(commande: string, args: Record<string, unknown> = {}): Promise<Telechargement> {
  if (estHote() && window.__MEROVAK_HOST__?.mode === "desktop") {
    return invoke<Telechargement>("native/enregistrer_telechargement", { commande, arguments: args });
  }
  const reponse = await envoyer(`/api/${commande}`, {
    method: "POST",
    headers: ENTETES_COMMANDE,
    body: JSON.stringify(args),
  });
  const nom = nomFichier(reponse.headers.get("Content-Disposition")) ?? "document";
  const url = URL.createObjectURL(await reponse.blob());
  try {
    const lien = document.createElement("a");
    lien.href = url;
    lien.download = nom;
    document.body.append(lien);
    lien.click();
    lien.remove();
  } finally {
    setTimeout(() => URL.revokeObjectURL(url), 0);
  }
  return { nom, chemin: null };
}

/** Runs a command that answers a file (an image, a PDF) and hands back its bytes. */
export async function lireFichier(commande: string, args: Record<string, unknown> = {}): Promise<Blob> {
  const reponse = await envoyer(`/api/${commande}`, {
    method: "POST",
    headers: ENTETES_COMMANDE,
    body: JSON.stringify(args),
  });
  return reponse.blob();
}

/** The message shown after a download, when the application itself saved the file. */
export function messageTelechargement(t: Telechargement): string | null {
  return t.chemin ? `Fichier enregistré dans ${t.chemin}` : null;
}

/** File name from a Content-Disposition header, preferring the UTF-8 form. */
export function nomFichier(entete: string | null): string | null {
  if (!entete) return null;
  const etendu = /filename\*\s*=\s*UTF-8''([^;]+)/i.exec(entete);
  if (etendu?.[1]) {
    try {
      return decodeURIComponent(etendu[1].trim());
    } catch {
      // malformed escape: fall back to the plain name
    }
  }
  const simple = /filename\s*=\s*"([^"]*)"|filename\s*=\s*([^;]+)/i.exec(entete);
  return simple ? (simple[1] ?? simple[2] ?? "").trim() || null : null;
}

/**
 * Sends a user-chosen file to a command: multipart with the bytes under
 * `fichier` and the other arguments as JSON text under `arguments`.
 */
export async function envoyerFichier<T = unknown>(
  commande: string,
  fichier: Blob,
  args: Record<string, unknown> = {},
): Promise<T> {
  const formulaire = new FormData();
  formulaire.append("fichier", fichier, fichier instanceof File ? fichier.name : "fichier");
  formulaire.append("arguments", JSON.stringify(args));
  const reponse = await envoyer(`/api/${commande}`, {
    method: "POST",
    headers: { "X-Merovak": "1" },
    body: formulaire,
  });
  return ((await reponse.json()) as { result: T }).result;
}

// ----------------------------------------------------------------- prefs

let prefs = new Map<string, string>();
let chargementPrefs: Promise<void> | null = null;
// Bumped by local writes: a read that started before one may carry the old value.
let generationPrefs = 0;

async function lireToutesPrefs(): Promise<void> {
  const generation = generationPrefs;
  const reponse = await envoyer("/api/prefs", { method: "GET" });
  const corps = (await reponse.json()) as { result?: Record<string, unknown> };
  const suivantes = new Map<string, string>();
  for (const [cle, valeur] of Object.entries(corps.result ?? {})) {
    if (typeof valeur === "string") suivantes.set(cle, valeur);
  }
  if (generation === generationPrefs) prefs = suivantes;
}

/**
 * Loads the key-value settings once; later calls share the first load. A
 * failed load leaves the store empty (readers fall back to their defaults).
 */
export function chargerPrefs(): Promise<void> {
  if (!chargementPrefs) {
    chargementPrefs = lireToutesPrefs().catch((erreur: unknown) => {
      console.error("[merovak] Préférences illisibles :", erreur);
    });
    subscribe("tables", (tables) => {
      if (Array.isArray(tables) && tables.includes("kv_settings")) {
        lireToutesPrefs().catch((erreur: unknown) => console.error("[merovak] Préférences illisibles :", erreur));
      }
    });
  }
  return chargementPrefs;
}

/** Synchronous read of the in-memory copy; null when the key is absent. */
export function lirePref(cle: string): string | null {
  return prefs.get(cle) ?? null;
}

export async function ecrirePref(cle: string, valeur: string): Promise<void> {
  prefs.set(cle, valeur);
  generationPrefs++;
  await invoke("prefs/set", { cle, valeur });
}

export async function supprimerPref(cle: string): Promise<void> {
  prefs.delete(cle);
  generationPrefs++;
  await invoke("prefs/remove", { cle });
}
