// The counts shown under a line in the detailed view: what its recipe holds.
import type { Composant, LigneDevis } from "../../core/records";

export interface ResumeRecette {
  materiaux: number;
  heures: number;
  engins: number;
  materiels: number;
}

export function resumeRecette(ligne: LigneDevis): ResumeRecette | null {
  const composants: Composant[] = ligne.ouvrage_snapshot?.composants ?? ligne.manuel_recette ?? [];
  if (composants.length === 0) return null;
  const r: ResumeRecette = { materiaux: 0, heures: 0, engins: 0, materiels: 0 };
  for (const c of composants) {
    if (c.type === "materiau") r.materiaux++;
    else if (c.type === "main_oeuvre") r.heures += typeof c.quantite === "number" ? c.quantite : 0;
    else if (c.type === "engin") r.engins++;
    else if (c.type === "materiel") r.materiels++;
  }
  return r;
}
