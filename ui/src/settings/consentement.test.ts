import { beforeEach, describe, expect, it, vi } from "vitest";

const prefs = vi.hoisted(() => new Map<string, string>());
vi.mock("../bridge", () => ({
  lirePref: (cle: string) => prefs.get(cle) ?? null,
  ecrirePref: async (cle: string, valeur: string) => {
    prefs.set(cle, valeur);
  },
  supprimerPref: async (cle: string) => {
    prefs.delete(cle);
  },
  envoyerAuServeurWeb: async () => true,
}));

const { consentementDonne, definirConsentement } = await import("../quotes/editeur/corpus");

beforeEach(() => prefs.clear());

describe("clés du consentement au benchmark", () => {
  it.each([
    [{}, false, "nothing stored (default: off)"],
    [{ merovak_collecte_opt_in: "true", merovak_collecte_consent_version: "collecte_opt_in_v1" }, true, "both keys"],
    [{ merovak_collecte_opt_in: "true" }, false, "no version"],
    [{ merovak_collecte_opt_in: "true", merovak_collecte_consent_version: "collecte_opt_in_v0" }, false, "an older consent text"],
    [{ merovak_collecte_opt_in: "TRUE", merovak_collecte_consent_version: "collecte_opt_in_v1" }, false, "only the exact text"],
    [{ merovak_collecte_opt_in: "false", merovak_collecte_consent_version: "collecte_opt_in_v1" }, false, "withdrawn"],
  ])("%o → %s (%s)", (stockees, attendu, _pourquoi) => {
    for (const [k, v] of Object.entries(stockees)) prefs.set(k, v);
    expect(consentementDonne()).toBe(attendu);
  });

  it("cocher écrit les deux clés et un identifiant d’installation ; décocher laisse « false » sans version ; recocher rétablit", async () => {
    await definirConsentement(true);
    expect(prefs.get("merovak_collecte_opt_in")).toBe("true");
    expect(prefs.get("merovak_collecte_consent_version")).toBe("collecte_opt_in_v1");
    const id = prefs.get("merovak_installation_id");
    expect(id).toBeTruthy();

    await definirConsentement(false);
    expect(prefs.get("merovak_collecte_opt_in")).toBe("false");
    expect(prefs.has("merovak_collecte_consent_version")).toBe(false);
    expect(consentementDonne()).toBe(false);

    await definirConsentement(true);
    expect(consentementDonne()).toBe(true);
    expect(prefs.get("merovak_installation_id")).toBe(id);
  });
});
