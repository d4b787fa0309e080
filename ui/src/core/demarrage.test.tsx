import { act } from "react";
import { describe, expect, it, vi } from "vitest";
import { rendre } from "../test/rendu";

const hote = vi.hoisted(() => ({
  abonnes: new Map<string, (donnees: unknown) => void>(),
  etat: { etat: "en_cours" } as unknown,
  relances: 0,
}));

vi.mock("../bridge", () => ({
  invoke: (commande: string) => {
    if (commande === "boot/relancer") hote.relances += 1;
    return commande === "boot/etat" || commande === "boot/relancer"
      ? Promise.resolve(hote.etat)
      : Promise.reject(new Error(commande));
  },
  subscribe: (nom: string, f: (donnees: unknown) => void) => {
    hote.abonnes.set(nom, f);
    return () => hote.abonnes.delete(nom);
  },
}));

const { CLE_ERREUR_DEMARRAGE, suivreDemarrage } = await import("./demarrage");
const { BandeauErreurDemarrage } = await import("./BandeauErreurDemarrage");

describe("échec du démarrage", () => {
  it("arrivé après le premier rendu : stocké, journalisé une fois, affiché, puis masqué", async () => {
    const console_ = vi.spyOn(console, "error").mockImplementation(() => {});
    suivreDemarrage();
    const { conteneur, demonter } = await rendre(<BandeauErreurDemarrage />);
    expect(conteneur.innerHTML).toBe("");

    const message = "Un problème est survenu au démarrage (base de données).";
    await act(async () => {
      hote.abonnes.get("boot")?.({ etat: "echec", message });
      hote.abonnes.get("boot")?.({ etat: "echec", message });
    });

    expect(sessionStorage.getItem(CLE_ERREUR_DEMARRAGE)).toBe(message);
    const journal = console_.mock.calls.filter((c) => c[0] === "[merovak:boot]");
    expect(journal).toHaveLength(1);
    expect((journal[0]?.[1] as Error).message).toBe(message);
    expect(conteneur.querySelector('[role="alert"]')?.textContent).toContain(message);

    await act(async () => conteneur.querySelector<HTMLButtonElement>('button[aria-label="Masquer"]')?.click());
    expect(sessionStorage.getItem(CLE_ERREUR_DEMARRAGE)).toBeNull();
    expect(conteneur.innerHTML).toBe("");
    demonter();
  });

  it("« Réessayer » relance la chaîne ; un démarrage réussi efface l’ancien échec", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    sessionStorage.setItem(CLE_ERREUR_DEMARRAGE, "échec précédent");
    const { conteneur, demonter } = await rendre(<BandeauErreurDemarrage />);
    const avant = hote.relances;
    hote.etat = { etat: "en_cours" };
    const reessayer = [...conteneur.querySelectorAll("button")].find((b) => b.textContent === "Réessayer");
    await act(async () => reessayer?.click());
    expect(hote.relances).toBe(avant + 1);
    expect(conteneur.innerHTML).toBe("");

    // The new run fails again: the banner comes back; then a run succeeds: it goes.
    await act(async () => hote.abonnes.get("boot")?.({ etat: "echec", message: "encore" }));
    expect(conteneur.querySelector('[role="alert"]')?.textContent).toContain("encore");
    await act(async () => hote.abonnes.get("boot")?.({ etat: "ok" }));
    expect(conteneur.innerHTML).toBe("");
    demonter();
  });

  it("un message déjà stocké s’affiche dès le montage", async () => {
    sessionStorage.setItem(CLE_ERREUR_DEMARRAGE, "échec précédent");
    const { conteneur, demonter } = await rendre(<BandeauErreurDemarrage />);
    expect(conteneur.querySelector('[role="alert"] p')?.textContent).toBe("échec précédent");
    demonter();
    sessionStorage.clear();
  });
});
