// The editor's actions on the line tree: each is one operation of the host's editing session; the
// answer tells which lines were created, so the page opens, animates and shows what it must.
import { useCallback, useMemo, useRef, useState } from "react";
import type { LigneDevis } from "../../core/records";
import { nouvellesEtParents, type Patch, type Poste } from "../editeur/session";
import type { CycleDevis } from "../editeur/useCycleDevis";
import type { CategorieDevis } from "./commandes";

export type Animation = "enter" | "valid" | "exit";

const DUREE_ANIMATION_MS = 450;
const DUREE_SORTIE_MS = 300;
const ATTENTE_SUPPRESSION_MS = 280;
const DUREE_MESSAGE_MS = 4000;

export function useActionsLignes(cycle: CycleDevis, afficherMessage: (texte: string, dureeMs?: number) => void) {
  const { envoyer, setOuvertes, lireSession } = cycle;
  const [animations, setAnimations] = useState<ReadonlyMap<string, Animation>>(() => new Map());
  const [recette, setRecette] = useState<string | null>(null);
  const enSuppression = useRef(new Set<string>());

  const animer = useCallback((id: string, a: Animation) => {
    setAnimations((m) => new Map(m).set(id, a));
    setTimeout(
      () =>
        setAnimations((m) => {
          if (m.get(id) !== a) return m;
          const suivante = new Map(m);
          suivante.delete(id);
          return suivante;
        }),
      a === "exit" ? DUREE_SORTIE_MS : DUREE_ANIMATION_MS,
    );
  }, []);

  const ouvrir = useCallback((...ids: (string | null | undefined)[]) => {
    setOuvertes((o) => new Set([...o, ...ids.filter((i): i is string => !!i)]));
  }, [setOuvertes]);

  /** After an adding operation: the new lines enter, their parents open, the message shows. */
  const accueillir = useCallback((p: Patch | null, { recette: ouvrirRecette = false, parent }: { recette?: boolean; parent?: string } = {}) => {
    if (!p) return;
    const nouvelles = p.nouvelles ?? [];
    ouvrir(parent, ...nouvellesEtParents(p));
    for (const id of nouvelles) animer(id, "enter");
    const derniere = nouvelles.at(-1);
    if (ouvrirRecette && derniere) setRecette(derniere);
    if (p.message) afficherMessage(p.message, DUREE_MESSAGE_MS);
  }, [afficherMessage, animer, ouvrir]);

  const ajouterSection = useCallback(() => envoyer({ op: "ajouterLot" }).then((p) => accueillir(p)), [accueillir, envoyer]);

  const ajouterLigneVide = useCallback(
    (parentId?: string) =>
      envoyer({ op: "ajouterLigne", parentId: parentId ?? null }).then((p) => accueillir(p, { recette: true, parent: parentId })),
    [accueillir, envoyer],
  );

  const ajouterSousLigne = useCallback((id: string) => {
    const type = lireSession()?.lignes.get(id)?.ligne.type_ligne;
    const prix = type !== "section" && type !== "sous_section";
    void envoyer({ op: "ajouterSousLigne", id }).then((p) => accueillir(p, { recette: type !== "section", parent: id }));
    if (prix) ouvrir(id);
  }, [accueillir, envoyer, ouvrir, lireSession]);

  const modifierLigne = useCallback((id: string, champs: Partial<LigneDevis>) => {
    const corps: Record<string, unknown> = {};
    for (const [c, v] of Object.entries(champs)) corps[c] = v ?? null;
    void envoyer({ op: "champsLigne", id, champs: corps });
  }, [envoyer]);

  const modifierUniteLigne = useCallback((id: string, unite: string) => modifierLigne(id, { unite }), [modifierLigne]);
  const saisirMontant = useCallback((id: string, poste: Poste, valeur: number) => void envoyer({ op: "saisieMontant", id, poste, valeur }), [envoyer]);
  const saisirHeures = useCallback((id: string, heures: number) => void envoyer({ op: "saisieHeures", id, heures }), [envoyer]);

  const deplacer = useCallback((id: string, sens: 1 | -1) => {
    animer(id, "valid");
    void envoyer({ op: "deplacer", id, sens });
  }, [animer, envoyer]);

  const deposer = useCallback((id: string, cible: string) => {
    if (id === cible) return;
    animer(cible, "valid");
    void envoyer({ op: "deposer", id, cible });
  }, [animer, envoyer]);

  const supprimerLigne = useCallback((id: string) => {
    if (enSuppression.current.has(id)) return;
    enSuppression.current.add(id);
    animer(id, "exit");
    setTimeout(() => {
      void envoyer({ op: "supprimer", id }).finally(() => enSuppression.current.delete(id));
      setRecette((r) => (r === id ? null : r));
      setOuvertes((o) => {
        const s = new Set(o);
        s.delete(id);
        return s;
      });
    }, ATTENTE_SUPPRESSION_MS);
  }, [animer, envoyer, setOuvertes]);

  const basculerStructureParent = useCallback((id: string) => {
    setOuvertes((o) => {
      const s = new Set(o);
      if (!s.delete(id)) s.add(id);
      return s;
    });
  }, [setOuvertes]);

  // Lines are always priced in the host: opening the recipe asks nothing.
  const basculerDecompositionLigne = useCallback((id: string) => setRecette((r) => (r === id ? null : id)), []);

  const mettreAJourCategories = useCallback((categories: CategorieDevis[]) => void envoyer({ op: "categories", categories }), [envoyer]);

  const actions = useMemo(() => ({
    ajouterSection,
    ajouterLigneVide,
    ajouterSousLigne,
    modifierLigne,
    modifierUniteLigne,
    saisirMontant,
    saisirHeures,
    monterLigne: (id: string) => deplacer(id, -1),
    descendreLigne: (id: string) => deplacer(id, 1),
    deposer,
    supprimerLigne,
    basculerStructureParent,
    basculerDecompositionLigne,
    mettreAJourCategories,
  }), [ajouterSection, ajouterLigneVide, ajouterSousLigne, modifierLigne, modifierUniteLigne, saisirMontant, saisirHeures,
    deplacer, deposer, supprimerLigne, basculerStructureParent, basculerDecompositionLigne, mettreAJourCategories]);
  return { actions, animations, recette, accueillir, setRecette };
}

export type ActionsLignes = ReturnType<typeof useActionsLignes>["actions"];
