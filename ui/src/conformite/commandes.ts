// The host's accessibility commands: the suggested points of a quote.
import { invoke } from "../bridge";
import type { Devis, PointConformite } from "../core/records";

/** The points the host suggests for the quote, on the annex it chooses (sorted, at most 35). */
export function suggererPoints(devis: Devis): Promise<PointConformite[]> {
  return invoke<PointConformite[]>("conformite/suggerer", { devis });
}
