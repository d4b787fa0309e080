import { describe, expect, it } from "vitest";
import { formaterOctets } from "./formaterOctets";

describe("formaterOctets", () => {
  it.each([
    [undefined, "—"],
    [0, "—"],
    [-5, "—"],
    [512, "512 o"],
    [1536, "1,5 Ko"],
    [4.7 * 1024 ** 3, "4,7 Go"],
    [5 * 1024 ** 4, "5120,0 Go"],
  ])("%s → %s", (n, attendu) => {
    expect(formaterOctets(n)).toBe(attendu);
  });
});
