import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { rendre } from "../test/rendu";

// The host's side as the page sees it: commands, the progress stream and the preferences store.
const hote = vi.hoisted(() => ({
  dansHote: true,
  misesAJour: true,
  offre: null as unknown,
  echecInstallation: null as string | null,
  appels: [] as string[],
  prefs: new Map<string, string>(),
  progression: null as ((d: unknown) => void) | null,
  evenements: [] as unknown[],
}));

vi.mock("../bridge", () => ({
  estHote: () => hote.dansHote,
  invoke: async (commande: string) => {
    hote.appels.push(commande);
    if (commande === "miseajour/verifier") return hote.offre;
    if (commande === "miseajour/installer") {
      for (const e of hote.evenements) hote.progression?.(e);
      if (hote.echecInstallation !== null) throw new Error(hote.echecInstallation);
      return { installee: true };
    }
    if (commande === "app/info") {
      if (hote.appels.filter((c) => c === "processus/redemarrer").length > 0) throw new Error("hors ligne");
      return { misesAJour: hote.misesAJour };
    }
    return null;
  },
  subscribe: (nom: string, f: (d: unknown) => void) => {
    if (nom === "progress") hote.progression = f;
    return () => {
      hote.progression = null;
    };
  },
  lirePref: (cle: string) => hote.prefs.get(cle) ?? null,
  ecrirePref: async (cle: string, valeur: string) => {
    hote.prefs.set(cle, valeur);
  },
}));

const { pourcentage, installerMiseAJour, verifierMiseAJour, estIgnoree, ignorer, CLE_IGNOREE } = await import("./miseAJour");
const { BandeauMiseAJour } = await import("./BandeauMiseAJour");

const OFFRE = { version: "0.3.0", notes: "Corrections\nPDF", date: "2026-12-01" };

beforeEach(() => {
  hote.misesAJour = true;
  hote.dansHote = true;
  hote.offre = OFFRE;
  hote.echecInstallation = null;
  hote.appels = [];
  hote.prefs = new Map();
  hote.evenements = [];
});
afterEach(() => {
  vi.useRealTimers();
  document.body.innerHTML = "";
});

describe("pourcentage", () => {
  it.each([
    [{ downloaded: 0, total: null }, null, "length not announced"],
    [{ downloaded: 500, total: 0 }, null, "a zero length gives no percent"],
    [{ downloaded: 333, total: 1000 }, 33, "rounded"],
    [{ downloaded: 1005, total: 1000 }, 100, "never above 100"],
  ] as const)("%o → %s (%s)", (p, attendu, _pourquoi) => {
    expect(pourcentage(p)).toBe(attendu);
  });
});

describe("service de mise à jour de la page", () => {
  it("hors de l’hôte ne vérifie rien", async () => {
    hote.dansHote = false;
    expect(await verifierMiseAJour()).toBeNull();
    expect(hote.appels).toEqual([]);
  });

  it("installe après une nouvelle vérification quand aucune mise à jour n’est retenue, puis redémarre", async () => {
    hote.offre = null;
    await verifierMiseAJour(); // forgets any remembered update
    hote.offre = OFFRE;
    hote.evenements = [
      { tache: "miseajour", etape: "debut", downloaded: 0, total: 2000 },
      { tache: "modele", completed: 5 }, // another task's progress is not ours
      { tache: "miseajour", etape: "progression", downloaded: 1000, total: 2000 },
    ];
    const vues: unknown[] = [];
    await installerMiseAJour((p) => vues.push(p));
    expect(hote.appels.slice(-3)).toEqual(["miseajour/verifier", "miseajour/installer", "processus/redemarrer"]);
    expect(vues).toEqual([
      { downloaded: 0, total: null },
      { downloaded: 0, total: 2000 },
      { downloaded: 1000, total: 2000 },
    ]);
  });

  it("échoue sans mise à jour disponible", async () => {
    hote.offre = null;
    await verifierMiseAJour();
    await expect(installerMiseAJour(() => {})).rejects.toThrow("Aucune mise à jour disponible.");
    expect(hote.appels).not.toContain("miseajour/installer");
  });

  it("retient une seule version ignorée", () => {
    ignorer("0.3.0");
    expect(estIgnoree("0.3.0")).toBe(true);
    ignorer("0.4.0");
    expect(hote.prefs.get(CLE_IGNOREE)).toBe("0.4.0");
    expect(estIgnoree("0.3.0")).toBe(false);
  });
});

async function bandeauApres4s() {
  vi.useFakeTimers();
  const rendu = await rendre(<BandeauMiseAJour />);
  await act(async () => {
    await vi.advanceTimersByTimeAsync(3999);
  });
  const avant = hote.appels.includes("miseajour/verifier");
  await act(async () => {
    await vi.advanceTimersByTimeAsync(1);
  });
  return { ...rendu, verifieAvant4s: avant };
}

describe("BandeauMiseAJour", () => {
  it("annonce la mise à jour 4 s après le démarrage, avec la version courante et les notes", async () => {
    const { conteneur, verifieAvant4s } = await bandeauApres4s();
    expect(verifieAvant4s).toBe(false);
    expect(conteneur.textContent).toContain("Mise à jour 0.3.0 disponible (vous êtes en v0.2.0)");
    expect(conteneur.textContent).toContain("Corrections\nPDF");
  });

  it.each([
    ["hors de l’hôte", () => (hote.dansHote = false)],
    ["hôte sans clé de mise à jour", () => (hote.misesAJour = false)],
    ["version déjà ignorée", () => hote.prefs.set(CLE_IGNOREE, "0.3.0")],
    ["aucune mise à jour", () => (hote.offre = null)],
  ])("ne montre rien : %s", async (_cas, preparer) => {
    preparer();
    const { conteneur } = await bandeauApres4s();
    expect(conteneur.textContent).toBe("");
  });

  it("« Plus tard » ignore cette version ; une plus récente s’affiche de nouveau", async () => {
    const { conteneur, demonter } = await bandeauApres4s();
    const plusTard = [...conteneur.querySelectorAll("button")].find((b) => b.textContent === "Plus tard")!;
    await act(async () => plusTard.click());
    expect(conteneur.textContent).toBe("");
    expect(hote.prefs.get(CLE_IGNOREE)).toBe("0.3.0");
    demonter();
    hote.offre = { ...OFFRE, version: "0.4.0" };
    const suivant = await bandeauApres4s();
    expect(suivant.conteneur.textContent).toContain("Mise à jour 0.4.0 disponible");
  });

  it("montre l’échec de l’installation et permet de réessayer", async () => {
    hote.echecInstallation = "Signature de la mise à jour invalide : le paquet ne correspond pas à sa signature.";
    const { conteneur } = await bandeauApres4s();
    const installer = [...conteneur.querySelectorAll("button")].find((b) => b.textContent?.includes("Installer et redémarrer"))!;
    await act(async () => installer.click());
    expect(conteneur.textContent).toContain("Signature de la mise à jour invalide");
    expect(installer.disabled).toBe(false);
  });
});
