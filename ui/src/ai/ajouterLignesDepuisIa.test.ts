import { describe, expect, it, vi } from "vitest";
import type { LigneDevis } from "../core/records";
import type { Patch } from "../quotes/editeur/session";

const hote = vi.hoisted(() => ({ ordre: [] as string[], reponse: null as unknown }));
vi.mock("../bridge", () => ({
  invoke: async (commande: string, args: Record<string, unknown>) => {
    hote.ordre.push(`${commande}:${String(args.projetId)}`);
    if (hote.reponse instanceof Error) throw hote.reponse;
    return hote.reponse;
  },
}));

const { ajouterPropositionsAuDevis } = await import("./ajouterLignesDepuisIa");

const ligne = (id: string, parent?: string) => ({ ligne: { id, ligne_parent_id: parent } as LigneDevis, figures: {} }) as NonNullable<Patch["lignes"]>[number];

function cible() {
  const pris: Patch[] = [];
  let ouvertes: ReadonlySet<string> = new Set(["deja"]);
  return {
    pris,
    ouvertes: () => ouvertes,
    projetId: "d",
    source: { prendrePatch: (p: Patch) => void pris.push(p) },
    synchroniser: async () => void hote.ordre.push("synchroniser"),
    setOuvertes: (f: ReadonlySet<string> | ((o: ReadonlySet<string>) => ReadonlySet<string>)) => {
      ouvertes = typeof f === "function" ? f(ouvertes) : f;
    },
  };
}

describe("ajouterPropositionsAuDevis", () => {
  it("l’hôte insère dans la session après les envois de la page ; la page prend le patch et déplie", async () => {
    // The quote had no lot: the session made "lot" and put both lines under it; "1.1" was only renumbered.
    const patch: Patch = { id: "d", version: 2, depuis: 1, modifie: true, nouvelles: ["lot", "a", "b"], lignes: [ligne("lot"), ligne("a", "lot"), ligne("b", "lot"), ligne("1.1", "autre")] };
    hote.ordre = [];
    hote.reponse = { lignes: [], patch };
    const c = cible();
    await ajouterPropositionsAuDevis(c, []);
    expect(hote.ordre).toEqual(["synchroniser", "assistant/ajouterAuDevis:d"]);
    expect(c.pris).toEqual([patch]);
    expect([...c.ouvertes()].sort()).toEqual(["a", "b", "deja", "lot"]);
  });

  it("un refus de l’hôte remonte et ne change rien", async () => {
    hote.reponse = new Error("Ce devis n'est plus ouvert : rechargez la page.");
    const c = cible();
    await expect(ajouterPropositionsAuDevis(c, [])).rejects.toThrow("Ce devis n'est plus ouvert");
    expect(c.pris).toEqual([]);
    expect([...c.ouvertes()]).toEqual(["deja"]);
  });
});
