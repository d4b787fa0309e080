// One editing tab per quote: the tabs talk over the host's bus relay and agree on a single owner.
// Only the owner stores the quote; the others are read-only until they take over.
import { publierBus, subscribe } from "../../bridge";

export const CANAL_VERROU = "merovak:devis-editor-lock";
export const ATTENTE_RESOLUTION_MS = 180;
export const INTERVALLE_BATTEMENT_MS = 2000;
export const PEREMPTION_MS = 5500;

export type MessageVerrou =
  | { type: "query"; projetId: string; from: string }
  | { type: "answer"; projetId: string; ownerId: string; ts: number; to: string }
  | { type: "claim" | "steal" | "heartbeat"; projetId: string; ownerId: string; ts: number }
  | { type: "release"; projetId: string; ownerId: string };

export interface EtatVerrou {
  enResolution: boolean;
  estProprietaire: boolean;
  autreOngletActif: boolean;
}

/** The bus as the lock sees it: messages of its channel only, never its own. */
export interface BusVerrou {
  publier(message: MessageVerrou): void;
  ecouter(f: (message: unknown) => void): () => void;
}

export interface VerrouOnglet {
  readonly idProprietaire: string;
  getState(): EtatVerrou;
  subscribe(f: () => void): () => void;
  prendreControle(): void;
  dispose(): void;
}

export function busHote(): BusVerrou {
  return {
    publier: (message) => {
      publierBus(CANAL_VERROU, message).catch((e: unknown) => console.error("[merovak] Verrou d’onglet :", e));
    },
    ecouter: (f) =>
      subscribe("bus", (donnees) => {
        const d = donnees as { canal?: unknown; message?: unknown } | null;
        if (d?.canal === CANAL_VERROU) f(d.message);
      }),
  };
}

export function nouvelIdProprietaire(): string {
  const c = globalThis.crypto;
  if (c && typeof c.randomUUID === "function") return c.randomUUID();
  return `owner-${Math.random().toString(36).slice(2)}-${Date.now()}`;
}

const TYPES = new Set(["query", "answer", "claim", "steal", "heartbeat", "release"]);

function lireMessage(brut: unknown, projetId: string): MessageVerrou | null {
  if (typeof brut !== "object" || brut === null) return null;
  const m = brut as { type?: unknown; projetId?: unknown };
  if (typeof m.type !== "string" || !TYPES.has(m.type) || m.projetId !== projetId) return null;
  return brut as MessageVerrou;
}

/**
 * A follower whose owner released the quote decides again as a newly opened tab would: it asks,
 * waits, and claims only when no live owner answered. Two followers claiming together settle it
 * by the smaller id, as two tabs opening at once do.
 */
export function creerVerrouOnglet(
  projetId: string,
  bus: BusVerrou = busHote(),
  idProprietaire: string = nouvelIdProprietaire(),
): VerrouOnglet {
  let enResolution = true;
  let estProprietaire = false;
  let autre: { id: string; vuLe: number } | null = null;
  let dispose = false;
  let attente: ReturnType<typeof setTimeout> | null = null;
  let battement: ReturnType<typeof setInterval> | null = null;
  const ecouteurs = new Set<() => void>();

  const autreActif = (): boolean =>
    !estProprietaire && autre !== null && autre.id !== idProprietaire && Date.now() - autre.vuLe < PEREMPTION_MS;

  const notifier = () => {
    for (const f of [...ecouteurs]) f();
  };

  const arreterBattement = () => {
    if (battement !== null) clearInterval(battement);
    battement = null;
  };

  const revendiquer = (type: "claim" | "steal") => {
    if (attente !== null) clearTimeout(attente);
    attente = null;
    enResolution = false;
    estProprietaire = true;
    autre = null;
    bus.publier({ type, projetId, ownerId: idProprietaire, ts: Date.now() });
    arreterBattement();
    battement = setInterval(() => {
      if (estProprietaire && !dispose) bus.publier({ type: "heartbeat", projetId, ownerId: idProprietaire, ts: Date.now() });
    }, INTERVALLE_BATTEMENT_MS);
    notifier();
  };

  const ceder = (id: string, ts: number) => {
    if (id === idProprietaire) return;
    const possedait = estProprietaire;
    if (attente !== null) clearTimeout(attente);
    attente = null;
    enResolution = false;
    estProprietaire = false;
    autre = { id, vuLe: ts };
    arreterBattement();
    if (possedait) bus.publier({ type: "release", projetId, ownerId: idProprietaire });
    notifier();
  };

  const resoudre = () => {
    enResolution = true;
    bus.publier({ type: "query", projetId, from: idProprietaire });
    attente = setTimeout(() => {
      attente = null;
      if (dispose || estProprietaire) {
        enResolution = false;
        notifier();
        return;
      }
      if (autreActif()) {
        enResolution = false;
        notifier();
        return;
      }
      revendiquer("claim");
    }, ATTENTE_RESOLUTION_MS);
  };

  const recevoir = (brut: unknown) => {
    if (dispose) return;
    const m = lireMessage(brut, projetId);
    if (!m) return;
    switch (m.type) {
      case "query":
        if (m.from !== idProprietaire && estProprietaire) {
          bus.publier({ type: "answer", projetId, ownerId: idProprietaire, ts: Date.now(), to: m.from });
        }
        return;
      case "answer":
        if (m.to === idProprietaire && m.ownerId !== idProprietaire) ceder(m.ownerId, Date.now());
        return;
      case "claim":
      case "heartbeat":
        if (m.ownerId === idProprietaire) return;
        if (estProprietaire) {
          if (m.ownerId < idProprietaire) ceder(m.ownerId, Date.now());
          return;
        }
        // A pending wait ends by finding this owner active and standing down.
        autre = { id: m.ownerId, vuLe: Date.now() };
        enResolution = false;
        notifier();
        return;
      case "steal":
        ceder(m.ownerId, Date.now());
        return;
      case "release":
        if (autre !== null && m.ownerId === autre.id) {
          autre = null;
          if (!estProprietaire && attente === null) resoudre();
          notifier();
        }
        return;
    }
  };

  const desabonner = bus.ecouter(recevoir);
  resoudre();

  return {
    idProprietaire,
    getState: () => ({ enResolution, estProprietaire, autreOngletActif: autreActif() }),
    subscribe(f) {
      ecouteurs.add(f);
      return () => ecouteurs.delete(f);
    },
    prendreControle() {
      if (!dispose) revendiquer("steal");
    },
    dispose() {
      if (dispose) return;
      dispose = true;
      if (attente !== null) clearTimeout(attente);
      attente = null;
      arreterBattement();
      if (estProprietaire) bus.publier({ type: "release", projetId, ownerId: idProprietaire });
      estProprietaire = false;
      desabonner();
      ecouteurs.clear();
    },
  };
}
