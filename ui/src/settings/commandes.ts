// The settings page's commands: the settings record, its pricing preview, local backups and the reset.
import { invoke, supprimerPref, telecharger, type Telechargement } from "../bridge";
import type { Parametres } from "../core/records";

export const lireParametres = () => invoke<Parametres>("repo/parametres/get");
export const enregistrerParametres = (parametres: Parametres) => invoke<null>("repo/parametres/save", { parametres });

/** K and the 100 € example, as the host computes and writes them. */
export interface ApercuParametres {
  coefficient_k: number;
  coefficient: string;
  prix_vente_ht: number;
  exemple: string;
}
export const apercuParametres = (parametres: Parametres) =>
  invoke<ApercuParametres>("pricing/apercuParametres", { parametres });

export interface SauvegardeInterne {
  id: number;
  cree_le: number;
  origine: "auto" | "pre-restore";
  triples: number;
}
export interface ResultatRestauration {
  triples: number;
  projets: number;
  clients: number;
  materiaux: number;
  ouvrages: number;
  warnings: string[];
}

export const dernierBackupInterne = () => invoke<SauvegardeInterne | null>("backup/dernierBackupInterne");
export const telechargerBackupLocal = (): Promise<Telechargement> => telecharger("backup/telechargerBackupLocal");
export const lireFichierTexte = (fichier: Blob) => fichier.text();
export const restaurerDepuisTurtle = (texte: string) =>
  invoke<ResultatRestauration>("backup/restaurerDepuisTurtle", { texte });
export const restaurerDernierBackupInterne = () =>
  invoke<ResultatRestauration>("backup/restaurerDernierBackupInterne");

/** The flags of the dashboard welcome and the quote guide, shown again after a reset. */
export const CLES_ACCUEIL = ["merovak-onboarding-dismissed", "merovak-guide-devis-v2-seen"] as const;

/** Wipes every record and rewrites the default settings, then forgets the "seen" flags. */
export async function reinitialiserToutesLesDonnees(): Promise<void> {
  await invoke("repo/parametres/resetAll");
  for (const cle of CLES_ACCUEIL) await supprimerPref(cle).catch(() => {});
}

