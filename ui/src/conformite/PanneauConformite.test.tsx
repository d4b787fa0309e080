import { act } from "react";
import { createRoot } from "react-dom/client";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { Devis, PointConformite } from "../core/records";
import { rendre, type Rendu } from "../test/rendu";
import { PanneauConformite } from "./PanneauConformite";

const point = (numero: string): PointConformite => ({
  accat: "ACCAT1", numero, description: `Exigence ${numero}`, article: "Article 2", type: "Article", evaluation: "a_verifier", score: 3,
});

const devis = (designation: string, conformite_points?: PointConformite[]): Devis => ({
  id: "d1", numero: "DEV-1", nom_chantier: "Restaurant", statut: "brouillon", cree_le: 0, modifie_le: 0, validite_jours: 30,
  remise_globale_pct: 0, lignes: [{ id: "l1", designation } as Devis["lignes"][number]], ...(conformite_points ? { conformite_points } : {}),
});

/** Each request waits until the test answers it, in any order; `projet` is what the panel showed when it asked. */
function hoteManuel() {
  const appels: { designation: string; repondre: (r: PointConformite[]) => void; echouer: (e: Error) => void }[] = [];
  let affiche = "";
  const demander = vi.fn(
    () => new Promise<PointConformite[]>((repondre, echouer) => appels.push({ designation: affiche, repondre, echouer })),
  );
  const panneau = (projet: Devis, envoyer = vi.fn()) => {
    affiche = projet.lignes[0]!.designation;
    return <PanneauConformite projet={projet} demander={demander} envoyer={envoyer} />;
  };
  return { appels, demander, panneau };
}

let rendu: Rendu | null = null;
afterEach(() => {
  rendu?.demonter();
  rendu = null;
});

describe("PanneauConformite", () => {
  it("un calcul rendu obsolète par un plus récent est ignoré, même s'il répond après", async () => {
    const { appels, panneau } = hoteManuel();
    const conteneur = document.createElement("div");
    document.body.append(conteneur);
    const racine = createRoot(conteneur);
    try {
      await act(async () => racine.render(panneau(devis("Rampe"))));
      expect(conteneur.textContent).toContain("Analyse des points applicables…");
      // The quote changes: a second computation starts before the first answers.
      await act(async () => racine.render(panneau(devis("WC PMR"))));
      const [ancien, recent] = appels;
      expect([ancien!.designation, recent!.designation]).toEqual(["Rampe", "WC PMR"]);
      await act(async () => recent!.repondre([point("12.1")]));
      await act(async () => ancien!.repondre([point("2.2"), point("2.4")]));
      expect(conteneur.textContent).toContain("1 point(s) suggéré(s)");
      expect(conteneur.textContent).toContain("12.1 Exigence 12.1");
      expect(conteneur.textContent).not.toContain("Exigence 2.2");
    } finally {
      act(() => racine.unmount());
      conteneur.remove();
    }
  });

  it("douze points listés, le reste compté ; les points déjà attachés ne sont plus proposés", async () => {
    const { appels, panneau } = hoteManuel();
    const suggestions = Array.from({ length: 15 }, (_, i) => point(`2.${i + 1}`));
    rendu = await rendre(panneau(devis("Rampe", [point("2.1")])));
    await act(async () => appels[0]!.repondre(suggestions));
    const texte = rendu.conteneur.textContent!;
    expect(texte).toContain("14 point(s) suggéré(s)");
    expect(rendu.conteneur.querySelectorAll("li")).toHaveLength(12 + 1);
    expect(texte).toContain("… et 2 autre(s) point(s)");
    expect(texte).toContain("Points attachés au devis (1)");
  });

  it("un échec de l'hôte s'affiche en rouge ; le devis n'est pas touché", async () => {
    const { appels, panneau } = hoteManuel();
    const envoyer = vi.fn();
    rendu = await rendre(panneau(devis("Rampe"), envoyer));
    await act(async () => appels[0]!.echouer(new Error("Liste de constats ACCAT1 illisible : JSON invalide.")));
    const erreur = rendu.conteneur.querySelector(".text-red-600");
    expect(erreur?.textContent).toBe("Liste de constats ACCAT1 illisible : JSON invalide.");
    expect(envoyer).not.toHaveBeenCalled();
  });

  it("sans désignation, rien n'est demandé à l'hôte", async () => {
    const { demander, panneau } = hoteManuel();
    rendu = await rendre(panneau(devis("  ")));
    expect(rendu.conteneur.textContent).toContain("Ajoutez des lignes au devis pour voir les points pertinents.");
    expect(demander).not.toHaveBeenCalled();
  });
});
