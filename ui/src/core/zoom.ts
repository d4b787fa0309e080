// Desktop zoom: the web view's zoom factor, persisted in the prefs store and
// changed with Ctrl/Cmd + "=", "-", "0". Host mode only.
import { chargerPrefs, ecrirePref, estHote, invoke, lirePref } from "../bridge";

export const CLE_ZOOM = "merovak.desktop-zoom.v2";
export const ZOOM_MIN = 0.7;
export const ZOOM_MAX = 1.2;
export const PAS_ZOOM = 0.05;

export type ActionZoom = "agrandir" | "reduire" | "reinitialiser";

/** Stored text → factor: missing, unreadable or non-finite gives the minimum. */
export function lireFacteurZoom(valeur: string | null | undefined): number {
  if (valeur == null || valeur.trim() === "") return ZOOM_MIN;
  const n = Number(valeur);
  return Number.isFinite(n) ? borner(n) : ZOOM_MIN;
}

function borner(f: number): number {
  return Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, f));
}

/** Which zoom action a key press asks for, if any (Ctrl or Cmd required). */
export function actionZoom(ev: Pick<KeyboardEvent, "key" | "code" | "ctrlKey" | "metaKey">): ActionZoom | null {
  if (!ev.ctrlKey && !ev.metaKey) return null;
  if (ev.key === "=" || ev.key === "+" || ev.code === "NumpadAdd") return "agrandir";
  if (ev.key === "-" || ev.key === "_" || ev.code === "NumpadSubtract") return "reduire";
  if (ev.key === "0" || ev.code === "Numpad0") return "reinitialiser";
  return null;
}

/** Next factor from the stored text: step, clamp, then round to two decimals. */
export function facteurSuivant(stocke: string | null, action: ActionZoom): number {
  if (action === "reinitialiser") return ZOOM_MIN;
  const pas = action === "agrandir" ? PAS_ZOOM : -PAS_ZOOM;
  return Math.round(borner(lireFacteurZoom(stocke) + pas) * 100) / 100;
}

function appliquer(facteur: number): Promise<unknown> {
  return invoke("native/set_webview_zoom", { facteur });
}

/** Applies the stored zoom and binds the keyboard; does nothing outside the host. */
export async function appliquerZoomBureau(): Promise<void> {
  if (!estHote()) return;
  await chargerPrefs();
  // Keys are bound before the first answer: one pressed while it travels is not lost.
  let disponible = true;
  window.addEventListener("keydown", (ev) => {
    const action = actionZoom(ev);
    if (!action || !disponible) return;
    ev.preventDefault();
    void changerZoom(action);
  });
  try {
    await appliquer(lireFacteurZoom(lirePref(CLE_ZOOM)));
  } catch (err) {
    disponible = false;
    console.warn("Zoom desktop indisponible :", err);
  }
}

async function changerZoom(action: ActionZoom): Promise<void> {
  const facteur = facteurSuivant(lirePref(CLE_ZOOM), action);
  try {
    await ecrirePref(CLE_ZOOM, String(facteur));
    await appliquer(facteur);
  } catch (err) {
    console.warn("Zoom desktop indisponible :", err);
  }
}
