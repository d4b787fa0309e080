import { describe, expect, it } from "vitest";
import type { LigneDevis } from "../core/records";
import type { Operation, Patch } from "../quotes/editeur/session";
import { ajouterLignesDepuisIa } from "./ajouterLignesDepuisIa";

const ligne = (id: string, parent?: string) => ({ ligne: { id, ligne_parent_id: parent } as LigneDevis, figures: {} }) as NonNullable<Patch["lignes"]>[number];

function cycle(patch: Patch | null) {
  const envoyees: Operation[] = [];
  let ouvertes: ReadonlySet<string> = new Set(["deja"]);
  return {
    envoyees,
    ouvertes: () => ouvertes,
    envoyer: (op: Operation) => {
      envoyees.push(op);
      return Promise.resolve(patch);
    },
    setOuvertes: (f: ReadonlySet<string> | ((o: ReadonlySet<string>) => ReadonlySet<string>)) => {
      ouvertes = typeof f === "function" ? f(ouvertes) : f;
    },
  };
}

const patchDe = (nouvelles: string[], lignes: NonNullable<Patch["lignes"]>): Patch => ({ id: "d", version: 2, depuis: 1, modifie: true, nouvelles, lignes });

describe("ajouterLignesDepuisIa", () => {
  it("insère par la session puis déplie les parents et le lot créé", async () => {
    // The quote had no lot: the session made "lot" and put both lines under it; "1.1" was only renumbered.
    const c = cycle(patchDe(["lot", "a", "b"], [ligne("lot"), ligne("a", "lot"), ligne("b", "lot"), ligne("1.1", "autre")]));
    const lignes = [{ id: "a" }, { id: "b" }] as LigneDevis[];
    await ajouterLignesDepuisIa(c, lignes);
    expect(c.envoyees).toEqual([{ op: "insererLignes", lignes }]);
    expect([...c.ouvertes()].sort()).toEqual(["a", "b", "deja", "lot"]);
  });

  it("rien à insérer, ou une session qui ne répond pas : rien ne change", async () => {
    const vide = cycle(patchDe([], []));
    await ajouterLignesDepuisIa(vide, []);
    expect(vide.envoyees).toEqual([]);
    const muette = cycle(null);
    await ajouterLignesDepuisIa(muette, [{ id: "a" } as LigneDevis]);
    expect([...muette.ouvertes()]).toEqual(["deja"]);
  });
});
