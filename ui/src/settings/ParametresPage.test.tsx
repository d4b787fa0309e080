import { act } from "react";
import { MemoryRouter } from "react-router";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { rendre } from "../test/rendu";

const hote = vi.hoisted(() => ({
  dansHote: false,
  parametres: { id: 1, nom_entreprise: "Bâti", taux_horaire_moyen: 35, frais_chantier_pct_defaut: 12 } as Record<string, unknown>,
  derniere: null as unknown,
  echecSauvegarde: null as Error | null,
  appels: [] as [string, Record<string, unknown>][],
}));

vi.mock("../bridge", () => {
  class ErreurHote extends Error {
    constructor(nom: string, message: string, readonly statut: number) {
      super(message);
      this.name = nom;
    }
  }
  return {
    ErreurHote,
    estHote: () => hote.dansHote,
    invoke: async (commande: string, args: Record<string, unknown> = {}) => {
      hote.appels.push([commande, args]);
      switch (commande) {
        case "repo/parametres/get":
          return hote.parametres;
        case "repo/parametres/save":
          if (hote.echecSauvegarde) throw hote.echecSauvegarde;
          return null;
        case "pricing/apercuParametres":
          return { coefficient_k: 1.39, coefficient: "1.390", prix_vente_ht: 138.88, exemple: "138,88 €" };
        case "backup/dernierBackupInterne":
          return hote.derniere;
        case "backup/restaurerDepuisTurtle":
          return { triples: 3, projets: 1, clients: 2, materiaux: 3, ouvrages: 4, warnings: [] };
        default:
          return [];
      }
    },
    subscribe: () => () => {},
    chargerPrefs: async () => {},
    lirePref: () => null,
    ecrirePref: async () => {},
    supprimerPref: async () => {},
    telecharger: async () => ({ nom: "x.ttl", chemin: null }),
    envoyerAuServeurWeb: async () => true,
  };
});

const { default: ParametresPage } = await import("./ParametresPage");

const appels = (commande: string) => hote.appels.filter(([c]) => c === commande).map(([, a]) => a);

async function page() {
  const rendu = await rendre(
    <MemoryRouter>
      <ParametresPage />
    </MemoryRouter>,
  );
  const bouton = (nom: string) => [...rendu.conteneur.querySelectorAll("button")].find((b) => b.textContent?.includes(nom))!;
  const champ = (libelle: string) => {
    const label = [...rendu.conteneur.querySelectorAll("label")].find((l) => l.textContent === libelle)!;
    return document.getElementById(label.htmlFor) as HTMLInputElement;
  };
  const saisir = async (libelle: string, texte: string) => {
    const c = champ(libelle);
    await act(async () => {
      const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
      setter.call(c, texte);
      c.dispatchEvent(new Event("input", { bubbles: true }));
    });
  };
  return { ...rendu, bouton, champ, saisir };
}

beforeEach(() => {
  hote.dansHote = false;
  hote.derniere = null;
  hote.echecSauvegarde = null;
  hote.appels = [];
});

describe("ParametresPage", () => {
  it.each([
    ["", 0, "a cleared field stores 0"],
    ["1 200", 1200, "a group space"],
    ["42,5 €/h", 42.5, "a decimal comma and a unit"],
  ])("taux horaire « %s » → %s à l’enregistrement (%s)", async (texte, attendu) => {
    const p = await page();
    await p.saisir("Taux horaire interne (€/h)", texte);
    await act(async () => p.bouton("Enregistrer").click());
    expect(appels("repo/parametres/save").at(-1)?.parametres).toMatchObject({ taux_horaire_moyen: attendu, nom_entreprise: "Bâti" });
    expect(p.conteneur.textContent).toContain("Paramètres enregistrés.");
  });

  it("l’aperçu suit chaque pourcentage tapé ; « 15 % » est lu 15", async () => {
    const p = await page();
    await p.saisir("F.C — Frais Chantier (%)", "15 %");
    const dernier = appels("pricing/apercuParametres").at(-1)?.parametres as Record<string, unknown>;
    expect(dernier.frais_chantier_pct_defaut).toBe(15);
    expect(p.conteneur.textContent).toContain("résultant ≈ 1.390");
    expect(p.conteneur.textContent).toContain("138,88 €");
  });

  it("un échec garde la copie modifiée et dit ce que l’hôte refuse", async () => {
    const { ErreurHote } = await import("../bridge");
    hote.echecSauvegarde = new ErreurHote("Erreur", "« TVA défaut (%) » doit être compris entre 0 et 100 (valeur reçue : 120).", 422);
    const p = await page();
    await p.saisir("TVA défaut (%)", "120");
    await act(async () => p.bouton("Enregistrer").click());
    expect(p.conteneur.textContent).toContain("Échec de l’enregistrement des paramètres. Réessayez. « TVA défaut (%) »");
    expect(p.champ("TVA défaut (%)").value).toBe("120");
  });

  it("« Restaurer la dernière auto » est désactivé sans sauvegarde automatique, et la carte de mise à jour absente hors de l’hôte", async () => {
    const p = await page();
    expect(p.bouton("Restaurer la dernière auto").disabled).toBe(true);
    expect(p.conteneur.textContent).toContain("Aucune sauvegarde automatique pour le moment.");
    expect(p.conteneur.textContent).toContain("Vos données restent dans ce navigateur.");
    expect(p.conteneur.textContent).not.toContain("Mise à jour de l’application");
  });

  it("dans l’hôte : la carte de mise à jour, les textes « sur cet ordinateur », la dernière sauvegarde", async () => {
    hote.dansHote = true;
    hote.derniere = { id: 3, cree_le: Date.UTC(2026, 11, 15, 9, 30), origine: "pre-restore", triples: 40 };
    const p = await page();
    expect(p.conteneur.textContent).toContain("Mise à jour de l’application");
    expect(p.conteneur.textContent).toContain("Vos données restent sur cet ordinateur.");
    expect(p.conteneur.textContent).toMatch(/Dernière sauvegarde locale : 15\/12\/2026 \d\d:30 \(avant restauration\)/);
    expect(p.bouton("Restaurer la dernière auto").disabled).toBe(false);
  });

  it("choisir deux fois le même fichier lance deux restaurations", async () => {
    vi.spyOn(window, "confirm").mockReturnValue(true);
    const recharger = vi.fn();
    vi.spyOn(globalThis, "setTimeout").mockImplementation(((_f: () => void, ms?: number) => (ms === 1200 ? recharger() : 0)) as never);
    const p = await page();
    const choix = p.conteneur.querySelector<HTMLInputElement>('[data-testid="fichier-sauvegarde"]')!;
    const fichier = new File(["<a> <b> <c> ."], "sauvegarde.ttl", { type: "text/turtle" });
    for (let i = 0; i < 2; i++) {
      Object.defineProperty(choix, "files", { value: [fichier], configurable: true });
      await act(async () => choix.dispatchEvent(new Event("change", { bubbles: true })));
      await act(async () => {});
      expect(choix.value).toBe("");
    }
    expect(appels("backup/restaurerDepuisTurtle")).toEqual([{ texte: "<a> <b> <c> ." }, { texte: "<a> <b> <c> ." }]);
    expect(p.conteneur.textContent).toContain("Restauration OK : 1 devis, 2 clients, 3 matériaux, 4 ouvrages.");
    expect(recharger).toHaveBeenCalledTimes(2);
    vi.restoreAllMocks();
  });
});
