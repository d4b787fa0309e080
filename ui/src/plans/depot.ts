// The plan editor's commands: every measurement, scale and line link is computed and stored by the
// host; the page only draws and sends what the user traced.
import { invoke, lireFichier, telecharger } from "../bridge";

export type TypeMesure = "length" | "area" | "count" | "height" | "volume";
export type UniteCalibration = "mm" | "cm" | "m";
export type Point = [number, number];

export interface MesurePlan {
  id: string;
  kind: TypeMesure;
  quantity: number;
  unit: "m" | "ml" | "m2" | "m3" | "u";
  label?: string;
  geometry_json?: string;
  height?: number;
  feeds_ligne_id?: string;
}

export interface PagePlan {
  index: number;
  scale_pixels?: number;
  scale_real?: number;
  scale_unit: UniteCalibration;
  calibrated: boolean;
  measurements: MesurePlan[];
  /** "1 px = … m", written by the host on calibrated pages. */
  scale_text?: string;
}

export interface Plan {
  id: string;
  projet_id: string;
  file_name: string;
  page_count: number;
  blob_key: string;
  pages: PagePlan[];
  cree_le: number;
  modifie_le: number;
}

export interface Cote {
  texte: string;
  valeur: number;
  unite: string;
}

/** The largest PDF the host accepts (25 MiB); a bigger file is refused by size alone, unread. */
export const TAILLE_PDF_MAX = 26214400;

export const ouvrirPourDevis = (projetId: string) => invoke<Plan>("plans/ouvrirPourDevis", { projetId });
export const lirePlan = (id: string) => invoke<Plan | null>("plans/lire", { id });

export async function attacherPdf(id: string, fichier: File): Promise<Plan> {
  if (fichier.size > TAILLE_PDF_MAX) {
    return invoke<Plan>("plans/attacherPdf", { id, nomFichier: fichier.name, taille: fichier.size });
  }
  return invoke<Plan>("plans/attacherPdf", { id, nomFichier: fichier.name, fichier: await enBase64(fichier) });
}

export const rendrePage = (id: string, page: number, echelle: number) =>
  lireFichier("plans/rendrePage", { id, page, echelle });
export const rendreVignette = (id: string, page: number, largeur: number) =>
  lireFichier("plans/rendrePage", { id, page, largeur });

export const calibrer = (id: string, page: number, scale_pixels: number, scale_real: number, scale_unit: UniteCalibration) =>
  invoke<Plan>("plans/calibrer", { id, page, scale_pixels, scale_real, scale_unit });

export const ajouterMesure = (id: string, page: number, kind: TypeMesure, points: Point[]) =>
  invoke<Plan>("plans/ajouterMesure", { id, page, kind, points });

/** Fields to change; `null` clears one. */
export interface ChangementMesure {
  label?: string | null;
  height?: number | null;
  feeds_ligne_id?: string | null;
  /** The fed line's typed quantity handed back to the plan. */
  piloter?: boolean;
}
export const modifierMesure = (id: string, page: number, mesureId: string, changement: ChangementMesure) =>
  invoke<Plan>("plans/modifierMesure", { id, page, mesureId, ...changement });

export const supprimerMesure = (id: string, page: number, mesureId: string) =>
  invoke<Plan>("plans/supprimerMesure", { id, page, mesureId });

export const lireCotes = (id: string, page: number) => invoke<Cote[]>("plans/lireCotes", { id, page });

export const exporterPageAnnotee = (id: string, page: number) => telecharger("plans/exporterPageAnnotee", { id, page });

function enBase64(fichier: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const lecteur = new FileReader();
    lecteur.onload = () => {
      const url = String(lecteur.result);
      resolve(url.slice(url.indexOf(",") + 1));
    };
    lecteur.onerror = () => reject(lecteur.error ?? new Error("Lecture du fichier impossible."));
    lecteur.readAsDataURL(fichier);
  });
}
