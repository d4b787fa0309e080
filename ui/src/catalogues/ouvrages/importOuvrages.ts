// The flat work-package import: the host reads the sheets, builds the work packages and stores them.
import { envoyerFichier } from "../../bridge";
import type { ResultatImport } from "../rejets";

export function importerOuvrages(fichier: File): Promise<ResultatImport> {
  return envoyerFichier<ResultatImport>("catalogues/importerOuvrages", fichier, { nomFichier: fichier.name });
}

export function messageImportOuvrages(r: ResultatImport): string {
  if (r.importes === 0) {
    return "Aucun onglet ouvrage détecté. Format attendu : colonnes ouvrage, type, composant, quantite, unite, prix.";
  }
  return `${r.importes} ouvrage(s) importé(s)${r.rejets.length ? ` · ${r.rejets.length} rejet(s)` : ""}`;
}
