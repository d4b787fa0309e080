// The editor's catalogue actions: insert or apply a work package, edit a line's recipe, and the four
// catalogue links with their confirmations. Each runs in the editor's line queue on the latest working
// copy; the links that write the catalogue also save the quote at once when this tab owns it.
import { createContext, useCallback, useContext, useMemo } from "react";
import { utilisationsOuvrage } from "../../catalogues/ouvrages/depot";
import type { Composant, LigneDevis } from "../../core/records";
import type { CycleDevis } from "../editeur/useCycleDevis";
import { TEXTE_LOT_CREE } from "../lignes/useActionsLignes";
import { liens, type ResultatLien } from "./liens";

export interface BranchementEditeur {
  cycle: CycleDevis;
  enFile: (action: (lignes: LigneDevis[]) => Promise<LigneDevis[] | null>) => Promise<unknown>;
  ouvrirRecette: (id: string) => void;
  deplier: (...ids: (string | null | undefined)[]) => void;
  afficherMessage: (texte: string, dureeMs?: number) => void;
}

/** A line's recipe: its frozen work package's components, else its own. */
export function recetteLigne(l: LigneDevis): Composant[] {
  return l.ouvrage_snapshot?.composants ?? l.manuel_recette ?? [];
}

function avecRecette(l: LigneDevis, composants: Composant[]): LigneDevis {
  return l.ouvrage_snapshot ? { ...l, ouvrage_snapshot: { ...l.ouvrage_snapshot, composants } } : { ...l, manuel_recette: composants };
}

function nomFige(l: LigneDevis | undefined): string {
  return l?.ouvrage_snapshot?.nom ?? l?.designation ?? "";
}

export function useActionsCatalogue(b: BranchementEditeur) {
  const { cycle, enFile, ouvrirRecette, deplier, afficherMessage } = b;
  const { projetRef } = cycle;
  const ligne = useCallback((id: string) => projetRef.current?.lignes.find((l) => l.id === id), [projetRef]);

  /** Runs one host command on the working copy; `suite` sees its answer once the lines are taken. */
  const executer = useCallback(
    (appel: (lignes: LigneDevis[]) => Promise<ResultatLien>, suite?: (r: ResultatLien) => void) => {
      let resultat: ResultatLien | null = null;
      return enFile(async (lignes) => {
        const p = projetRef.current;
        if (!p) return null;
        resultat = await appel(lignes);
        return resultat.devis.lignes;
      }).then(() => {
        if (resultat && suite) suite(resultat);
      });
    },
    [enFile, projetRef],
  );
  const devis = useCallback((lignes: LigneDevis[]) => ({ ...projetRef.current!, lignes }), [projetRef]);
  const stockerSiProprietaire = useCallback(() => {
    if (cycle.estProprietaireOnglet) void cycle.sauvegarder("auto");
  }, [cycle]);

  const ajouterDepuisCatalogue = useCallback(
    (ouvrageId: string) =>
      executer((lignes) => liens.ajouterDepuisCatalogue(devis(lignes), ouvrageId), (r) => {
        const l = r.devis.lignes.find((x) => x.id === r.ligne);
        deplier(l?.ligne_parent_id, r.lotCree);
        if (r.message) afficherMessage(r.message);
        if (r.lotCree) afficherMessage(TEXTE_LOT_CREE, 4000);
      }),
    [afficherMessage, deplier, devis, executer],
  );

  const rattacherOuvrageALigne = useCallback(
    (id: string, ouvrageId: string) =>
      executer((lignes) => liens.rattacherOuvrageALigne(devis(lignes), id, ouvrageId), (r) => {
        ouvrirRecette(id);
        if (r.message) afficherMessage(r.message, 4000);
      }),
    [afficherMessage, devis, executer, ouvrirRecette],
  );

  // The edit shows at once; the host's pricing replaces the line only if it was not edited again meanwhile
  // (the later edit has its own turn in the queue).
  const modifierRecetteLigne = useCallback(
    (id: string, composants: Composant[]) => {
      cycle.setProjet((p) => ({ ...p, lignes: p.lignes.map((l) => (l.id === id ? avecRecette(l, composants) : l)) }));
      return enFile(async (lignes) => {
        const envoyee = lignes.find((l) => l.id === id);
        if (!envoyee) return null;
        const r = await liens.modifierRecetteLigne(devis(lignes), id, recetteLigne(envoyee));
        const chiffree = r.devis.lignes.find((l) => l.id === id);
        const courantes = projetRef.current?.lignes ?? lignes;
        return courantes.map((l) => (l.id === id && l === envoyee && chiffree ? chiffree : l));
      });
    },
    [cycle, devis, enFile, projetRef],
  );

  const creerOuvrageDepuisLigneManuelle = useCallback(
    (id: string) => {
      if (!window.confirm("Créer un nouvel ouvrage dans le catalogue à partir de cette ligne, puis rattacher la ligne (snapshot figé) ? Les liens matériaux de la recette sont conservés.")) return;
      void executer((lignes) => liens.creerOuvrageDepuisLigneManuelle(devis(lignes), id), (r) => {
        if (r.message) afficherMessage(r.message);
        stockerSiProprietaire();
      });
    },
    [afficherMessage, devis, executer, stockerSiProprietaire],
  );

  const dupliquerOuvragePourLigne = useCallback(
    (id: string) => {
      const nom = nomFige(ligne(id));
      if (!window.confirm(`Dupliquer « ${nom} » comme nouvel ouvrage dans le catalogue et rattacher cette ligne au nouvel ouvrage ? L'ouvrage d'origine reste inchangé.`)) return;
      void executer((lignes) => liens.dupliquerOuvragePourLigne(devis(lignes), id), () => stockerSiProprietaire());
    },
    [devis, executer, ligne, stockerSiProprietaire],
  );

  const detacherLigneCataloguePourRecette = useCallback(
    (id: string) => {
      const nom = nomFige(ligne(id));
      if (!window.confirm(`Détacher cette ligne du catalogue « ${nom} » ? La recette sera copiée en mode éditable (matériaux, effectifs, etc.). La ligne ne pointera plus vers l'ouvrage catalogue.`)) return;
      void executer((lignes) => liens.detacherLigneCatalogue(devis(lignes), id));
    },
    [devis, executer, ligne],
  );

  const mettreAJourOuvrageCatalogueDepuisLigne = useCallback(
    async (id: string) => {
      const l = ligne(id);
      const cible = l?.ouvrage_id ?? l?.ouvrage_snapshot?.id;
      if (!l || !cible) return;
      const n = await utilisationsOuvrage(cible);
      const question =
        `Remplacer dans le catalogue l'ouvrage « ${nomFige(l)} » par le contenu figé sur cette ligne (recette, unité, TVA, % surchargés) ?` +
        (n > 0 ? ` Cet ouvrage est utilisé dans ${n} devis : les devis existants gardent leur snapshot, seuls les nouveaux prendront la nouvelle recette.` : "");
      if (!window.confirm(question)) return;
      await executer((lignes) => liens.mettreAJourOuvrageCatalogueDepuisLigne(devis(lignes), id), (r) => {
        if (!r.ouvrage) return;
        if (r.message) afficherMessage(r.message);
        stockerSiProprietaire();
      });
    },
    [afficherMessage, devis, executer, ligne, stockerSiProprietaire],
  );

  return useMemo(
    () => ({
      ajouterDepuisCatalogue,
      rattacherOuvrageALigne,
      modifierRecetteLigne,
      creerOuvrageDepuisLigneManuelle,
      dupliquerOuvragePourLigne,
      detacherLigneCataloguePourRecette,
      mettreAJourOuvrageCatalogueDepuisLigne,
      afficherMessage,
    }),
    [ajouterDepuisCatalogue, rattacherOuvrageALigne, modifierRecetteLigne, creerOuvrageDepuisLigneManuelle, dupliquerOuvragePourLigne,
      detacherLigneCataloguePourRecette, mettreAJourOuvrageCatalogueDepuisLigne, afficherMessage],
  );
}

export type ActionsCatalogue = ReturnType<typeof useActionsCatalogue>;

/** The catalogue actions for the line table's pieces (toolbar picker, compact pickers, recipe panel). */
export const ContexteRecette = createContext<ActionsCatalogue | null>(null);

export function useActionsRecette(): ActionsCatalogue | null {
  return useContext(ContexteRecette);
}
