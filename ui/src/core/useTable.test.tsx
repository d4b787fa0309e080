import { act } from "react";
import { describe, expect, it, vi } from "vitest";
import { rendre } from "../test/rendu";

const hote = vi.hoisted(() => ({ abonnes: new Set<(donnees: unknown) => void>() }));

vi.mock("../bridge", () => ({
  subscribe: (_nom: string, f: (donnees: unknown) => void) => {
    hote.abonnes.add(f);
    return () => hote.abonnes.delete(f);
  },
}));

const { useTable } = await import("./useTable");

function emettre(tables: string[]) {
  for (const f of [...hote.abonnes]) f(tables);
}

describe("useTable", () => {
  it("relit sur un événement qui nomme sa table, et seule la dernière lecture compte", async () => {
    const attentes: ((v: string) => void)[] = [];
    const charger = vi.fn(() => new Promise<string>((ok) => attentes.push(ok)));
    let vu: string | undefined;
    function Liste() {
      vu = useTable(["materiaux", "ouvrages"], charger).donnees;
      return null;
    }
    const { demonter } = await rendre(<Liste />);
    expect(charger).toHaveBeenCalledTimes(1);

    await act(async () => attentes[0]?.("v1"));
    expect(vu).toBe("v1");

    emettre(["clients"]);
    expect(charger).toHaveBeenCalledTimes(1);

    await act(async () => {
      emettre(["kv_settings", "ouvrages"]);
      emettre(["materiaux"]);
    });
    expect(charger).toHaveBeenCalledTimes(3);
    // The newer read answers first; the older one must not overwrite it.
    await act(async () => attentes[2]?.("v3"));
    await act(async () => attentes[1]?.("v2"));
    expect(vu).toBe("v3");

    demonter();
    expect(hote.abonnes.size).toBe(0);
  });
});

describe("useTable avec période de calme", () => {
  it("lit tout de suite, puis une seule fois 700 ms après le dernier changement d’une rafale", async () => {
    vi.useFakeTimers();
    try {
      const charger = vi.fn(() => Promise.resolve("x"));
      function Liste() {
        useTable("materiaux", charger, { attenteMs: 700 });
        return null;
      }
      const { demonter } = await rendre(<Liste />);
      expect(charger).toHaveBeenCalledTimes(1);
      for (let i = 0; i < 4; i++) {
        emettre(["materiaux"]);
        await act(async () => vi.advanceTimersByTime(500));
      }
      expect(charger).toHaveBeenCalledTimes(1);
      await act(async () => vi.advanceTimersByTime(200));
      expect(charger).toHaveBeenCalledTimes(2);
      emettre(["materiaux"]);
      demonter();
      vi.advanceTimersByTime(1000);
      expect(charger).toHaveBeenCalledTimes(2);
    } finally {
      vi.useRealTimers();
    }
  });
});
