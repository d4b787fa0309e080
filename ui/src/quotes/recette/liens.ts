// Host commands linking a quote's lines to the work-package catalogue. The quote goes as it stands in
// the editor; the host prices with its own catalogue and writes the catalogue itself.
import { invoke } from "../../bridge";
import type { Composant, Devis, Ouvrage } from "../../core/records";

export interface ResultatLien {
  devis: Devis;
  /** The line added or changed. */
  ligne: string;
  ouvrage?: Ouvrage;
  lotCree?: string;
  message?: string;
}

type Args = Record<string, unknown>;
const lien = (op: string) => (devis: Devis, id: string, autres: Args = {}) => invoke<ResultatLien>(`quotes/${op}`, { devis, id, ...autres });

export const liens = {
  ajouterDepuisCatalogue: lien("ajouterDepuisCatalogue"),
  rattacherOuvrageALigne: (devis: Devis, id: string, ouvrageId: string) => lien("rattacherOuvrageALigne")(devis, id, { ouvrageId }),
  modifierRecetteLigne: (devis: Devis, id: string, composants: Composant[]) => lien("modifierRecetteLigne")(devis, id, { composants }),
  creerOuvrageDepuisLigneManuelle: lien("creerOuvrageDepuisLigneManuelle"),
  dupliquerOuvragePourLigne: lien("dupliquerOuvragePourLigne"),
  detacherLigneCatalogue: lien("detacherLigneCatalogue"),
  mettreAJourOuvrageCatalogueDepuisLigne: lien("mettreAJourOuvrageCatalogueDepuisLigne"),
};
