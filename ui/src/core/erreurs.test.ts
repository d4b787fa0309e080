import { describe, expect, it, vi } from "vitest";
import { installerCaptureErreursGlobales, journaliserErreur } from "./erreurs";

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
