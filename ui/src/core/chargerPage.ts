// Pages and panels load their code on first use. A chunk request can fail once for a passing reason
// (a connection closed under it): it is asked again once before the error screen shows.
import { lazy, type ComponentType } from "react";

const ATTENTE_REPRISE_MS = 300;

/** `charger()`, and once more after a short wait if it fails; the second failure is the caller's. */
export async function chargerAvecReprise<T>(charger: () => Promise<T>, attenteMs = ATTENTE_REPRISE_MS): Promise<T> {
  try {
    return await charger();
  } catch {
    await new Promise((ok) => setTimeout(ok, attenteMs));
    return charger();
  }
}

/** `React.lazy` with one retry of the chunk. */
// eslint-disable-next-line @typescript-eslint/no-explicit-any
export function lazyAvecReprise<T extends ComponentType<any>>(charger: () => Promise<{ default: T }>) {
  return lazy(() => chargerAvecReprise(charger));
}

/** A chunk that could not be fetched: only reloading the page fetches it again (React keeps the failure). */
export function estEchecChargement(erreur: unknown): boolean {
  const message = erreur instanceof Error ? erreur.message : String(erreur);
  return /dynamically imported module|Importing a module script failed|Failed to load module script/i.test(message);
}
