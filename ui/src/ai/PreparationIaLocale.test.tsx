import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { rendre } from "../test/rendu";

// A scripted host: each command answers from `reponses` (a value, an Error, or a function).
const hote = vi.hoisted(() => ({
  dansHote: true,
  appels: [] as { commande: string; args: Record<string, unknown> }[],
  reponses: {} as Record<string, unknown>,
  progres: new Set<(d: unknown) => void>(),
}));

vi.mock("../bridge", () => ({
  estHote: () => hote.dansHote,
  invoke: async (commande: string, args: Record<string, unknown> = {}) => {
    hote.appels.push({ commande, args });
    let r = hote.reponses[commande];
    if (typeof r === "function") r = await (r as (a: Record<string, unknown>) => unknown)(args);
    if (r instanceof Error) throw r;
    return r;
  },
  subscribe: (nom: string, f: (d: unknown) => void) => {
    if (nom === "progress") hote.progres.add(f);
    return () => hote.progres.delete(f);
  },
}));

const { PreparationIaLocale } = await import("./PreparationIaLocale");

const STATUT = { ready: true, source: "bundled", version: "v0.32.1", modelsDir: "/m", host: "http://127.0.0.1:11434", message: "" };
const MODELES = [
  { id: "qwen2.5:7b", label: "Qwen 2.5 · 7B", tailleApprox: "~4,7 Go", detail: "Plus rapide · suffisant pour démarrer" },
  { id: "qwen2.5:14b", label: "Qwen 2.5 · 14B", tailleApprox: "~9 Go", detail: "Plus précis · environ 2× plus lent" },
];

function hoteAvec(installes: string[], stocke = "qwen2.5:7b", sansIaLocale = false) {
  hote.reponses = {
    "native/install_ollama_runtime": STATUT,
    "native/ensure_ollama_running": STATUT,
    "ai/lireReglagesIa": { kind: "ollama", ollamaBaseUrl: "http://127.0.0.1:11434", ollamaModel: stocke, sansIaLocale },
    "ai/modelesLocaux": MODELES,
    "ai/enregistrerReglagesIa": (a: Record<string, unknown>) => a.partiel,
    "ai/modeleInstalle": (a: Record<string, unknown>) =>
      installes.some((m) => m.toLowerCase() === String(a.modele).toLowerCase()),
  };
}

const commandes = () => hote.appels.map((a) => a.commande);
const dialogue = (c: HTMLElement) => c.querySelector('[role="dialog"]');
const bouton = (c: HTMLElement, texte: string) =>
  [...c.querySelectorAll("button")].find((b) => b.textContent?.includes(texte)) as HTMLButtonElement | undefined;
const emettre = (d: unknown) => act(async () => hote.progres.forEach((f) => f(d)));

afterEach(() => {
  hote.appels = [];
  hote.dansHote = true;
  hote.progres.clear();
});

describe("PreparationIaLocale", () => {
  it("hors de l’hôte : rien ne s’affiche et aucune commande n’est appelée", async () => {
    hote.dansHote = false;
    const { conteneur, demonter } = await rendre(<PreparationIaLocale>cadre</PreparationIaLocale>);
    expect(conteneur.textContent).toBe("cadre");
    expect(hote.appels).toEqual([]);
    demonter();
  });

  it("le modèle stocké est présent : les phases passent et le dialogue disparaît sans choix", async () => {
    hoteAvec(["qwen2.5:7b"], "Qwen2.5:7B");
    const { conteneur, demonter } = await rendre(<PreparationIaLocale>cadre</PreparationIaLocale>);
    expect(dialogue(conteneur)).toBeNull();
    expect(conteneur.textContent).toBe("cadre");
    // The host probes before it installs anything: the gate never asks for an installation first.
    expect(commandes()).toEqual([
      "ai/lireReglagesIa",
      "native/ensure_ollama_running",
      "ai/lireReglagesIa",
      "ai/modeleInstalle",
    ]);
    demonter();
  });

  it("un modèle proposé déjà présent devient le réglage, sans téléchargement", async () => {
    hoteAvec(["qwen2.5:14b"], "mistral:7b");
    const { conteneur, demonter } = await rendre(<PreparationIaLocale>cadre</PreparationIaLocale>);
    expect(dialogue(conteneur)).toBeNull();
    expect(hote.appels.find((a) => a.commande === "ai/enregistrerReglagesIa")?.args).toEqual({
      partiel: { kind: "ollama", ollamaModel: "qwen2.5:14b" },
    });
    expect(commandes()).not.toContain("ai/telechargerModele");
    demonter();
  });

  it("sans modèle : choix, réglage stocké avant le téléchargement, progression puis fermeture", async () => {
    hoteAvec([]);
    let finir: () => void = () => {};
    hote.reponses["ai/telechargerModele"] = () => new Promise<null>((ok) => (finir = () => ok(null)));
    const { conteneur, demonter } = await rendre(<PreparationIaLocale>cadre</PreparationIaLocale>);
    expect(conteneur.textContent).toContain("Choisissez le modèle à télécharger.");
    expect(bouton(conteneur, "Qwen 2.5 · 14B")?.textContent).toContain("~9 Go");

    await act(async () => bouton(conteneur, "Qwen 2.5 · 14B")?.click());
    expect(hote.appels.map((a) => a.commande).slice(-2)).toEqual(["ai/enregistrerReglagesIa", "ai/telechargerModele"]);
    expect(conteneur.textContent).toContain("Téléchargement de qwen2.5:14b (une seule fois)…");
    expect(conteneur.textContent).toContain("connexion…");
    expect(conteneur.textContent).toContain("~9 Go — une seule fois par modèle.");

    const barre = () => conteneur.querySelector('[role="progressbar"]') as HTMLElement;
    await emettre({ tache: "modele", modele: "qwen2.5:14b", status: "pulling manifest", completed: 0, total: 0, percent: 0 });
    expect(conteneur.textContent).toContain("pulling manifest");
    expect(conteneur.textContent).toContain("0%");
    expect((barre().firstChild as HTMLElement).style.width).toBe("5%");

    await emettre({ tache: "modele", modele: "autre", status: "x", completed: 1, total: 2, percent: 50 });
    await emettre({ tache: "modele", modele: "qwen2.5:14b", status: "pulling", completed: 1536, total: 3 * 1024 ** 3, percent: 42 });
    expect(conteneur.textContent).toContain("1,5 Ko / 3,0 Go");
    expect(barre().getAttribute("aria-valuenow")).toBe("42");

    await act(async () => finir());
    expect(dialogue(conteneur)).toBeNull();
    demonter();
  });

  it("une erreur montre son message, « Réessayer » relance, « Continuer sans l’IA locale » ferme", async () => {
    hoteAvec(["qwen2.5:7b"]);
    hote.reponses["native/ensure_ollama_running"] = new Error("Le runtime Ollama n’a pas répondu à temps.");
    const { conteneur, demonter } = await rendre(<PreparationIaLocale>cadre</PreparationIaLocale>);
    expect(conteneur.querySelector(".text-red-600")?.textContent).toBe("Le runtime Ollama n’a pas répondu à temps.");

    hote.appels = [];
    await act(async () => bouton(conteneur, "Réessayer")?.click());
    expect(commandes()[0]).toBe("native/ensure_ollama_running");
    expect(dialogue(conteneur)).not.toBeNull();

    await act(async () => bouton(conteneur, "Continuer sans l’IA locale")?.click());
    expect(dialogue(conteneur)).toBeNull();
    expect(conteneur.textContent).toBe("cadre");
    // The choice is the host's to remember.
    expect(hote.appels.at(-1)).toMatchObject({ commande: "ai/enregistrerReglagesIa", args: { partiel: { sansIaLocale: true } } });
    demonter();
  });

  it("« sans IA locale » déjà choisi : ni dialogue ni démarrage du moteur", async () => {
    hoteAvec([], "qwen2.5:7b", true);
    const { conteneur, demonter } = await rendre(<PreparationIaLocale>cadre</PreparationIaLocale>);
    expect(dialogue(conteneur)).toBeNull();
    expect(commandes()).toEqual(["ai/lireReglagesIa"]);
    demonter();
  });
});
