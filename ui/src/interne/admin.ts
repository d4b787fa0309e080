// Calls to the web deployment's administration endpoints, on the page's origin. The native host has
// no such server: in its modes every call fails at once with a French explanation.
import { estHote, posterAuServeurWeb } from "../bridge";
import { ecrireJetonInterne, lireJetonInterne, supprimerJetonInterne } from "./jeton";

export const CHEMINS_ADMIN = {
  auth: "/app/api/admin/auth.php",
  mistral: "/app/api/admin/mistral.php",
  corpus: "/app/api/admin/corpus.php",
} as const;
export type PointAdmin = keyof typeof CHEMINS_ADMIN;

export const MESSAGE_SANS_SERVEUR =
  "Connexion impossible : l’espace interne s’adresse au serveur du déploiement web (/app/api/admin/), " +
  "que l’application de bureau n’a pas. Connectez-vous depuis le site web de Merovak.";

/** A 401 answer to an authenticated call: the token is already removed. */
export class SessionExpiree extends Error {
  constructor(message: string) {
    super(message);
    this.name = "SessionExpiree";
  }
}

type Corps = Record<string, unknown>;

function lireCorps(texte: string): Corps {
  try {
    const valeur: unknown = JSON.parse(texte);
    return valeur && typeof valeur === "object" && !Array.isArray(valeur) ? (valeur as Corps) : {};
  } catch {
    return {};
  }
}

function messageErreur(corps: Corps): string | null {
  const e = corps.error;
  if (typeof e === "string" && e) return e;
  // A server of ours answering in the bridge's own error shape.
  if (e && typeof e === "object" && typeof (e as { message?: unknown }).message === "string") return (e as { message: string }).message;
  return null;
}

export async function appelAdmin<T = Corps>(point: PointAdmin, corps: Corps, authentifie: boolean): Promise<T> {
  if (estHote()) throw new Error(MESSAGE_SANS_SERVEUR);
  const jeton = authentifie ? lireJetonInterne() : null;
  const reponse = await posterAuServeurWeb(CHEMINS_ADMIN[point], corps, jeton ? { "X-Admin-Token": jeton } : {});
  const lu = lireCorps(reponse.texte);
  if (reponse.statut === 401 && authentifie) {
    supprimerJetonInterne();
    throw new SessionExpiree(messageErreur(lu) ?? "Session expirée.");
  }
  if (reponse.statut < 200 || reponse.statut >= 300) throw new Error(messageErreur(lu) ?? `Erreur (${reponse.statut})`);
  return lu as T;
}

export async function connecterAdmin(identifiant: string, motDePasse: string): Promise<void> {
  const r = await appelAdmin("auth", { action: "login", user: identifiant, password: motDePasse }, false);
  if (typeof r.token !== "string" || !r.token) throw new Error("Réponse de connexion invalide.");
  ecrireJetonInterne(r.token);
}

export async function deconnecterAdmin(): Promise<void> {
  try {
    await appelAdmin("auth", { action: "logout" }, true);
  } catch {
    // signing out locally is enough
  }
  supprimerJetonInterne();
}

export async function sessionAdminValide(): Promise<boolean> {
  if (!lireJetonInterne()) return false;
  try {
    const r = await appelAdmin("auth", { action: "check" }, true);
    return r.valid === true;
  } catch {
    return false;
  }
}

export function appelMistral<T = Corps>(action: string, parametres: Corps = {}): Promise<T> {
  return appelAdmin<T>("mistral", { action, ...parametres }, true);
}

export function appelCorpus<T = Corps>(action: string, parametres: Corps = {}): Promise<T> {
  return appelAdmin<T>("corpus", { action, ...parametres }, true);
}
