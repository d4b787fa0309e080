import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { rendre } from "../test/rendu";

// A scripted host: each command answers from `reponses` (a value, an Error, or a function).
const hote = vi.hoisted(() => ({
  appels: [] as { commande: string; args: Record<string, unknown> }[],
  reponses: {} as Record<string, unknown>,
  progres: new Set<(d: unknown) => void>(),
}));

vi.mock("../bridge", () => ({
  estHote: () => true,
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

const { default: AssistantIA } = await import("./AssistantIA");

const REGLAGES = { kind: "ollama", ollamaBaseUrl: "http://127.0.0.1:11434", ollamaModel: "qwen2.5:7b" };
const MODELES = [
  { id: "qwen2.5:7b", label: "Qwen 2.5 · 7B", tailleApprox: "~4,7 Go", detail: "" },
  { id: "qwen2.5:14b", label: "Qwen 2.5 · 14B", tailleApprox: "~9 Go", detail: "" },
];
const PROPOSITION = {
  id: "p1",
  intention: { type_action: "ajouter_ouvrage", description_libre: "Pose porte", mots_cles: ["porte"], quantite: 1, unite: "u", confiance: 0.7 },
  candidats: [],
  composantsEffectifs: [],
  sourceRecette: "referentiel",
  selectionne: true,
  mode: "manuel",
  manuel: { designation: "", unite: "u", prix_vente_unitaire_ht: 0, heures_mo: 0, cout_materiaux: 0, ajouter_au_catalogue: true },
  recetteOuverte: true,
  garder_catalogue: true,
};

function hoteStandard() {
  hote.reponses = {
    "ai/reglagesIaEffectifs": REGLAGES,
    "ai/libelleBackendIa": "Ollama (local)",
    "ai/modelesLocaux": MODELES,
    "pricing/unites": [{ valeur: "u", libelle: "u" }],
    "assistant/analyser": { resume: "Une porte", propositions: [PROPOSITION] },
  };
}

const bouton = (c: HTMLElement, texte: string) =>
  [...c.querySelectorAll("button")].find((b) => b.textContent?.includes(texte)) as HTMLButtonElement;
const commandes = () => hote.appels.map((a) => a.commande);
const cliquer = (b: HTMLElement) => act(async () => b.click());
const choisir = (s: HTMLSelectElement, valeur: string) =>
  act(async () => {
    s.value = valeur;
    s.dispatchEvent(new Event("change", { bubbles: true }));
  });

afterEach(() => {
  hote.appels = [];
  hote.progres.clear();
});

/** `onAjouter` stands for the editor: it has the host insert the proposals, as the page does. */
async function panneau(description: string, onAjouter = vi.fn((p: unknown[]) => assistantHote(p))) {
  const onDescription = vi.fn();
  const r = await rendre(
    <AssistantIA description={description} onDescription={onDescription} ouvrages={[]} tauxHoraire={40} onAjouter={onAjouter} />,
  );
  return { ...r, onDescription, onAjouter };
}

const { assistant } = await import("./assistant");
const assistantHote = async (propositions: unknown[]) => {
  await assistant.ajouterAuDevis(propositions as never, "devis-1");
};

/** Types `texte` into a field key by key, as a person does. */
const taper = (champ: HTMLInputElement, texte: string) =>
  act(async () => {
    for (let i = 1; i <= texte.length; i++) {
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!.call(champ, texte.slice(0, i));
      champ.dispatchEvent(new InputEvent("input", { bubbles: true, inputType: "insertText", data: texte[i - 1] }));
    }
  });
const quitter = (champ: HTMLInputElement) => act(async () => champ.dispatchEvent(new FocusEvent("focusout", { bubbles: true })));

describe("AssistantIA", () => {
  it("une description blanche ne lance pas d’analyse", async () => {
    hoteStandard();
    const { conteneur, demonter } = await panneau("   \n ");
    expect(bouton(conteneur, "Analyser avec l'IA").disabled).toBe(true);
    expect(conteneur.textContent).toContain("Ollama (local) · aucune donnée hors machine");
    demonter();
  });

  it.each([
    ["aucune ligne valide", "Aucune ligne valide à ajouter. Complétez les propositions (recette, catalogue ou prix manuel)."],
    ["l’insertion dans le devis échoue", "Ce devis n'est plus ouvert : rechargez la page."],
  ])("« Ajouter au devis » refusé (%s) : les propositions restent, avec le message", async (_cas, message) => {
    hoteStandard();
    hote.reponses["assistant/ajouterAuDevis"] = new Error(message);
    const { conteneur, demonter, onDescription } = await panneau("Pose d’une porte");
    await cliquer(bouton(conteneur, "Analyser avec l'IA"));
    expect(conteneur.textContent).toContain("1 proposition(s) à valider");
    expect(conteneur.textContent).toContain("Résumé IA : Une porte");
    await cliquer(bouton(conteneur, "Ajouter au devis"));
    expect(conteneur.querySelector('[role="alert"]')?.textContent).toBe(message);
    expect(conteneur.textContent).toContain("1 proposition(s) à valider");
    expect(onDescription).not.toHaveBeenCalled();

    // Nothing selected: the button is disabled.
    const selection = conteneur.querySelector('article input[type="checkbox"]') as HTMLInputElement;
    await cliquer(selection);
    expect(bouton(conteneur, "Ajouter au devis").disabled).toBe(true);
    demonter();
  });

  it("les propositions partent au devis par l’hôte, puis le panneau se vide", async () => {
    hoteStandard();
    hote.reponses["assistant/ajouterAuDevis"] = { lignes: [{ id: "l1" }], patch: { id: "devis-1", version: 2, depuis: 1, modifie: true } };
    const { conteneur, demonter, onAjouter, onDescription } = await panneau("Pose d’une porte");
    await cliquer(bouton(conteneur, "Analyser avec l'IA"));
    await cliquer(bouton(conteneur, "Ajouter au devis"));
    expect(onAjouter).toHaveBeenCalledWith([PROPOSITION]);
    expect(hote.appels.find((a) => a.commande === "assistant/ajouterAuDevis")?.args).toEqual({ propositions: [PROPOSITION], projetId: "devis-1" });
    expect(onDescription).toHaveBeenCalledWith("");
    expect(conteneur.textContent).not.toContain("proposition(s) à valider");
    demonter();
  });

  it("deux corrections rapides : la seconde part sur la proposition que la première a laissée", async () => {
    hoteStandard();
    const enAttente: (() => void)[] = [];
    hote.reponses["assistant/modifierQuantite"] = (a: Record<string, unknown>) =>
      new Promise((ok) => enAttente.push(() => ok({ ...(a.proposition as object), intention: { ...PROPOSITION.intention, quantite: a.quantite } })));
    hote.reponses["assistant/modifierUnite"] = (a: Record<string, unknown>) => {
      const p = a.proposition as typeof PROPOSITION;
      return { ...p, intention: { ...p.intention, unite: a.unite } };
    };
    const { conteneur, demonter } = await panneau("Pose d’une porte");
    await cliquer(bouton(conteneur, "Analyser avec l'IA"));
    const quantite = conteneur.querySelector('input[aria-label="Quantité chantier"]') as HTMLInputElement;
    const unite = conteneur.querySelector('input[aria-label="Unité"]') as HTMLInputElement;
    await taper(quantite, "3");
    await quitter(quantite);
    await taper(unite, "ml");
    await quitter(unite);
    // The unit waits for the quantity's answer, then goes with it.
    expect(commandes().filter((c) => c.startsWith("assistant/modifier"))).toEqual(["assistant/modifierQuantite"]);
    await act(async () => enAttente.forEach((f) => f()));
    const envoiUnite = hote.appels.find((a) => a.commande === "assistant/modifierUnite");
    expect((envoiUnite?.args.proposition as typeof PROPOSITION).intention.quantite).toBe(3);
    expect(envoiUnite?.args.unite).toBe("ml");
    expect(quantite.value).toBe("3");
    expect(unite.value).toBe("ml");
    demonter();
  });

  it("l’unité part quand on quitte le champ, pas à chaque touche", async () => {
    hoteStandard();
    hote.reponses["assistant/modifierUnite"] = (a: Record<string, unknown>) => a.proposition;
    const { conteneur, demonter } = await panneau("Pose d’une porte");
    await cliquer(bouton(conteneur, "Analyser avec l'IA"));
    const unite = conteneur.querySelector('input[aria-label="Unité"]') as HTMLInputElement;
    await taper(unite, "m2");
    expect(unite.value).toBe("m2");
    expect(commandes()).not.toContain("assistant/modifierUnite");
    await quitter(unite);
    expect(hote.appels.filter((a) => a.commande === "assistant/modifierUnite").map((a) => a.args.unite)).toEqual(["m2"]);
    demonter();
  });

  it("un modèle absent est téléchargé avec sa progression avant d’être retenu", async () => {
    hoteStandard();
    let finir: () => void = () => {};
    hote.reponses["ai/modeleInstalle"] = false;
    hote.reponses["ai/telechargerModele"] = () => new Promise<null>((ok) => (finir = () => ok(null)));
    hote.reponses["ai/enregistrerReglagesIa"] = (a: Record<string, unknown>) => ({ ...REGLAGES, ...(a.partiel as object) });
    const { conteneur, demonter } = await panneau("x");
    const selecteur = [...conteneur.querySelectorAll("select")].find((s) => s.textContent?.includes("Qwen 2.5 · 14B (~9 Go)"))!;
    await choisir(selecteur, "qwen2.5:14b");
    expect(conteneur.textContent).toContain("Téléchargement qwen2.5:14b…");
    expect(bouton(conteneur, "Téléchargement…").disabled).toBe(true);
    await act(async () => hote.progres.forEach((f) => f({ tache: "modele", modele: "qwen2.5:14b", status: "pulling", completed: 1, total: 2, percent: 50 })));
    expect(conteneur.querySelector('[role="progressbar"]')?.getAttribute("aria-valuenow")).toBe("50");
    expect(commandes()).not.toContain("ai/enregistrerReglagesIa");
    await act(async () => finir());
    expect(hote.appels.find((a) => a.commande === "ai/enregistrerReglagesIa")?.args).toEqual({ partiel: { ollamaModel: "qwen2.5:14b" } });
    expect(conteneur.querySelector('[role="progressbar"]')).toBeNull();
    demonter();
  });

  it("l’échec d’un téléchargement s’affiche et ne change pas les réglages", async () => {
    hoteStandard();
    hote.reponses["ai/modeleInstalle"] = false;
    hote.reponses["ai/telechargerModele"] = new Error("pull model manifest: file does not exist");
    const { conteneur, demonter } = await panneau("x");
    const selecteur = [...conteneur.querySelectorAll("select")].find((s) => s.textContent?.includes("Qwen 2.5 · 14B (~9 Go)"))!;
    await choisir(selecteur, "qwen2.5:14b");
    expect(conteneur.querySelector('[role="alert"]')?.textContent).toBe("pull model manifest: file does not exist");
    expect(commandes()).not.toContain("ai/enregistrerReglagesIa");
    expect(bouton(conteneur, "Analyser avec l'IA").disabled).toBe(false);
    demonter();
  });
});
