// The store chain runs in the host; the page only learns its outcome (at start
// and through the `boot` event) and keeps a failure for the banner.
import { invoke, subscribe } from "../bridge";
import { journaliserErreur } from "./erreurs";

export const CLE_ERREUR_DEMARRAGE = "merovak-boot-error";
export const MESSAGE_ECHEC_DEMARRAGE =
  "Un problème est survenu au démarrage (base de données). Vos données ne sont pas perdues ; rechargez la page ou restaurez une sauvegarde.";

// Same-document sessionStorage writes fire no `storage` event: the banner listens to this one.
const EVENEMENT_ERREUR = "merovak:boot-error";

export interface EtatDemarrage {
  etat: "en_cours" | "ok" | "echec";
  message?: string;
}

export function lireErreurDemarrage(): string | null {
  try {
    return sessionStorage.getItem(CLE_ERREUR_DEMARRAGE);
  } catch {
    return null;
  }
}

export function effacerErreurDemarrage(): void {
  try {
    sessionStorage.removeItem(CLE_ERREUR_DEMARRAGE);
  } catch {
    // store unavailable: nothing to clear
  }
  window.dispatchEvent(new Event(EVENEMENT_ERREUR));
}

function enregistrerErreurDemarrage(message: string): void {
  try {
    sessionStorage.setItem(CLE_ERREUR_DEMARRAGE, message);
  } catch {
    // private mode or quota: the banner simply does not show
  }
  window.dispatchEvent(new Event(EVENEMENT_ERREUR));
}

/** Calls `f` whenever the stored start-up failure may have changed. */
export function ecouterErreurDemarrage(f: () => void): () => void {
  const surStockage = (ev: StorageEvent) => {
    if (ev.key === null || ev.key === CLE_ERREUR_DEMARRAGE) f();
  };
  window.addEventListener(EVENEMENT_ERREUR, f);
  window.addEventListener("storage", surStockage);
  return () => {
    window.removeEventListener(EVENEMENT_ERREUR, f);
    window.removeEventListener("storage", surStockage);
  };
}

let echecSignale = false;

function recevoirEtat(etat: unknown): void {
  const e = etat as Partial<EtatDemarrage> | null;
  if (!e) return;
  if (e.etat !== "echec") {
    // A new run (reload, "Réessayer") is under way or has succeeded: the old failure no longer holds.
    echecSignale = false;
    if (lireErreurDemarrage() !== null) effacerErreurDemarrage();
    return;
  }
  if (echecSignale) return;
  echecSignale = true;
  const message = typeof e.message === "string" && e.message !== "" ? e.message : MESSAGE_ECHEC_DEMARRAGE;
  enregistrerErreurDemarrage(message);
  journaliserErreur(new Error(message), "boot");
}

/** Asks the host to run its start-up chain again if it failed; answers once the new run is over. */
export function relancerDemarrage(): Promise<void> {
  return invoke<EtatDemarrage>("boot/relancer").then(recevoirEtat, (err: unknown) => journaliserErreur(err, "boot"));
}

/** Follows the host's start-up chain without waiting for it; a page load runs a failed chain again. */
export function suivreDemarrage(): void {
  subscribe("boot", recevoirEtat);
  void relancerDemarrage();
}
