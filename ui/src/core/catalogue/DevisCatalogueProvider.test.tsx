import { describe, expect, it, vi } from "vitest";
import { rendre } from "../../test/rendu";

const hote = vi.hoisted(() => ({
  reponses: {} as Record<string, unknown>,
}));

vi.mock("../../bridge", () => ({
  invoke: (commande: string) => Promise.resolve(hote.reponses[commande] ?? []),
  subscribe: () => () => {},
}));

const { DevisCatalogueProvider, useDevisCatalogue } = await import("./DevisCatalogueProvider");

describe("DevisCatalogueProvider", () => {
  it("trie les matériaux à la française, indexe par id et garde l’ordre des autres listes", async () => {
    hote.reponses = {
      "repo/parametres/get": { id: 1, taux_tva_defaut: 10 },
      "repo/materiaux/list": [
        { id: "z", nom: "Zinc" },
        { id: "e", nom: "Étai" },
        { id: "sans" },
        { id: "b", nom: "brique" },
      ],
      "repo/ouvrages/list": [{ id: "o1", nom: "Zénith" }, { id: "o2", nom: "Élagage" }],
    };
    let vu: ReturnType<typeof useDevisCatalogue> | null = null;
    function Lecteur() {
      vu = useDevisCatalogue();
      return null;
    }
    await rendre(
      <DevisCatalogueProvider>
        <Lecteur />
      </DevisCatalogueProvider>,
    );
    await vi.waitFor(() => expect(vu?.chargement).toBe(false));
    expect(vu!.materiaux.map((m) => m.id)).toEqual(["sans", "b", "e", "z"]);
    expect(vu!.matIdx.get("e")?.nom).toBe("Étai");
    // The repository's `nom` index order stands as it is.
    expect(vu!.ouvrages.map((o) => o.id)).toEqual(["o1", "o2"]);
    expect(vu!.params?.taux_tva_defaut).toBe(10);
  });

  it("hors d’un fournisseur, useDevisCatalogue échoue avec son message", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    function Seul() {
      useDevisCatalogue();
      return null;
    }
    await expect(rendre(<Seul />)).rejects.toThrow("useDevisCatalogue doit être utilisé dans un DevisCatalogueProvider.");
  });
});
