import { afterEach, describe, expect, it, vi } from "vitest";
import { enregistrerCacheHorsLigne } from "./cacheHorsLigne";

function conteneurFactice(controleur: object | null) {
  const cible = new EventTarget();
  return Object.assign(cible, {
    controller: controleur,
    register: vi.fn(() => Promise.resolve({})),
  });
}

afterEach(() => {
  vi.unstubAllEnvs();
  Reflect.deleteProperty(navigator, "serviceWorker");
});

describe("enregistrerCacheHorsLigne", () => {
  // [page déjà contrôlée, changements de contrôleur, rechargements attendus]
  it.each([
    [false, 1, 0], // first install claims the page: same files, no reload
    [false, 2, 1], // a later update does reload
    [true, 1, 1],
    [true, 3, 1], // never a reload loop
  ])("contrôlée : %s, %i changement(s) → %i rechargement(s)", (controlee, changements, attendus) => {
    vi.stubEnv("PROD", true);
    const conteneur = conteneurFactice(controlee ? {} : null);
    Object.defineProperty(navigator, "serviceWorker", { value: conteneur, configurable: true });
    const recharger = vi.fn();

    enregistrerCacheHorsLigne(recharger);
    expect(conteneur.register).toHaveBeenCalledWith("/sw.js", { scope: "/", type: "classic" });
    for (let i = 0; i < changements; i++) conteneur.dispatchEvent(new Event("controllerchange"));
    expect(recharger).toHaveBeenCalledTimes(attendus);
  });
});
