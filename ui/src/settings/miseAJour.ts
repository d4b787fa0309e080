// The page's side of application updates: the host checks, downloads, verifies and installs; the page
// asks, shows the progress and asks for the restart. Nothing of this exists outside the host.
import { ecrirePref, estHote, invoke, lirePref, subscribe } from "../bridge";

export interface MiseAJourDisponible {
  version: string;
  notes: string | null;
  date: string | null;
}

export interface ProgressionMiseAJour {
  downloaded: number;
  total: number | null;
}

export const CLE_IGNOREE = "merovak.updater-dismissed";

/** The update the host found last (it keeps the package address and signature itself). */
let trouvee: MiseAJourDisponible | null = null;

export const miseAJourPossible = (): boolean => estHote();

/** The automatic check runs only where the host can verify updates, so it never fails for nothing. */
export async function verificationAutomatique(): Promise<boolean> {
  if (!miseAJourPossible()) return false;
  const info = await invoke<{ misesAJour?: boolean }>("app/info");
  return info?.misesAJour === true;
}

export async function verifierMiseAJour(): Promise<MiseAJourDisponible | null> {
  if (!miseAJourPossible()) return null;
  const offre = await invoke<MiseAJourDisponible | null>("miseajour/verifier");
  trouvee = offre ?? null;
  return trouvee;
}

/** The percent shown for a download, or null when the length is unknown. */
export function pourcentage(p: ProgressionMiseAJour | null): number | null {
  if (!p || p.total === null || p.total <= 0) return null;
  return Math.min(100, Math.round((p.downloaded * 100) / p.total));
}

/** Downloads, verifies and installs the update found, then restarts the application. */
export async function installerMiseAJour(surProgression: (p: ProgressionMiseAJour) => void): Promise<void> {
  if (!trouvee) await verifierMiseAJour();
  if (!trouvee) throw new Error("Aucune mise à jour disponible.");
  let courante: ProgressionMiseAJour = { downloaded: 0, total: null };
  surProgression(courante);
  const desabonner = subscribe("progress", (evenement) => {
    const e = evenement as { tache?: unknown; downloaded?: unknown; total?: unknown };
    if (e?.tache !== "miseajour") return;
    courante = {
      downloaded: typeof e.downloaded === "number" ? e.downloaded : courante.downloaded,
      total: typeof e.total === "number" ? e.total : null,
    };
    surProgression(courante);
  });
  try {
    await invoke("miseajour/installer");
  } finally {
    desabonner();
  }
  await invoke("processus/redemarrer");
  rechargerQuandRevenu();
}

/**
 * A page in a browser outlives the restart: the host comes back on the same address and session,
 * and the page reloads once it answers (the desktop window is opened anew by the new process).
 */
function rechargerQuandRevenu(essais = 60): void {
  setTimeout(() => {
    invoke("app/info").then(
      () => window.location.reload(),
      () => essais > 1 && rechargerQuandRevenu(essais - 1),
    );
  }, 1000);
}

export function estIgnoree(version: string): boolean {
  try {
    return lirePref(CLE_IGNOREE) === version;
  } catch {
    return false;
  }
}

export function ignorer(version: string): void {
  ecrirePref(CLE_IGNOREE, version).catch(() => {});
}
