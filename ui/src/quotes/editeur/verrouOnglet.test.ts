import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { creerVerrouOnglet, type BusVerrou, type MessageVerrou, type VerrouOnglet } from "./verrouOnglet";

// The host's relay: every message reaches every other tab a millisecond later, never its sender.
function relais() {
  const onglets = new Set<{ f: (m: unknown) => void }>();
  const journal: MessageVerrou[] = [];
  const bus = (): BusVerrou => {
    const moi = { f: (_m: unknown) => {} };
    return {
      publier(message) {
        journal.push(message);
        for (const o of onglets) if (o !== moi) setTimeout(() => o.f(message), 1);
      },
      ecouter(f) {
        moi.f = f;
        onglets.add(moi);
        return () => onglets.delete(moi);
      },
    };
  };
  return { bus, journal };
}

const etat = (v: VerrouOnglet) => {
  const { enResolution, estProprietaire, autreOngletActif } = v.getState();
  return { enResolution, estProprietaire, autreOngletActif };
};
const PROPRIETAIRE = { enResolution: false, estProprietaire: true, autreOngletActif: false };
const SUIVEUR = { enResolution: false, estProprietaire: false, autreOngletActif: true };

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe("verrou d’onglet de l’éditeur", () => {
  it("un onglet seul devient propriétaire après l’attente et bat toutes les 2 s", () => {
    const { bus, journal } = relais();
    const a = creerVerrouOnglet("p1", bus(), "a");
    expect(etat(a)).toEqual({ enResolution: true, estProprietaire: false, autreOngletActif: false });
    vi.advanceTimersByTime(180);
    expect(etat(a)).toEqual(PROPRIETAIRE);
    vi.advanceTimersByTime(4000);
    expect(journal.map((m) => m.type)).toEqual(["query", "claim", "heartbeat", "heartbeat"]);
    a.dispose();
    expect(journal.at(-1)).toEqual({ type: "release", projetId: "p1", ownerId: "a" });
  });

  it("un second onglet reçoit la réponse du propriétaire et reste en lecture seule", () => {
    const { bus } = relais();
    const a = creerVerrouOnglet("p1", bus(), "a");
    vi.advanceTimersByTime(200);
    const b = creerVerrouOnglet("p1", bus(), "b");
    vi.advanceTimersByTime(200);
    expect(etat(a)).toEqual(PROPRIETAIRE);
    expect(etat(b)).toEqual(SUIVEUR);
    // Heartbeats keep the follower's view of the owner fresh.
    vi.advanceTimersByTime(10_000);
    expect(etat(b)).toEqual(SUIVEUR);
  });

  it.each([
    ["a", "b"],
    ["b", "a"],
  ])("deux ouvertures simultanées : le plus petit id garde le devis (%s puis %s)", (premier, second) => {
    const { bus } = relais();
    const x = creerVerrouOnglet("p1", bus(), premier);
    const y = creerVerrouOnglet("p1", bus(), second);
    // Both waits end before either claim arrives: both claim.
    vi.advanceTimersByTime(180);
    vi.advanceTimersByTime(50);
    const [petit, grand] = premier < second ? [x, y] : [y, x];
    expect(etat(petit)).toEqual(PROPRIETAIRE);
    expect(etat(grand)).toEqual(SUIVEUR);
  });

  it("prendre le contrôle rend l’ancien propriétaire lecteur sur-le-champ", () => {
    const { bus } = relais();
    const a = creerVerrouOnglet("p1", bus(), "a");
    vi.advanceTimersByTime(200);
    const b = creerVerrouOnglet("p1", bus(), "b");
    vi.advanceTimersByTime(200);
    const vus: boolean[] = [];
    a.subscribe(() => vus.push(a.getState().estProprietaire));
    b.prendreControle();
    expect(etat(b)).toEqual(PROPRIETAIRE);
    vi.advanceTimersByTime(1);
    expect(etat(a)).toEqual(SUIVEUR);
    expect(vus).toEqual([false]);
    // The former owner's release must not make the new owner give up.
    vi.advanceTimersByTime(5000);
    expect(etat(b)).toEqual(PROPRIETAIRE);
    expect(etat(a)).toEqual(SUIVEUR);
  });

  it("quand le propriétaire libère, un seul des suiveurs reprend le devis", () => {
    const { bus } = relais();
    const a = creerVerrouOnglet("p1", bus(), "a");
    vi.advanceTimersByTime(200);
    const c = creerVerrouOnglet("p1", bus(), "c");
    const b = creerVerrouOnglet("p1", bus(), "b");
    vi.advanceTimersByTime(200);
    expect([etat(b), etat(c)]).toEqual([SUIVEUR, SUIVEUR]);
    a.dispose();
    vi.advanceTimersByTime(300);
    expect(etat(b)).toEqual(PROPRIETAIRE);
    expect(etat(c)).toEqual(SUIVEUR);
  });

  it("un propriétaire disparu sans libérer n’est plus actif après 5,5 s, sans prise automatique", () => {
    const { bus } = relais();
    const b = creerVerrouOnglet("p1", bus(), "b");
    const externe = bus();
    externe.ecouter(() => {});
    externe.publier({ type: "heartbeat", projetId: "p1", ownerId: "a", ts: 0 });
    vi.advanceTimersByTime(200);
    expect(etat(b)).toEqual(SUIVEUR);
    vi.advanceTimersByTime(5400);
    expect(etat(b)).toEqual({ enResolution: false, estProprietaire: false, autreOngletActif: false });
  });

  it("ignore les messages d’un autre devis ou d’un type inconnu", () => {
    const { bus } = relais();
    const a = creerVerrouOnglet("p1", bus(), "b");
    const externe = bus();
    externe.ecouter(() => {});
    externe.publier({ type: "steal", projetId: "p2", ownerId: "a", ts: 0 });
    externe.publier({ type: "prise", projetId: "p1", ownerId: "a" } as unknown as MessageVerrou);
    vi.advanceTimersByTime(200);
    expect(etat(a)).toEqual(PROPRIETAIRE);
  });
});
