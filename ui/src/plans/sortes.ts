// How each measurement kind is drawn and named, and how many points its trace needs.
import type { TypeMesure } from "./depot";

export interface Sorte {
  kind: TypeMesure;
  libelle: string;
  couleur: string;
  pointsRequis: number;
}

/** In tool-bar order. */
export const SORTES: readonly Sorte[] = [
  { kind: "length", libelle: "Longueur", couleur: "#2563eb", pointsRequis: 2 },
  { kind: "area", libelle: "Aire", couleur: "#16a34a", pointsRequis: 3 },
  { kind: "count", libelle: "Comptage", couleur: "#db2777", pointsRequis: 1 },
  { kind: "height", libelle: "Hauteur", couleur: "#9333ea", pointsRequis: 2 },
  { kind: "volume", libelle: "Volume", couleur: "#ea580c", pointsRequis: 3 },
];

export function sorte(kind: TypeMesure): Sorte {
  return SORTES.find((s) => s.kind === kind) ?? SORTES[0]!;
}

export const estSurface = (kind: TypeMesure) => kind === "area" || kind === "volume";

export type Outil = TypeMesure | "calibration";

export function consigne(outil: Outil): string {
  if (outil === "calibration") return "Cliquez 2 points d'une cote connue.";
  if (outil === "count") return "Cliquez chaque élément à compter.";
  if (estSurface(outil)) return "Cliquez les sommets, puis « Terminer ».";
  return "Cliquez les points, puis « Terminer ».";
}

export function pointsRequis(outil: Outil): number {
  return outil === "calibration" ? 2 : sorte(outil).pointsRequis;
}
