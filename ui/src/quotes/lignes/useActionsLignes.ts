// The editor's actions on the line tree. Every shape change goes through the host's structure
// operations and ends with a renumbering; plain field edits stay in the working copy.
import { useCallback, useMemo, useRef, useState } from "react";
import { journaliserErreur } from "../../core/erreurs";
import type { LigneDevis } from "../../core/records";
import { tauxTvaDevis } from "../projets";
import type { CycleDevis } from "../editeur/useCycleDevis";
import { pricingLigne, quotes, type CategorieDevis } from "./commandes";

export type Animation = "enter" | "valid" | "exit";

export const TEXTE_LOT_CREE = "Un lot a été créé automatiquement pour accueillir la ligne.";
const DUREE_ANIMATION_MS = 450;
const DUREE_SORTIE_MS = 300;
const ATTENTE_SUPPRESSION_MS = 280;

function ligneVierge(champs: Partial<LigneDevis> & Pick<LigneDevis, "id" | "ordre" | "tva">): LigneDevis {
  return { designation: "", unite: "u", quantite: 1, prix_unitaire_ht: 0, ...champs };
}

export function useActionsLignes(cycle: CycleDevis, afficherMessage: (texte: string, dureeMs?: number) => void) {
  const { projetRef, setProjet, setOuvertes, catalogue, derives } = cycle;
  const [animations, setAnimations] = useState<ReadonlyMap<string, Animation>>(() => new Map());
  const [recette, setRecette] = useState<string | null>(null);
  const file = useRef<Promise<unknown>>(Promise.resolve());
  const enSuppression = useRef(new Set<string>());
  const contexte = useRef({ catalogue, derives });
  contexte.current = { catalogue, derives };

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

  /** Actions run one after the other, each on the latest working copy. */
  const enFile = useCallback((action: (lignes: LigneDevis[]) => Promise<LigneDevis[] | null>) => {
    const tache = file.current.then(async () => {
      const courant = projetRef.current;
      if (!courant) return;
      try {
        const lignes = await action(courant.lignes);
        if (lignes) setProjet((p) => ({ ...p, lignes }));
      } catch (e) {
        journaliserErreur(e);
        afficherMessage(e instanceof Error ? e.message : String(e));
      }
    });
    file.current = tache;
    return tache;
  }, [afficherMessage, projetRef, setProjet]);

  const tvaDevis = useCallback(async () => {
    const { catalogue: c } = contexte.current;
    const p = projetRef.current;
    return p && c.params ? tauxTvaDevis(p, c.params) : 10;
  }, [projetRef]);

  const chiffrer = useCallback((ligne: LigneDevis) => {
    const { catalogue: c, derives: d } = contexte.current;
    const parametres = d?.parametresEffectifs ?? c.params;
    if (!parametres) return Promise.resolve(ligne);
    return pricingLigne.rechiffrerLigne(ligne, parametres, {
      materiaux: c.materiaux,
      engins: c.engins,
      materielsReutilisables: c.materielsReutilisables,
    });
  }, []);

  const ajouterSection = useCallback(() => enFile(async (lignes) => {
    const [numero, ordre, tva] = await Promise.all([quotes.numeroNouveauLot(lignes), quotes.ordreSuivant(lignes), tvaDevis()]);
    const lot = ligneVierge({ id: crypto.randomUUID(), type_ligne: "section", numero, ordre, tva });
    ouvrir(lot.id);
    animer(lot.id, "enter");
    return quotes.renumeroter([...lignes, lot]);
  }), [animer, enFile, ouvrir, tvaDevis]);

  const ajouterSousSection = useCallback((lotId: string) => enFile(async (lignes) => {
    const lot = lignes.find((l) => l.id === lotId);
    if (!lot) return null;
    const [numero, ordre, tva] = await Promise.all([quotes.numeroNouvelleSousPartie(lignes, lotId), quotes.ordreSuivant(lignes), tvaDevis()]);
    const sp = ligneVierge({ id: crypto.randomUUID(), type_ligne: "sous_section", numero, ordre, tva, ligne_parent_id: lotId });
    if (lot.categorie_id !== undefined) sp.categorie_id = lot.categorie_id;
    ouvrir(lotId);
    animer(sp.id, "enter");
    return quotes.renumeroter([...lignes, sp]);
  }), [animer, enFile, ouvrir, tvaDevis]);

  const ajouterLigneVide = useCallback((parentId?: string) => enFile(async (lignes) => {
    let parent = parentId ?? null;
    let lotCree: string | null = null;
    if (!parent) {
      const r = await quotes.assurerLot(lignes, await tvaDevis());
      lignes = r.lignes;
      parent = r.parentInsertion;
      lotCree = r.lotCree;
      if (!parent) return null;
    }
    const [numero, ordre] = await Promise.all([quotes.numeroNouvelleLigne(lignes, parent), quotes.ordreSuivant(lignes)]);
    const ligne = await chiffrer(
      ligneVierge({
        id: crypto.randomUUID(),
        type_ligne: "prestation",
        numero,
        ordre,
        tva: contexte.current.catalogue.params?.taux_tva_defaut ?? 10,
        ligne_parent_id: parent,
        manuel_ds: { cout_matieres_ht: 0, cout_main_oeuvre_ht: 0, cout_materiel_ht: 0 },
      }),
    );
    ouvrir(parent, lotCree);
    animer(ligne.id, "enter");
    setRecette(ligne.id);
    if (lotCree) afficherMessage(TEXTE_LOT_CREE, 4000);
    return quotes.renumeroter([...lignes, ligne]);
  }), [afficherMessage, animer, chiffrer, enFile, ouvrir, tvaDevis]);

  const ajouterPhase = useCallback((id: string) => enFile(async (lignes) => {
    const r = await quotes.ajouterPhase(lignes, id);
    if (!r.phase) return null;
    const chiffrees = await Promise.all(
      r.lignes.map((l) => (l.ligne_parent_id === id && !lignes.some((a) => a.id === l.id) ? chiffrer(l) : l)),
    );
    ouvrir(id);
    animer(r.phase, "enter");
    setRecette(r.phase);
    return chiffrees;
  }), [animer, chiffrer, enFile, ouvrir]);

  const ajouterSousLigne = useCallback((id: string) => {
    const ligne = projetRef.current?.lignes.find((l) => l.id === id);
    if (!ligne) return;
    if (ligne.type_ligne === "section") void ajouterSousSection(id);
    else if (ligne.type_ligne === "sous_section") void ajouterLigneVide(id);
    else void ajouterPhase(id);
  }, [ajouterLigneVide, ajouterPhase, ajouterSousSection, projetRef]);

  const modifierLigne = useCallback((id: string, champs: Partial<LigneDevis>) => {
    setProjet((p) => ({
      ...p,
      lignes: p.lignes.map((l) => {
        if (l.id === id) return "quantite" in champs ? { ...l, ...champs, quantite_pilotee_par_plan: false } : { ...l, ...champs };
        // Phases follow their line's quantity.
        if ("quantite" in champs && l.ligne_parent_id === id && champs.quantite !== undefined) return { ...l, quantite: champs.quantite };
        return l;
      }),
    }));
  }, [setProjet]);

  /** A field change the line's price depends on: merged, then the line is priced again. */
  const modifierEtChiffrer = useCallback((id: string, champs: Partial<LigneDevis>) => {
    modifierLigne(id, champs);
    return enFile(async (lignes) => {
      const ligne = lignes.find((l) => l.id === id);
      if (!ligne) return null;
      const chiffree = await chiffrer(ligne);
      return lignes.map((l) => (l.id === id ? chiffree : l));
    });
  }, [chiffrer, enFile, modifierLigne]);

  const modifierUniteLigne = useCallback((id: string, unite: string) => void modifierEtChiffrer(id, { unite }), [modifierEtChiffrer]);

  const deplacer = useCallback((id: string, sens: 1 | -1) => enFile(async (lignes) => {
    animer(id, "valid");
    return quotes.renumeroter(await quotes.deplacerLigne(lignes, id, sens));
  }), [animer, enFile]);

  const deposer = useCallback((id: string, cible: string) => enFile(async (lignes) => {
    if (id === cible) return null;
    const deplacees = await quotes.deposerAvant(lignes, id, cible);
    animer(cible, "valid");
    return quotes.renumeroter(deplacees);
  }), [animer, enFile]);

  const supprimerLigne = useCallback((id: string) => {
    if (enSuppression.current.has(id)) return;
    enSuppression.current.add(id);
    animer(id, "exit");
    setTimeout(() => {
      void enFile(async (lignes) => {
        const restantes = await quotes.nettoyerRegroupements(await quotes.supprimerBranche(lignes, id));
        return quotes.renumeroter(restantes);
      }).finally(() => enSuppression.current.delete(id));
      setRecette((r) => (r === id ? null : r));
      setOuvertes((o) => {
        const s = new Set(o);
        s.delete(id);
        return s;
      });
    }, ATTENTE_SUPPRESSION_MS);
  }, [animer, enFile, setOuvertes]);

  const basculerStructureParent = useCallback((id: string) => {
    setOuvertes((o) => {
      const s = new Set(o);
      if (!s.delete(id)) s.add(id);
      return s;
    });
  }, [setOuvertes]);

  const recetteRef = useRef(recette);
  recetteRef.current = recette;
  const basculerDecompositionLigne = useCallback((id: string) => {
    if (recetteRef.current === id) return setRecette(null);
    void enFile(async (lignes) => {
      const ligne = lignes.find((l) => l.id === id);
      if (!ligne) return null;
      const chiffree = await chiffrer(ligne);
      setRecette(id);
      return lignes.map((l) => (l.id === id ? chiffree : l));
    });
  }, [chiffrer, enFile]);

  const mettreAJourCategories = useCallback((categories: CategorieDevis[]) => {
    setProjet((p) => ({ ...p, categories_devis: categories }));
  }, [setProjet]);

  const actions = useMemo(() => ({
    ajouterSection,
    ajouterSousSection,
    ajouterLigneVide,
    ajouterSousLigne,
    modifierLigne,
    modifierEtChiffrer,
    modifierUniteLigne,
    monterLigne: (id: string) => void deplacer(id, -1),
    descendreLigne: (id: string) => void deplacer(id, 1),
    deposer: (id: string, cible: string) => void deposer(id, cible),
    supprimerLigne,
    basculerStructureParent,
    basculerDecompositionLigne,
    mettreAJourCategories,
  }), [ajouterSection, ajouterSousSection, ajouterLigneVide, ajouterSousLigne, modifierLigne, modifierEtChiffrer,
    modifierUniteLigne, deplacer, deposer, supprimerLigne, basculerStructureParent, basculerDecompositionLigne,
    mettreAJourCategories]);
  return { actions, animations, recette, enFile, setRecette, ouvrir };
}

export type ActionsLignes = ReturnType<typeof useActionsLignes>["actions"];
