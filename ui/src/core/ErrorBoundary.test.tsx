import { act } from "react";
import { describe, expect, it, vi } from "vitest";
import { rendre } from "../test/rendu";
import { ErrorBoundary } from "./ErrorBoundary";

let enPanne = true;
function Fragile() {
  if (enPanne) throw new Error("rendu cassé");
  return <p>contenu rétabli</p>;
}

const bouton = (racine: HTMLElement, texte: string) =>
  [...racine.querySelectorAll("button")].find((b) => b.textContent === texte);

describe("ErrorBoundary", () => {
  it.each([
    [undefined, "Une erreur est survenue"],
    ["Erreur dans l’éditeur de devis", "Erreur dans l’éditeur de devis"],
  ])("titre %j : carte, journal, puis Réessayer rétablit les enfants", async (titre, attendu) => {
    enPanne = true;
    const console_ = vi.spyOn(console, "error").mockImplementation(() => {});
    const { conteneur, demonter } = await rendre(
      <ErrorBoundary {...(titre ? { titre } : {})}>
        <Fragile />
      </ErrorBoundary>,
    );

    expect(conteneur.querySelector("h2")?.textContent).toBe(attendu);
    expect(conteneur.textContent).toContain(
      "L'interface a rencontré un problème. Vos données locales n'ont en principe pas été effacées. Vous pouvez réessayer ou recharger la page.",
    );
    expect(bouton(conteneur, "Recharger la page")).toBeDefined();
    const journal = console_.mock.calls.filter((c) => c[0] === "[merovak:ErrorBoundary]");
    expect(journal).toHaveLength(1);
    expect((journal[0]?.[1] as Error).message).toBe("rendu cassé");
    // The component stack follows as its own console error.
    const iJournal = console_.mock.calls.findIndex((c) => c[0] === "[merovak:ErrorBoundary]");
    expect(String(console_.mock.calls[iJournal + 1]?.[0])).toContain("Fragile");

    enPanne = false;
    await act(async () => bouton(conteneur, "Réessayer")?.click());
    expect(conteneur.textContent).toBe("contenu rétabli");
    demonter();
  });
});
