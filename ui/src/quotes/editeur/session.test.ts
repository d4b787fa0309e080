import { beforeEach, describe, expect, it, vi } from "vitest";

// The host's side of the bridge, played by the test: each command waits until the test answers it.
const appels: { commande: string; args: Record<string, unknown>; repondre: (r: unknown) => void }[] = [];
let surSession: ((d: unknown) => void) | null = null;
vi.mock("../../bridge", () => ({
  idClient: "page-test",
  invoke: (commande: string, args: Record<string, unknown>) =>
    new Promise((repondre) => appels.push({ commande, args, repondre })),
  subscribe: (_evenement: string, f: (d: unknown) => void) => {
    surSession = f;
    return () => {};
  },
}));

const { ClientSession } = await import("./session");

const ligne = (designation: string) => ({
  ligne: { id: "a", designation, unite: "u", quantite: 1, prix_unitaire_ht: 0, tva: 10, ordre: 1 },
  figures: { postes: {}, heures: 0, sommes: {} },
});
const copie = (version: number, designation = "Mur") => ({
  id: "d", version, modifie: false, entete: { id: "d", nom_chantier: "Chantier" }, lignes: [ligne(designation)],
  rangees: [], derives: {}, besoinsVersion: 1,
});
const patch = (version: number, designation: string, accuse?: number) => ({
  id: "d", version, depuis: version - 1, modifie: true, lignes: [ligne(designation)], ...(accuse === undefined ? {} : { accuse }),
});

async function ouverte() {
  const c = new ClientSession("d");
  const ouverture = c.ouvrir();
  await vi.waitFor(() => expect(appels).toHaveLength(1));
  appels.shift()!.repondre(copie(1));
  await ouverture;
  return c;
}
const affichee = (c: InstanceType<typeof ClientSession>) => c.lire()!.lignes.get("a")!.ligne.designation;
const taper = (c: InstanceType<typeof ClientSession>, texte: string) =>
  void c.envoyer({ op: "champsLigne", id: "a", champs: { designation: texte } });

describe("session d’édition côté page", () => {
  beforeEach(() => {
    appels.length = 0;
  });

  it("un texte tapé après l’envoi n’est jamais remplacé par la réponse de l’envoi précédent", async () => {
    const c = await ouverte();
    taper(c, "Mur b");
    await vi.waitFor(() => expect(appels).toHaveLength(1));
    taper(c, "Mur br");
    expect(affichee(c)).toBe("Mur br");
    // The answer to the first keystroke knows only "Mur b".
    appels.shift()!.repondre(patch(2, "Mur b", 1));
    await vi.waitFor(() => expect(appels).toHaveLength(1));
    expect(affichee(c)).toBe("Mur br");
    expect(appels[0]!.args.operations).toEqual([{ op: "champsLigne", id: "a", champs: { designation: "Mur br" } }]);
    appels.shift()!.repondre(patch(3, "Mur br", 2));
    await vi.waitFor(() => expect(c.lire()!.version).toBe(3));
    expect(affichee(c)).toBe("Mur br");
  });

  it("une recette modifiée s’affiche avant la réponse et la réponse du chiffrage la remplace", async () => {
    const c = await ouverte();
    const sac = { type: "materiau", nom: "Colle", unite: "sac", quantite: 1 };
    void c.envoyer({ op: "recetteLigne", id: "a", composants: [sac] });
    expect(c.lire()!.lignes.get("a")!.ligne.manuel_recette).toEqual([sac]);
    await vi.waitFor(() => expect(appels).toHaveLength(1));
    // An answer computed before the edit keeps the edit shown; the acknowledging one brings the price.
    surSession!({ ...patch(2, "Mur"), lignes: [ligne("Mur")] });
    expect(c.lire()!.lignes.get("a")!.ligne.manuel_recette).toEqual([sac]);
    const chiffree = ligne("Mur");
    appels.shift()!.repondre({ ...patch(3, "Mur", 1), lignes: [{ ...chiffree, ligne: { ...chiffree.ligne, manuel_recette: [sac], prix_unitaire_ht: 18 } }] });
    await vi.waitFor(() => expect(c.lire()!.version).toBe(3));
    expect(c.lire()!.lignes.get("a")!.ligne.prix_unitaire_ht).toBe(18);
    // Emptying the recipe clears it at once.
    void c.envoyer({ op: "recetteLigne", id: "a", composants: [] });
    expect(c.lire()!.lignes.get("a")!.ligne.manuel_recette).toBeUndefined();
  });

  it.each([
    ["suit le correctif qui succède à sa version", patch(2, "Mur porteur"), "Mur porteur", 0],
    ["ignore un correctif déjà connu", patch(1, "Ancien"), "Mur", 0],
    ["demande une copie quand il en manque un", patch(3, "Trou"), "Mur", 1],
  ])("un onglet lecteur %s", async (_titre, p, attendu, copies) => {
    const c = await ouverte();
    surSession!(p);
    await Promise.resolve();
    expect(affichee(c)).toBe(attendu);
    expect(appels.filter((a) => a.commande === "sessions/copie")).toHaveLength(copies);
  });

  it("une réponse qui ne change rien garde les mêmes objets ; une valeur changée les remplace", async () => {
    const c = await ouverte();
    const totaux = { total_pv_ht: 10 };
    surSession!({ ...patch(2, "Mur"), derives: { totaux, nbPrestations: 1 } });
    const avant = c.lire()!;
    // The same line and figures again, as new objects from the host.
    surSession!({ ...patch(3, "Mur"), derives: { totaux: { ...totaux }, nbPrestations: 1 } });
    const apres = c.lire()!;
    expect(apres.version).toBe(3);
    expect(apres.lignes.get("a")).toBe(avant.lignes.get("a"));
    expect(apres.derives).toBe(avant.derives);
    surSession!({ ...patch(4, "Mur"), derives: { totaux: { total_pv_ht: 12 }, nbPrestations: 1 } });
    const change = c.lire()!;
    expect(change.derives).not.toBe(avant.derives);
    expect(change.derives.totaux.total_pv_ht).toBe(12);
    expect(change.derives.nbPrestations).toBe(1);
    surSession!(patch(5, "Mur porteur"));
    expect(c.lire()!.lignes.get("a")).not.toBe(avant.lignes.get("a"));
    expect(affichee(c)).toBe("Mur porteur");
  });

  it("la fin de la session annoncée par l’hôte (restauration, réinitialisation) est dite à la page", async () => {
    const erreurs: unknown[] = [];
    const c = new ClientSession("d", (e) => erreurs.push(e));
    const ouverture = c.ouvrir();
    await vi.waitFor(() => expect(appels).toHaveLength(1));
    appels.shift()!.repondre(copie(1));
    await ouverture;
    const texte = "Ce devis a été remplacé (restauration ou réinitialisation) : rechargez-le.";
    surSession!({ id: "autre", fin: texte });
    expect(erreurs).toEqual([]);
    surSession!({ id: "d", fin: texte });
    expect(erreurs.map((e) => (e as Error).message)).toEqual([texte]);
    expect(affichee(c)).toBe("Mur");
  });
});
