// The quote editor's document lifecycle: create or load the quote, hold the working copy, know
// when it is dirty, save it (by the user, after a pause, when the page hides), refuse to recreate a
// deleted quote, and keep a single editing tab per quote.
import { useCallback, useDeferredValue, useEffect, useMemo, useRef, useState, useSyncExternalStore } from "react";
import { useNavigate } from "react-router";
import { subscribe } from "../../bridge";
import { useDevisCatalogue } from "../../core/catalogue/DevisCatalogueProvider";
import { journaliserErreur } from "../../core/erreurs";
import type { Devis, LigneDevis } from "../../core/records";
import {
  CANAL_TOMBSTONES,
  lireParametres,
  lireProjet,
  normaliserLots,
  rechiffrerDevis,
  tauxTvaDevis,
  upsertProjet,
} from "../projets";
import { BoucleSauvegarde, type ModeSauvegarde } from "./boucleSauvegarde";
import { contribuerAuCorpus } from "./corpus";
import { creationPartagee } from "./creation";
import { premierLotRacine, structureChangee } from "./lignes";
import { serialiser } from "./serialisation";
import { champsSuivi } from "./suivi";
import { useDerives } from "./useDerives";
import { creerVerrouOnglet, type EtatVerrou, type VerrouOnglet } from "./verrouOnglet";

export const ATTENTE_AUTOSAVE_MS = 3000;
export const TEXTE_INTROUVABLE =
  "Ce devis est introuvable. Il a peut-être été supprimé ou la sauvegarde locale a été effacée.";
export const TEXTE_CREATION_IMPOSSIBLE = "Impossible de créer un nouveau devis. Réessayez.";

type MiseAJour = Devis | ((courant: Devis) => Devis);

async function creerDevis(): Promise<Devis> {
  const parametres = await lireParametres();
  const lot: LigneDevis = {
    id: crypto.randomUUID(),
    type_ligne: "section",
    numero: "1",
    designation: "",
    unite: "u",
    quantite: 1,
    prix_unitaire_ht: 0,
    tva: parametres.taux_tva_defaut ?? 10,
    ordre: 1,
  };
  return upsertProjet({ nom_chantier: "Nouveau chantier", statut: "brouillon", lignes: [lot] });
}

/** Keys stored before and absent now are sent as null, since the repository merges field by field. */
function avecEffacements(devis: Devis, precedent: Devis | null): Record<string, unknown> {
  const corps: Record<string, unknown> = { ...devis };
  for (const cle of Object.keys(precedent ?? {})) if (!(cle in corps)) corps[cle] = null;
  return corps;
}

const ETAT_NOUVEAU: EtatVerrou = { enResolution: false, estProprietaire: true, autreOngletActif: false };

function useVerrou(id: string | null): { etat: EtatVerrou; verrou: VerrouOnglet | null } {
  const [verrou, setVerrou] = useState<VerrouOnglet | null>(null);
  useEffect(() => {
    if (!id) return;
    const v = creerVerrouOnglet(id);
    setVerrou(v);
    // A closed tab releases the quote; its last save may still be under way.
    const liberer = () => v.dispose();
    window.addEventListener("pagehide", liberer);
    return () => {
      window.removeEventListener("pagehide", liberer);
      v.dispose();
    };
  }, [id]);
  const etat = useSyncExternalStore(
    useCallback((f: () => void) => (verrou ? verrou.subscribe(f) : () => {}), [verrou]),
    useMemo(() => {
      // getState builds a new object each time: keep one per distinct state.
      let dernier: EtatVerrou | null = null;
      return () => {
        if (!verrou) return id ? null : ETAT_NOUVEAU;
        const e = verrou.getState();
        if (
          !dernier ||
          dernier.enResolution !== e.enResolution ||
          dernier.estProprietaire !== e.estProprietaire ||
          dernier.autreOngletActif !== e.autreOngletActif
        )
          dernier = e;
        return dernier;
      };
    }, [verrou, id]),
  );
  return { etat: etat ?? { enResolution: true, estProprietaire: false, autreOngletActif: false }, verrou };
}

export function useCycleDevis(id: string | null) {
  const catalogue = useDevisCatalogue();
  // The router may hand out a new navigate function on any location change; opening runs once per id.
  const naviguer = useNavigate();
  const navigate = useRef(naviguer);
  navigate.current = naviguer;
  const [projet, setEtatProjet] = useState<Devis | null>(null);
  const projetRef = useRef<Devis | null>(null);
  const [instantane, setInstantane] = useState<string | null>(null);
  const stockeRef = useRef<Devis | null>(null);
  const [chargementErreur, setChargementErreur] = useState("");
  const [statutSave, setStatutSave] = useState("");
  const [ouvertes, setOuvertes] = useState<ReadonlySet<string>>(() => new Set());
  const supprimes = useRef(new Set<string>());
  const catalogueRef = useRef(catalogue);
  catalogueRef.current = catalogue;

  const { etat: etatVerrou, verrou } = useVerrou(id);
  const proprietaire = etatVerrou.estProprietaire;
  const proprietaireRef = useRef(proprietaire);
  proprietaireRef.current = proprietaire;
  const lectureSeule = !etatVerrou.estProprietaire && !etatVerrou.enResolution;

  const derives = useDerives(projet, catalogue);
  const totauxRef = useRef(derives?.totaux ?? null);
  totauxRef.current = derives?.totaux ?? null;

  const setProjet = useCallback((maj: MiseAJour) => {
    const courant = projetRef.current;
    if (!courant) return;
    const suivant = typeof maj === "function" ? maj(courant) : maj;
    projetRef.current = suivant;
    setEtatProjet(suivant);
  }, []);

  /** Takes a record as both working copy and saved snapshot. */
  const prendre = useCallback((d: Devis | null) => {
    projetRef.current = d;
    stockeRef.current = d;
    setEtatProjet(d);
    setInstantane(d ? serialiser(d) : null);
  }, []);

  const marquerCommeSauvegarde = useCallback((d: Devis) => {
    stockeRef.current = d;
    setInstantane(serialiser(d));
  }, []);

  const minuteurStatut = useRef<ReturnType<typeof setTimeout> | null>(null);
  const afficherStatut = useCallback((texte: string, dureeMs: number) => {
    if (minuteurStatut.current) clearTimeout(minuteurStatut.current);
    setStatutSave(texte);
    minuteurStatut.current = setTimeout(() => setStatutSave(""), dureeMs);
  }, []);
  useEffect(() => () => {
    if (minuteurStatut.current) clearTimeout(minuteurStatut.current);
  }, []);

  const boucle = useMemo(
    () =>
      new BoucleSauvegarde({
        lire: () => ({
          projet: projetRef.current,
          parametres: catalogueRef.current.params,
          proprietaire: proprietaireRef.current,
        }),
        estSupprime: (pid) => supprimes.current.has(pid),
        serialiser,
        preparer: async (p, parametres) => {
          const c = catalogueRef.current;
          const lignes = await rechiffrerDevis(p, parametres, {
            materiaux: c.materiaux,
            engins: c.engins,
            materielsReutilisables: c.materielsReutilisables,
          });
          return { ...p, lignes, ...(await champsSuivi(p, totauxRef.current)) };
        },
        stocker: (p) => upsertProjet(avecEffacements(p, stockeRef.current)),
        surStocke: (stocke, modifiee) => {
          if (modifiee) marquerCommeSauvegarde(stocke);
          else prendre(stocke);
        },
        abandonner: () => prendre(null),
        statut: afficherStatut,
        contribuer: (stocke) => {
          const params = catalogueRef.current.params;
          if (params) contribuerAuCorpus(stocke, params, catalogueRef.current.matIdx);
        },
      }),
    [afficherStatut, marquerCommeSauvegarde, prendre],
  );
  const sauvegarder = useCallback((mode: ModeSauvegarde = "manual") => boucle.sauvegarder(mode), [boucle]);

  // Opening: a new quote through the shared creation task, else the stored one.
  useEffect(() => {
    let actif = true;
    if (id === null) {
      creationPartagee(creerDevis).then(
        (d) => {
          if (actif) navigate.current(`/devis/${d.id}`, { replace: true });
        },
        (e: unknown) => {
          journaliserErreur(e);
          if (actif) setChargementErreur(TEXTE_CREATION_IMPOSSIBLE);
        },
      );
    } else {
      lireProjet(id).then(
        (d) => {
          if (!actif) return;
          if (!d) return setChargementErreur(TEXTE_INTROUVABLE);
          prendre(d);
          const lot = premierLotRacine(d.lignes);
          if (lot) setOuvertes(new Set([lot]));
        },
        (e: unknown) => {
          journaliserErreur(e);
          if (actif) setChargementErreur(TEXTE_INTROUVABLE);
        },
      );
    }
    return () => {
      actif = false;
    };
  }, [id, prendre]);

  // Every price line inside a lot, once per opened quote and settings.
  const projetId = projet?.id;
  const params = catalogue.params;
  useEffect(() => {
    const courant = projetRef.current;
    if (!projetId || !params || !courant) return;
    let actif = true;
    const avant = courant.lignes;
    tauxTvaDevis(courant, params)
      .then((tva) => normaliserLots(avant, tva))
      .then((lignes) => {
        if (!actif || !structureChangee(avant, lignes)) return;
        if (projetRef.current?.lignes !== avant) return;
        setProjet((p) => ({ ...p, lignes }));
        const lot = premierLotRacine(lignes);
        if (lot) setOuvertes((o) => new Set([...o, lot]));
      })
      .catch((e: unknown) => journaliserErreur(e));
    return () => {
      actif = false;
    };
  }, [projetId, params, setProjet]);

  // Deleted quotes, announced by the host on the tombstone channel.
  useEffect(
    () =>
      subscribe("bus", (donnees) => {
        const d = donnees as { canal?: unknown; message?: { type?: unknown; id?: unknown } } | null;
        if (d?.canal === CANAL_TOMBSTONES && d.message?.type === "projet-supprime" && typeof d.message.id === "string") {
          supprimes.current.add(d.message.id);
        }
      }),
    [],
  );

  // A read-only tab follows the stored quote, so that taking over never starts from a stale copy.
  useEffect(() => {
    if (!id || !lectureSeule) return;
    let actif = true;
    const relire = () =>
      lireProjet(id).then(
        (d) => {
          if (actif && (d || projetRef.current)) prendre(d);
        },
        (e: unknown) => journaliserErreur(e),
      );
    void relire();
    const desabonner = subscribe("tables", (tables) => {
      if (Array.isArray(tables) && tables.includes("projets")) void relire();
    });
    return () => {
      actif = false;
      desabonner();
    };
  }, [id, lectureSeule, prendre]);

  // Serialising a long quote costs more than a frame: compared on the deferred copy, off the keystroke.
  const projetDiffere = useDeferredValue(projet);
  const serialisationCourante = useMemo(() => (projetDiffere ? serialiser(projetDiffere) : null), [projetDiffere]);
  const dirty = projetDiffere !== null && serialisationCourante !== instantane;
  const dirtyRef = useRef(dirty);
  dirtyRef.current = dirty;

  // Automatic save 3 s after the last change of a dirty, owned copy.
  useEffect(() => {
    if (!dirty || !params || !proprietaire) return;
    const minuteur = setTimeout(() => void boucle.sauvegarder("auto"), ATTENTE_AUTOSAVE_MS);
    return () => clearTimeout(minuteur);
  }, [projet, dirty, params, proprietaire, boucle]);

  // Unload guard, and a save when the page is hidden.
  useEffect(() => {
    const avantDechargement = (ev: BeforeUnloadEvent) => {
      if (!dirtyRef.current || !proprietaireRef.current) return;
      ev.preventDefault();
      ev.returnValue = "";
    };
    const masquee = () => {
      if (document.visibilityState === "visible") return;
      if (dirtyRef.current && proprietaireRef.current) void boucle.sauvegarder("auto");
    };
    window.addEventListener("beforeunload", avantDechargement);
    window.addEventListener("pagehide", masquee);
    document.addEventListener("visibilitychange", masquee);
    return () => {
      window.removeEventListener("beforeunload", avantDechargement);
      window.removeEventListener("pagehide", masquee);
      document.removeEventListener("visibilitychange", masquee);
      // Leaving the quote keeps nothing unsaved.
      if (dirtyRef.current && proprietaireRef.current) void boucle.sauvegarder("auto");
    };
  }, [boucle]);

  const prendreControleOnglet = useCallback(() => verrou?.prendreControle(), [verrou]);

  return {
    projet,
    setProjet,
    projetRef,
    chargementErreur,
    dirty,
    statutSave,
    afficherStatut,
    sauvegarder,
    marquerCommeSauvegarde,
    estProprietaireOnglet: proprietaire,
    autreOngletEdite: etatVerrou.autreOngletActif,
    enResolutionOnglet: etatVerrou.enResolution,
    lectureSeule,
    prendreControleOnglet,
    ouvertes,
    setOuvertes,
    derives,
    catalogue,
  };
}

export type CycleDevis = ReturnType<typeof useCycleDevis>;
