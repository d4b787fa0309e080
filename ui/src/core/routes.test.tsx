import { afterEach, describe, expect, it, vi } from "vitest";
import { MemoryRouter, useLocation, useNavigationType } from "react-router";
import { rendre, type Rendu } from "../test/rendu";

// Routing only: the host never answers here.
vi.mock("../bridge", async (original) => ({
  ...(await original<typeof import("../bridge")>()),
  invoke: () => new Promise(() => {}),
  subscribe: () => () => {},
}));
import { CLE_JETON_INTERNE, RoutesApplication } from "./routes";

let vu: { chemin: string; type: string } = { chemin: "", type: "" };

function Sonde() {
  const location = useLocation();
  vu = { chemin: location.pathname, type: useNavigationType() };
  return null;
}

let rendu: Rendu | null = null;
afterEach(() => {
  rendu?.demonter();
  rendu = null;
  sessionStorage.clear();
});

async function ouvrir(chemin: string): Promise<Rendu> {
  rendu = await rendre(
    <MemoryRouter initialEntries={[chemin]}>
      <RoutesApplication />
      <Sonde />
    </MemoryRouter>,
  );
  return rendu;
}

describe("table des routes", () => {
  // [chemin demandé, jeton interne, chemin atteint, remplacé]
  it.each([
    ["/", false, "/", false],
    ["/devis/1234", false, "/devis/1234", false],
    ["/plans/p1", false, "/plans/p1", false],
    ["/mentions-legales", false, "/mentions-legales", false],
    ["/nulle-part", false, "/", true],
    ["/devis/1234/lignes", false, "/", true],
    ["/interne/mistral", false, "/interne", true],
    ["/interne/corpus-synthetique", false, "/interne", true],
    ["/interne/corpus-synthetique", true, "/interne/corpus-synthetique", false],
  ])("%s (jeton : %s) → %s, remplacé : %s", async (chemin, jeton, attendu, remplace) => {
    if (jeton) sessionStorage.setItem(CLE_JETON_INTERNE, "jeton");
    await ouvrir(chemin);
    expect(vu.chemin).toBe(attendu);
    expect(vu.type).toBe(remplace ? "REPLACE" : "POP");
  });

  it.each([
    ["/", "Chiffrage et base de prix locale", true],
    ["/tendances", "Tendances & analyses", true],
    ["/interne", "Espace interne · administration", false],
  ])("%s affiche sa page, cadre : %s", async (chemin, texte, cadre) => {
    const { conteneur } = await ouvrir(chemin);
    // A real page module may still be loading after the first render.
    await vi.waitFor(() => expect(conteneur.textContent).toContain(texte), { timeout: 15_000 });
    expect(conteneur.querySelector('nav[aria-label="Navigation principale"]') != null).toBe(cadre);
  });
});
