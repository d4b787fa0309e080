import { describe, expect, it } from "vitest";
import type { PointConformite } from "../core/records";
import { nonAttaches } from "./points";

const point = (accat: string, numero: string, evaluation = "a_verifier"): PointConformite => ({
  accat,
  numero,
  description: `Point ${numero}`,
  article: "Article 2",
  type: "Article",
  evaluation,
  score: 3,
});

// Attaching, detaching and verdicts are the host's session operations (tests/app/accessibility).
describe("points attachés", () => {
  it("un point suggéré déjà attaché dans une autre annexe reste à ajouter", () => {
    expect(nonAttaches([point("ACCAT5", "2.2")], [point("ACCAT1", "2.2")])).toHaveLength(1);
  });

  it("un point suggéré déjà attaché dans la même annexe n'est plus proposé", () => {
    expect(nonAttaches([point("ACCAT1", "2.2"), point("ACCAT1", "2.4")], [point("ACCAT1", "2.2", "NON")])).toEqual([point("ACCAT1", "2.4")]);
  });
});
