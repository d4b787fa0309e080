// The quote editor's document lifecycle: create or open the quote's editing session in the host,
// follow its copy, know when it is unsaved, ask the host to save it (by the user, after a pause, when
// the page hides or is left), drop a deleted quote, and keep a single editing tab per quote.
import { useCallback, useEffect, useMemo, useRef, useState, useSyncExternalStore } from "react";
import { useNavigate } from "react-router";
import { invoke, subscribe } from "../../bridge";
import { useDevisCatalogue } from "../../core/catalogue/DevisCatalogueProvider";
import { journaliserErreur } from "../../core/erreurs";
import type { Devis } from "../../core/records";
import { CANAL_TOMBSTONES } from "../projets";
import { BoucleSauvegarde, type ModeSauvegarde } from "./boucleSauvegarde";
import { contribuerAuCorpus } from "./corpus";
import { creationPartagee } from "./creation";
import { ClientSession, type Operation, type Patch, type VuePage } from "./session";
import { creerVerrouOnglet, type EtatVerrou, type VerrouOnglet } from "./verrouOnglet";

export const ATTENTE_AUTOSAVE_MS = 3000;
export const TEXTE_INTROUVABLE =
  "Ce devis est introuvable. Il a peut-être été supprimé ou la sauvegarde locale a été effacée.";
export const TEXTE_CREATION_IMPOSSIBLE = "Impossible de créer un nouveau devis. Réessayez.";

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

const AUCUN = () => () => {};

/** The session of quote `id`: its client and what the page shows of its copy (null until opened). The
 * rows read their own lines from the client, so typing in a line does not draw the page again. */
function useSession(id: string | null, setErreur: (t: string) => void, surErreur: (e: unknown) => void) {
  const [client, setClient] = useState<ClientSession | null>(null);
  useEffect(() => {
    if (!id) return;
    let actif = true;
    const c = new ClientSession(id, surErreur);
    c.ouvrir().then(
      () => actif && setClient(c),
      (e: unknown) => {
        journaliserErreur(e);
        if (actif) setErreur(TEXTE_INTROUVABLE);
      },
    );
    return () => {
      actif = false;
      c.fermer();
      setClient(null);
    };
  }, [id, setErreur, surErreur]);
  const etat = useSyncExternalStore(client?.ecouter ?? AUCUN, client?.lirePage ?? (() => null));
  return { client, etat };
}

type Ref<T> = { readonly current: T };

/** The save loop of the session's client: stores the host's copy, one save at a time. */
function useBoucle(
  clientRef: Ref<ClientSession | null>,
  catalogueRef: Ref<ReturnType<typeof useDevisCatalogue>>,
  proprietaireRef: Ref<boolean>,
  supprimes: Ref<Set<string>>,
  afficherStatut: (texte: string, dureeMs: number) => void,
  setAbandonne: (v: boolean) => void,
): BoucleSauvegarde {
  return useMemo(
    () =>
      new BoucleSauvegarde({
        lire: () => {
          const c = clientRef.current;
          const d = c?.lire();
          return {
            projet: c && d ? { ...d.entete, lignes: [] } : null,
            parametres: catalogueRef.current.params,
            proprietaire: proprietaireRef.current,
          };
        },
        estSupprime: (pid) => supprimes.current.has(pid),
        // The copy lives in the host: a change made while storing is an edit this page sent meanwhile
        // (the save's own answer, or a catalogue re-pricing, is not one).
        serialiser: () => String(clientRef.current?.lire()?.editions ?? 0),
        preparer: async (p) => p,
        stocker: async (p) => {
          const c = clientRef.current;
          if (!c) return p;
          const r = await c.enregistrer();
          return { ...p, statut: r.statut };
        },
        surStocke: () => {},
        abandonner: () => setAbandonne(true),
        statut: afficherStatut,
        contribuer: (stocke) => contribuerAuCorpus(stocke.id),
        refus: () => clientRef.current?.refusEnCours() ?? null,
      }),
    [clientRef, catalogueRef, proprietaireRef, supprimes, afficherStatut, setAbandonne],
  );
}

/** A new quote (`id` null): the host creates it, then the editor opens it at its own address. */
function useCreation(id: string | null, navigate: Ref<(chemin: string, options: { replace: boolean }) => void>, setErreur: (t: string) => void) {
  useEffect(() => {
    if (id !== null) return;
    let actif = true;
    creationPartagee(() => invoke<{ id: string }>("sessions/creer") as unknown as Promise<Devis>).then(
      (d) => {
        if (actif) navigate.current(`/devis/${d.id}`, { replace: true });
      },
      (e: unknown) => {
        journaliserErreur(e);
        if (actif) setErreur(TEXTE_CREATION_IMPOSSIBLE);
      },
    );
    return () => {
      actif = false;
    };
  }, [id, navigate, setErreur]);
}

/** Saves an unsaved, owned copy (`aSauver`) after a pause, when the page hides and when it is left; warns before unloading it. */
function useSauvegardeAuto(
  client: ClientSession | null,
  aSauver: boolean,
  boucle: BoucleSauvegarde,
  dirtyRef: Ref<boolean>,
  proprietaireRef: Ref<boolean>,
) {
  // Automatic save 3 s after the last change of an unsaved, owned copy (the host's answers to it do not
  // restart the wait). Heard from the client: a keystroke does not draw the page.
  useEffect(() => {
    if (!client || !aSauver) return;
    const sauver = () => void boucle.sauvegarder("auto");
    let minuteur = setTimeout(sauver, ATTENTE_AUTOSAVE_MS);
    let editions = client.lire()?.editions ?? 0;
    const arreter = client.ecouter(() => {
      const e = client.lire()?.editions ?? 0;
      if (e === editions) return;
      editions = e;
      clearTimeout(minuteur);
      minuteur = setTimeout(sauver, ATTENTE_AUTOSAVE_MS);
    });
    return () => {
      arreter();
      clearTimeout(minuteur);
    };
  }, [client, aSauver, boucle]);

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
      // Leaving the quote keeps nothing unsaved (the session closes after this save is sent).
      if (dirtyRef.current && proprietaireRef.current) void boucle.sauvegarder("auto");
    };
  }, [boucle, dirtyRef, proprietaireRef]);
}

export function useCycleDevis(id: string | null) {
  const catalogue = useDevisCatalogue();
  // The router may hand out a new navigate function on any location change; opening runs once per id.
  const naviguer = useNavigate();
  const navigate = useRef(naviguer);
  navigate.current = naviguer;
  const [chargementErreur, setChargementErreur] = useState("");
  const [statutSave, setStatutSave] = useState("");
  const [abandonne, setAbandonne] = useState(false);
  const [ouvertes, setOuvertes] = useState<ReadonlySet<string>>(() => new Set());
  const supprimes = useRef(new Set<string>());
  const catalogueRef = useRef(catalogue);
  catalogueRef.current = catalogue;

  const minuteurStatut = useRef<ReturnType<typeof setTimeout> | null>(null);
  const afficherStatut = useCallback((texte: string, dureeMs: number) => {
    if (minuteurStatut.current) clearTimeout(minuteurStatut.current);
    setStatutSave(texte);
    minuteurStatut.current = setTimeout(() => setStatutSave(""), dureeMs);
  }, []);
  useEffect(() => () => {
    if (minuteurStatut.current) clearTimeout(minuteurStatut.current);
  }, []);

  const surErreurSession = useCallback((e: unknown) => {
    journaliserErreur(e);
    afficherStatut(e instanceof Error ? e.message : String(e), 4000);
  }, [afficherStatut]);
  const { client, etat } = useSession(abandonne ? null : id, setChargementErreur, surErreurSession);
  const clientRef = useRef(client);
  clientRef.current = client;
  const etatSession: VuePage | null = abandonne ? null : etat;
  /** The whole copy as it is now, lines included (for actions; not for drawing). */
  const lireSession = useCallback(() => clientRef.current?.lire() ?? null, []);

  const { etat: etatVerrou, verrou } = useVerrou(id);
  const proprietaire = etatVerrou.estProprietaire;
  const proprietaireRef = useRef(proprietaire);
  proprietaireRef.current = proprietaire;
  const lectureSeule = !etatVerrou.estProprietaire && !etatVerrou.enResolution;

  /** The quote's record without its lines: what the header and follow-up tab show. */
  const projet = useMemo(() => (etatSession ? ({ ...etatSession.entete, lignes: [] }) : null), [etatSession?.entete]);
  // The whole quote, for callbacks that need it (documents, corpus, other panels).
  const projetRef = useMemo(() => ({ get current(): Devis | null { return clientRef.current?.devis() ?? null; } }), []);

  const envoyer = useCallback((operation: Operation): Promise<Patch | null> => {
    const c = clientRef.current;
    if (!c) return Promise.resolve(null);
    return c.envoyer(operation).catch(() => null);
  }, []);

  const synchroniser = useCallback(() => clientRef.current?.apresEnvois() ?? Promise.resolve(), []);

  const boucle = useBoucle(clientRef, catalogueRef, proprietaireRef, supprimes, afficherStatut, setAbandonne);
  const sauvegarder = useCallback((mode: ModeSauvegarde = "manual") => boucle.sauvegarder(mode), [boucle]);


  useCreation(id, navigate, setChargementErreur);

  // The first lot at the root opens with the quote.
  const ouverte = useRef<string | null>(null);
  useEffect(() => {
    if (!etatSession || !client || ouverte.current === id) return;
    ouverte.current = id;
    const lot = etatSession.rangees.find((r) => r.profondeur === 0 && client.entree(r.id)?.ligne.type_ligne === "section");
    if (lot) setOuvertes(new Set([lot.id]));
  }, [etatSession, client, id]);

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

  const dirty = !!etatSession?.modifie;
  const dirtyRef = useRef(dirty);
  dirtyRef.current = dirty;
  const params = catalogue.params;


  useSauvegardeAuto(client, dirty && !!params && proprietaire, boucle, dirtyRef, proprietaireRef);

  const prendreControleOnglet = useCallback(() => verrou?.prendreControle(), [verrou]);

  return {
    projet,
    projetRef,
    session: etatSession,
    /** The client the rows read their lines from (null until opened). */
    source: abandonne ? null : client,
    lireSession,
    envoyer,
    synchroniser,
    chargementErreur,
    dirty,
    statutSave,
    afficherStatut,
    sauvegarder,
    estProprietaireOnglet: proprietaire,
    autreOngletEdite: etatVerrou.autreOngletActif,
    enResolutionOnglet: etatVerrou.enResolution,
    lectureSeule,
    prendreControleOnglet,
    ouvertes,
    setOuvertes,
    catalogue,
  };
}

export type CycleDevis = ReturnType<typeof useCycleDevis>;
