import { describe, expect, it, vi } from "vitest";
import { ErreurHote } from "../bridge";
import { installerCaptureErreursGlobales, journaliserErreur, texteErreur } from "./erreurs";

describe("capture des erreurs", () => {
  it("journaliserErreur étiquette l’erreur par son contexte", () => {
    const console_ = vi.spyOn(console, "error").mockImplementation(() => {});
    const e = new Error("x");
    journaliserErreur(e);
    journaliserErreur(e, "boot");
    expect(console_.mock.calls).toEqual([
      ["[merovak:app]", e],
      ["[merovak:boot]", e],
    ]);
  });

  it("s’installe une seule fois et signale chaque événement une fois", () => {
    installerCaptureErreursGlobales();
    installerCaptureErreursGlobales();
    const console_ = vi.spyOn(console, "error").mockImplementation(() => {});

    const erreur = new Error("rendu");
    window.dispatchEvent(new ErrorEvent("error", { error: erreur, message: "rendu" }));
    window.dispatchEvent(new ErrorEvent("error", { message: "Script error." }));
    const rejet = Object.assign(new Event("unhandledrejection"), { reason: "refus" });
    window.dispatchEvent(rejet);

    expect(console_.mock.calls).toEqual([
      ["[merovak:window.onerror]", erreur],
      ["[merovak:window.onerror]", "Script error."],
      ["[merovak:unhandledrejection]", "refus"],
    ]);
  });
});

describe("texte d’une erreur", () => {
  it("ajoute au message chaque problème d’une validation du graphe", () => {
    const e = new ErreurHote("GraphValidationError", "Remplacement du graphe : validation impossible.", 422, [
      { code: "ORPHAN_QUOTE_LINE", message: "belongsToQuote pointe vers un sujet absent du graphe.", subject: "https://merovak.fr/resource/quote-line/q/l" },
      { code: "X", message: "Sans sujet." },
    ]);
    expect(texteErreur(e)).toBe(
      "Remplacement du graphe : validation impossible.\n" +
        "• belongsToQuote pointe vers un sujet absent du graphe. (https://merovak.fr/resource/quote-line/q/l)\n" +
        "• Sans sujet.",
    );
    expect(texteErreur(new Error("Simple."))).toBe("Simple.");
  });
});
