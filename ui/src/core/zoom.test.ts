import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const hote = vi.hoisted(() => ({
  prefs: new Map<string, string>(),
  invoke: vi.fn<(commande: string, args?: Record<string, unknown>) => Promise<unknown>>(),
}));

vi.mock("../bridge", () => ({
  estHote: () => window.__MEROVAK_HOST__ != null,
  chargerPrefs: () => Promise.resolve(),
  lirePref: (cle: string) => hote.prefs.get(cle) ?? null,
  ecrirePref: (cle: string, valeur: string) => {
    hote.prefs.set(cle, valeur);
    return Promise.resolve();
  },
  invoke: hote.invoke,
}));

const { actionZoom, appliquerZoomBureau, CLE_ZOOM, facteurSuivant, lireFacteurZoom } = await import("./zoom");

describe("facteur de zoom lu depuis la valeur stockée", () => {
  it.each([
    [null, 0.7],
    ["", 0.7],
    ["abc", 0.7],
    ["Infinity", 0.7],
    ["NaN", 0.7],
    ["0.85", 0.85],
    ["2", 1.2],
    ["0.1", 0.7],
    ["-3", 0.7],
  ])("%j → %d", (stocke, attendu) => {
    expect(lireFacteurZoom(stocke)).toBe(attendu);
  });
});

describe("pas de zoom", () => {
  it.each([
    ["0.7", "reduire", 0.7],
    ["0.7", "agrandir", 0.75],
    ["0.85", "agrandir", 0.9], // 0.85 + 0.05 is 0.8999999… before rounding
    ["0.8", "reduire", 0.75],
    ["1.2", "agrandir", 1.2],
    ["1.18", "agrandir", 1.2],
    ["2", "reduire", 1.15],
    ["abc", "agrandir", 0.75],
    [null, "reduire", 0.7],
    ["1.1", "reinitialiser", 0.7],
  ] as const)("%j puis %s → %d", (stocke, action, attendu) => {
    expect(facteurSuivant(stocke, action)).toBe(attendu);
  });
});

describe("touches de zoom", () => {
  const touche = (key: string, code: string, mods: { ctrlKey?: boolean; metaKey?: boolean } = { ctrlKey: true }) => ({
    key,
    code,
    ctrlKey: false,
    metaKey: false,
    ...mods,
  });
  it.each([
    [touche("=", "Equal"), "agrandir"],
    [touche("+", "Equal"), "agrandir"],
    [touche("+", "NumpadAdd"), "agrandir"],
    [touche("=", "Equal", { metaKey: true }), "agrandir"],
    [touche("-", "Minus"), "reduire"],
    [touche("_", "Minus"), "reduire"],
    [touche("-", "NumpadSubtract"), "reduire"],
    [touche("0", "Digit0"), "reinitialiser"],
    [touche("Insert", "Numpad0"), "reinitialiser"],
    [touche("=", "Equal", {}), null],
    [touche("a", "KeyA"), null],
  ])("%j → %s", (ev, attendu) => {
    expect(actionZoom(ev)).toBe(attendu);
  });
});

describe("appliquerZoomBureau", () => {
  beforeEach(() => {
    hote.prefs.clear();
    hote.invoke.mockReset();
    window.__MEROVAK_HOST__ = { mode: "headless", version: "0.2.0" };
  });
  afterEach(() => {
    delete window.__MEROVAK_HOST__;
  });

  const presser = (key: string) => {
    const ev = new KeyboardEvent("keydown", { key, ctrlKey: true, cancelable: true });
    window.dispatchEvent(ev);
    return ev;
  };
  const attendreAppels = () => new Promise((r) => setTimeout(r, 0));

  it("ne fait rien hors de l’hôte", async () => {
    delete window.__MEROVAK_HOST__;
    await appliquerZoomBureau();
    expect(hote.invoke).not.toHaveBeenCalled();
  });

  it("sans zoom natif : avertit une fois et ne lie aucune touche", async () => {
    const panne = new Error("pas de web view");
    hote.invoke.mockRejectedValue(panne);
    const avertir = vi.spyOn(console, "warn").mockImplementation(() => {});
    hote.prefs.set(CLE_ZOOM, "2");

    await appliquerZoomBureau();
    expect(hote.invoke).toHaveBeenCalledWith("native/set_webview_zoom", { facteur: 1.2 });
    expect(avertir).toHaveBeenCalledWith("Zoom desktop indisponible :", panne);

    const ev = presser("=");
    await attendreAppels();
    expect(ev.defaultPrevented).toBe(false);
    expect(hote.invoke).toHaveBeenCalledTimes(1);
    expect(hote.prefs.get(CLE_ZOOM)).toBe("2");
  });

  it("chaque touche stocke puis applique le nouveau facteur", async () => {
    hote.invoke.mockImplementation((_c, args) => Promise.resolve(args));
    hote.prefs.set(CLE_ZOOM, "abc");
    await appliquerZoomBureau();
    expect(hote.invoke).toHaveBeenLastCalledWith("native/set_webview_zoom", { facteur: 0.7 });

    const suite: [string, string][] = [
      ["=", "0.75"],
      ["+", "0.8"],
      ["-", "0.75"],
      ["0", "0.7"],
      ["-", "0.7"],
    ];
    for (const [key, attendu] of suite) {
      const ev = presser(key);
      expect(ev.defaultPrevented).toBe(true);
      await attendreAppels();
      expect(hote.prefs.get(CLE_ZOOM)).toBe(attendu);
      expect(hote.invoke).toHaveBeenLastCalledWith("native/set_webview_zoom", { facteur: Number(attendu) });
    }
  });
});
