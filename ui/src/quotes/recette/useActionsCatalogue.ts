// The editor's catalogue actions: insert or apply a work package, edit a line's recipe, and the four
// catalogue links with their confirmations. Each is one operation of the host's editing session; the
// host stores the work packages and prices the line. The links that write the catalogue also store the
// quote at once when this tab owns it.
import { createContext, useCallback, useContext, useMemo } from "react";
import { utilisationsOuvrage } from "../../catalogues/ouvrages/depot";
import type { Composant, LigneDevis } from "../../core/records";
import type { Patch } from "../editeur/session";
import type { CycleDevis } from "../editeur/useCycleDevis";

export interface BranchementEditeur {
  cycle: CycleDevis;
  /** After an adding operation: the new lines enter, their parents open, the host's message shows. */
  accueillir: (p: Patch | null) => void;
  ouvrirRecette: (id: string) => void;
  afficherMessage: (texte: string, dureeMs?: number) => void;
}

const DUREE_MESSAGE_MS = 4000;

/** A line's recipe: its frozen work package's components, else its own. */
export function recetteLigne(l: LigneDevis): Composant[] {
  return l.ouvrage_snapshot?.composants ?? l.manuel_recette ?? [];
}

function nomFige(l: LigneDevis | undefined): string {
  return l?.ouvrage_snapshot?.nom ?? l?.designation ?? "";
}

export function useActionsCatalogue(b: BranchementEditeur) {
  const { cycle, accueillir, ouvrirRecette, afficherMessage } = b;
  const { envoyer, sauvegarder, estProprietaireOnglet, lireSession } = cycle;
  const ligne = useCallback((id: string) => lireSession()?.lignes.get(id)?.ligne, [lireSession]);

  /** A link that wrote the catalogue: its message, and the quote stored at once by the owning tab. */
  const apresLien = useCallback(
    (p: Patch | null) => {
      if (!p) return;
      if (p.message) afficherMessage(p.message);
      if (estProprietaireOnglet) void sauvegarder("auto");
    },
    [afficherMessage, estProprietaireOnglet, sauvegarder],
  );

  const ajouterDepuisCatalogue = useCallback(
    (ouvrageId: string) => envoyer({ op: "ajouterOuvrage", ouvrageId }).then(accueillir),
    [accueillir, envoyer],
  );

  const rattacherOuvrageALigne = useCallback(
    (id: string, ouvrageId: string) =>
      envoyer({ op: "rattacherOuvrage", id, ouvrageId }).then((p) => {
        if (!p) return;
        ouvrirRecette(id);
        if (p.message) afficherMessage(p.message, DUREE_MESSAGE_MS);
      }),
    [afficherMessage, envoyer, ouvrirRecette],
  );

  const modifierRecetteLigne = useCallback(
    (id: string, composants: Composant[]) => void envoyer({ op: "recetteLigne", id, composants }),
    [envoyer],
  );

  // The host appends the blank component to the recipe it holds: a second click before the first is
  // answered adds a second one.
  const ajouterComposantLigne = useCallback(
    (id: string, type: string) => void envoyer({ op: "ajouterComposant", id, type }),
    [envoyer],
  );

  const creerOuvrageDepuisLigneManuelle = useCallback(
    (id: string) => {
      if (!window.confirm("Créer un nouvel ouvrage dans le catalogue à partir de cette ligne, puis rattacher la ligne (snapshot figé) ? Les liens matériaux de la recette sont conservés.")) return;
      void envoyer({ op: "creerOuvrageDepuisLigne", id }).then(apresLien);
    },
    [apresLien, envoyer],
  );

  const dupliquerOuvragePourLigne = useCallback(
    (id: string) => {
      if (!window.confirm(`Dupliquer « ${nomFige(ligne(id))} » comme nouvel ouvrage dans le catalogue et rattacher cette ligne au nouvel ouvrage ? L'ouvrage d'origine reste inchangé.`)) return;
      void envoyer({ op: "dupliquerOuvrage", id }).then(apresLien);
    },
    [apresLien, envoyer, ligne],
  );

  const detacherLigneCataloguePourRecette = useCallback(
    (id: string) => {
      if (!window.confirm(`Détacher cette ligne du catalogue « ${nomFige(ligne(id))} » ? La recette sera copiée en mode éditable (matériaux, effectifs, etc.). La ligne ne pointera plus vers l'ouvrage catalogue.`)) return;
      void envoyer({ op: "detacherOuvrage", id });
    },
    [envoyer, ligne],
  );

  const mettreAJourOuvrageCatalogueDepuisLigne = useCallback(
    async (id: string) => {
      const l = ligne(id);
      const cible = lireSession()?.lignes.get(id)?.figures.catalogue;
      if (!l || !cible) return;
      const n = await utilisationsOuvrage(cible);
      const question =
        `Remplacer dans le catalogue l'ouvrage « ${nomFige(l)} » par le contenu figé sur cette ligne (recette, unité, TVA, % surchargés) ?` +
        (n > 0 ? ` Cet ouvrage est utilisé dans ${n} devis : les devis existants gardent leur snapshot, seuls les nouveaux prendront la nouvelle recette.` : "");
      if (!window.confirm(question)) return;
      apresLien(await envoyer({ op: "mettreAJourOuvrage", id }));
    },
    [apresLien, envoyer, ligne, lireSession],
  );

  return useMemo(
    () => ({
      ajouterDepuisCatalogue,
      rattacherOuvrageALigne,
      modifierRecetteLigne,
      ajouterComposantLigne,
      creerOuvrageDepuisLigneManuelle,
      dupliquerOuvragePourLigne,
      detacherLigneCataloguePourRecette,
      mettreAJourOuvrageCatalogueDepuisLigne,
      afficherMessage,
    }),
    [ajouterDepuisCatalogue, rattacherOuvrageALigne, modifierRecetteLigne, ajouterComposantLigne, creerOuvrageDepuisLigneManuelle, dupliquerOuvragePourLigne,
      detacherLigneCataloguePourRecette, mettreAJourOuvrageCatalogueDepuisLigne, afficherMessage],
  );
}

export type ActionsCatalogue = ReturnType<typeof useActionsCatalogue>;

/** The catalogue actions for the line table's pieces (toolbar picker, compact pickers, recipe panel). */
export const ContexteRecette = createContext<ActionsCatalogue | null>(null);

export function useActionsRecette(): ActionsCatalogue | null {
  return useContext(ContexteRecette);
}
