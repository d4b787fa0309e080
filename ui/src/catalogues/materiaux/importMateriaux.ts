// The materials import: the host reads the file and stores it in batches, reporting its progress on
// the event stream.
import { envoyerFichier, idClient, subscribe } from "../../bridge";
import type { ResultatImport } from "../rejets";

let compteur = 0;

/** Sends the file; `progression` receives each whole percentage the host reports for this import. */
export async function importerMateriaux(fichier: File, progression: (pourcent: number) => void): Promise<ResultatImport> {
  const idImport = `${idClient}-${++compteur}`;
  const desabonner = subscribe("progress", (d) => {
    const e = d as { tache?: unknown; idImport?: unknown; percent?: unknown };
    if (e.tache === "import-materiaux" && e.idImport === idImport && typeof e.percent === "number") progression(e.percent);
  });
  try {
    return await envoyerFichier<ResultatImport>("catalogues/importerMateriaux", fichier, { idImport, nomFichier: fichier.name });
  } finally {
    desabonner();
  }
}

export function messageImportMateriaux(r: ResultatImport): string {
  if (r.importes === 0) {
    return "Aucun matériau reconnu. Formats : Excel/CSV (colonnes nom, prix_achat_ht…) ou JSON (tableau ou { \"materiaux\": [...] }).";
  }
  return `${r.importes} matériau(x) importé(s)${r.rejets.length ? ` · ${r.rejets.length} rejet(s)` : ""}`;
}
