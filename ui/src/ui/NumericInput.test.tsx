import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { rendre, type Rendu } from "../test/rendu";
import { NumericInput } from "./NumericInput";

let rendu: Rendu | null = null;
afterEach(() => {
  rendu?.demonter();
  rendu = null;
});

async function champ(props: Partial<Parameters<typeof NumericInput>[0]> & { value: number | undefined }) {
  const onCommit = vi.fn();
  rendu = await rendre(<NumericInput onCommit={onCommit} {...props} />);
  const input = rendu.conteneur.querySelector("input")!;
  return { input, onCommit };
}

function taper(input: HTMLInputElement, texte: string) {
  act(() => {
    input.focus();
    // React listens to the native value setter, not to assignments on the element.
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!.call(input, texte);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

describe("NumericInput", () => {
  it("montre le texte tapé, puis la valeur, et valide en quittant le champ", async () => {
    const { input, onCommit } = await champ({ value: 2 });
    taper(input, "0,5");
    expect(input.value).toBe("0,5");
    expect(onCommit).not.toHaveBeenCalled();
    act(() => input.blur());
    expect(onCommit).toHaveBeenCalledWith(0.5);
    expect(input.value).toBe("2"); // the parent has not changed the value
  });

  it("Entrée valide aussi", async () => {
    const { input, onCommit } = await champ({ value: 0 });
    taper(input, "12,25");
    act(() => {
      input.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }));
    });
    expect(onCommit).toHaveBeenCalledWith(12.25);
  });

  it.each([
    ["retaper la valeur actuelle", 12, "12", undefined],
    ["vider un champ absent", undefined, "", undefined],
    ["« 0 » sous un minimum de 1", 3, "0", 1],
  ])("%s", async (_cas, value, texte, min) => {
    const { input, onCommit } = await champ({ value, min });
    taper(input, texte);
    act(() => input.blur());
    if (min === undefined) expect(onCommit).not.toHaveBeenCalled();
    else expect(onCommit).toHaveBeenCalledWith(min);
  });

  it.each([
    ["1 200", 1200],
    ["1\u202f200,50", 1200.5],
  ])("« %s » est validé entier : %s", async (texte, attendu) => {
    const { input, onCommit } = await champ({ value: 0 });
    taper(input, texte);
    act(() => input.blur());
    expect(onCommit).toHaveBeenCalledWith(attendu);
  });

  it("refuse un texte illisible avec un message, sans rien valider, puis accepte sa correction", async () => {
    const { input, onCommit } = await champ({ value: 3 });
    taper(input, "1.200,50");
    act(() => input.blur());
    expect(onCommit).not.toHaveBeenCalled();
    expect(input.value).toBe("1.200,50");
    expect(input.getAttribute("aria-invalid")).toBe("true");
    expect(rendu!.conteneur.querySelector("[role=alert]")?.textContent).toContain("« 1.200,50 » n’est pas un nombre lisible");
    taper(input, "1200,50");
    act(() => input.blur());
    expect(onCommit).toHaveBeenCalledWith(1200.5);
    expect(rendu!.conteneur.querySelector("[role=alert]")).toBeNull();
  });

  it.each([
    [0, true, ""],
    [undefined, true, ""],
    [0, false, "0"],
    [0.15, false, "0,15"],
  ])("la valeur %s (vide sur zéro : %s) s’affiche « %s »", async (value, emptyOnZero, attendu) => {
    const { input } = await champ({ value, emptyOnZero });
    expect(input.value).toBe(attendu);
  });
});
