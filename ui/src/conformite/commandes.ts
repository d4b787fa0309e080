// The host's accessibility commands: the suggested points of a quote.
import { invoke } from "../bridge";
import type { Devis, PointConformite } from "../core/records";

/** The points the host suggests for the quote, sent whole or named by id (the editor's working copy). */
export function suggererPoints(cible: { devis: Devis } | { projetId: string }): Promise<PointConformite[]> {
  return invoke<PointConformite[]>("conformite/suggerer", cible);
}
