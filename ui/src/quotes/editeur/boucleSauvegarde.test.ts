import { describe, expect, it, vi } from "vitest";
import type { Devis } from "../../core/records";
import { ErreurHote } from "../../bridge";
import { BoucleSauvegarde, TEXTE_ECHEC, TEXTE_LECTURE_SEULE, texteRefus, type DependancesSauvegarde } from "./boucleSauvegarde";

function devis(partiel: Partial<Devis> = {}): Devis {
  return {
    id: "p1",
    numero: "DEV-2026-0001",
    nom_chantier: "A",
    statut: "brouillon",
    cree_le: 0,
    modifie_le: 0,
    validite_jours: 30,
    remise_globale_pct: 0,
    lignes: [],
    ...partiel,
  };
}

// A store whose writes wait until the test lets them go, so edits can land while one is storing.
function monter(initial: Devis, options: { proprietaire?: boolean; echec?: Error; refus?: string } = {}) {
  let copie: Devis | null = initial;
  const stockes: Devis[] = [];
  const enAttente: (() => void)[] = [];
  const statuts: string[] = [];
  const d: DependancesSauvegarde = {
    lire: () => ({ projet: copie, parametres: { id: 1 }, proprietaire: options.proprietaire ?? true }),
    estSupprime: () => false,
    serialiser: (p) => JSON.stringify(p),
    preparer: async (p) => ({ ...p, saison: "hiver" }),
    stocker: (p) =>
      new Promise((ok, echec) =>
        enAttente.push(() => {
          if (options.echec) return echec(options.echec);
          stockes.push(p);
          ok({ ...p, modifie_le: stockes.length });
        }),
      ),
    surStocke: vi.fn((stocke: Devis, modifiee: boolean) => {
      if (!modifiee) copie = stocke;
    }),
    abandonner: vi.fn(() => {
      copie = null;
    }),
    statut: (texte) => statuts.push(texte),
    contribuer: vi.fn(),
    refus: () => options.refus ?? null,
  };
  const boucle = new BoucleSauvegarde(d);
  const laisserPasser = async () => {
    await vi.waitFor(() => expect(enAttente.length).toBeGreaterThan(0));
    enAttente.shift()?.();
  };
  return {
    boucle,
    d,
    stockes,
    statuts,
    laisserPasser,
    modifier: (p: Partial<Devis>) => {
      copie = { ...(copie as Devis), ...p };
    },
    copie: () => copie,
  };
}

describe("boucle de sauvegarde", () => {
  it("deux « Enregistrer » rapprochés stockent au plus deux fois, la seconde avec la dernière saisie", async () => {
    const t = monter(devis());
    const premiere = t.boucle.sauvegarder("manual");
    t.modifier({ nom_chantier: "B" });
    void t.boucle.sauvegarder("manual");
    await t.laisserPasser();
    await t.laisserPasser();
    await premiere;
    expect(t.stockes.map((p) => p.nom_chantier)).toEqual(["A", "B"]);
    expect(t.statuts.at(-1)).toBe("Enregistré.");
  });

  it("une saisie faite pendant l’écriture est stockée par le tour suivant et reste non enregistrée d’ici là", async () => {
    const t = monter(devis());
    const fin = t.boucle.sauvegarder("auto");
    await vi.waitFor(() => expect(t.boucle.occupee).toBe(true));
    t.modifier({ notes: "pendant" });
    await t.laisserPasser();
    await vi.waitFor(() => expect(t.d.surStocke).toHaveBeenCalledTimes(1));
    const [stocke, modifiee] = vi.mocked(t.d.surStocke).mock.calls[0]!;
    expect([stocke.notes, modifiee]).toEqual([undefined, true]);
    expect(t.statuts).toEqual([]);
    await t.laisserPasser();
    await fin;
    expect(t.stockes.map((p) => p.notes)).toEqual([undefined, "pendant"]);
    expect(t.copie()?.notes).toBe("pendant");
    expect(t.statuts).toEqual(["Sauvegarde auto."]);
  });

  it.each(["manual", "auto"] as const)("une valeur refusée encore affichée : jamais « enregistré » (mode %s)", async (mode) => {
    const message = "« Remise % » doit être compris entre 0 et 100 (valeur reçue : 150).";
    const t = monter(devis(), { refus: message });
    const fin = t.boucle.sauvegarder(mode);
    await t.laisserPasser();
    await fin;
    expect(t.statuts).toEqual([texteRefus(message)]);
  });

  it.each([
    ["manual", [TEXTE_LECTURE_SEULE]],
    ["auto", []],
  ] as const)("un onglet non propriétaire ne stocke jamais (mode %s)", async (mode, attendus) => {
    const t = monter(devis(), { proprietaire: false });
    await t.boucle.sauvegarder(mode);
    expect(t.stockes).toEqual([]);
    expect(t.statuts).toEqual(attendus);
  });

  it("un refus PROJET_SUPPRIME abandonne la copie sans message", async () => {
    const console_ = vi.spyOn(console, "error");
    const t = monter(devis(), { echec: new Error("PROJET_SUPPRIME") });
    const fin = t.boucle.sauvegarder("auto");
    await t.laisserPasser();
    await fin;
    expect(t.copie()).toBeNull();
    expect(t.statuts).toEqual([]);
    expect(console_).not.toHaveBeenCalled();
  });

  it("un autre échec est journalisé et affiché, la copie reste", async () => {
    const console_ = vi.spyOn(console, "error").mockImplementation(() => {});
    const t = monter(devis(), { echec: new Error("disque plein") });
    const fin = t.boucle.sauvegarder("manual");
    await t.laisserPasser();
    await fin;
    expect(t.statuts).toEqual([TEXTE_ECHEC]);
    expect(console_).toHaveBeenCalledWith("[merovak] Échec sauvegarde devis", expect.any(Error));
    expect(t.copie()?.id).toBe("p1");
  });

  it("un refus de l’hôte est affiché avec son message", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const texte = "Ce devis a été remplacé (restauration ou réinitialisation) : rechargez-le.";
    const t = monter(devis(), { echec: new ErreurHote("Erreur", texte, 422) });
    const fin = t.boucle.sauvegarder("auto");
    await t.laisserPasser();
    await fin;
    expect(t.statuts).toEqual([texte]);
  });

  it.each([
    ["brouillon", false],
    ["refuse", false],
    ["envoye", true],
    ["accepte", true],
    ["facture", true],
  ])("contribution après sauvegarde du statut %s : %s", async (statut, attendu) => {
    const t = monter(devis({ statut }));
    const fin = t.boucle.sauvegarder("manual");
    await t.laisserPasser();
    await fin;
    expect(vi.mocked(t.d.contribuer).mock.calls.length > 0).toBe(attendu);
  });
});
