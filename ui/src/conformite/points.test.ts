import { describe, expect, it } from "vitest";
import type { PointConformite } from "../core/records";
import { attacher, changerVerdict, nonAttaches, retirer } from "./points";

const point = (accat: string, numero: string, evaluation = "a_verifier"): PointConformite => ({
  accat,
  numero,
  description: `Point ${numero}`,
  article: "Article 2",
  type: "Article",
  evaluation,
  score: 3,
});

describe("points attachés", () => {
  it("attacher deux fois ne duplique rien et garde les verdicts déjà donnés", () => {
    const suggestions = [point("ACCAT1", "2.2"), point("ACCAT1", "2.4")];
    const une = attacher([], suggestions);
    const verdict = changerVerdict(une, point("ACCAT1", "2.2"), "NON");
    const deux = attacher(verdict, suggestions);
    expect(deux.map((p) => [p.numero, p.evaluation])).toEqual([
      ["2.2", "NON"],
      ["2.4", "a_verifier"],
    ]);
    expect(nonAttaches(suggestions, deux)).toEqual([]);
  });

  it.each([
    ["le verdict", (l: PointConformite[]) => changerVerdict(l, point("ACCAT1", "2.2"), "NON")],
    ["le retrait", (l: PointConformite[]) => retirer(l, point("ACCAT1", "2.2"))],
  ])("%s de 2.2 d'une annexe laisse 2.2 d'une autre annexe", (_titre, operation) => {
    const autre = point("ACCAT5", "2.2");
    const apres = operation([point("ACCAT1", "2.2"), autre]);
    expect(apres.find((p) => p.accat === "ACCAT5")).toEqual(autre);
  });

  it("un point suggéré déjà attaché dans une autre annexe reste à ajouter", () => {
    expect(nonAttaches([point("ACCAT5", "2.2")], [point("ACCAT1", "2.2")])).toHaveLength(1);
  });
});
