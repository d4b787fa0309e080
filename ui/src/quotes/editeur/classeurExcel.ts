// "Importer Excel" of the editor: the host reads the workbook into lines, each row it finds unchanged
// keeping its line whole (catalogue link, recipe, materials); the editor confirms and the editing
// session replaces every line of the quote with them, priced.
import { envoyerFichier } from "../../bridge";
import type { CatalogueDevis } from "../../core/catalogue/DevisCatalogueProvider";
import { journaliserErreur } from "../../core/erreurs";
import type { Devis, LigneDevis } from "../../core/records";
import type { RejetImport } from "../../catalogues/rejets";

export const CONFIRMATION_IMPORT_EXCEL =
  "Importer ce fichier remplacera toutes les lignes du devis. Les montants saisis (heures, sous-traitance, matériel, matériaux) seront conservés ; K et PU seront recalculés dans l’application. Continuer ?";

export interface CibleImport {
  projet: Devis;
  catalogue: CatalogueDevis;
  remplacerLignes: (lignes: LigneDevis[]) => Promise<unknown>;
  /** Resolves once the host has this page's edits (the rows are compared with its copy). */
  synchroniser: () => Promise<void>;
  deplier: (ids: Set<string>) => void;
  afficher: (message: string) => void;
}

/** Confirms, imports and reports; the lines stay as they were on refusal, failure or an empty file. */
export async function importerClasseurExcel(fichier: File, cible: CibleImport): Promise<void> {
  const { projet, catalogue } = cible;
  if (!catalogue.params || !window.confirm(CONFIRMATION_IMPORT_EXCEL)) return;
  try {
    await cible.synchroniser();
    const { lignes, rejets } = await envoyerFichier<{ lignes: LigneDevis[]; rejets: RejetImport[] }>("documents/importerClasseur", fichier, {
      nomFichier: fichier.name,
      projetId: projet.id,
      parametres: catalogue.params,
      // Without its own rate the host takes the settings' default.
      ...(projet.tva_pct !== undefined ? { tva: projet.tva_pct } : {}),
    });
    if (lignes.length === 0) {
      cible.afficher(rejets[0]?.raison ?? "Aucune ligne importée — vérifiez le format du fichier.");
      return;
    }
    await cible.remplacerLignes(lignes);
    cible.deplier(new Set(lignes.flatMap((l) => (l.ligne_parent_id ? [l.ligne_parent_id] : []))));
    cible.afficher(
      rejets.length
        ? `${lignes.length} ligne(s) importée(s), ${rejets.length} ignorée(s).`
        : `${lignes.length} ligne(s) importée(s) depuis Excel.`,
    );
  } catch (e) {
    journaliserErreur(e, "import-excel");
    cible.afficher(`Import impossible : ${e instanceof Error && e.message ? e.message : "fichier illisible ou trop volumineux."}`);
  }
}
