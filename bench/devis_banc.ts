// The quote the editor benchmarks open: `lignes` lines (one lot, then lines each priced by a recipe of
// one catalogue material and labour) over a catalogue of `materiaux` materials, written through the
// host's commands. `pas` spreads the lines over the catalogue.
import { randomUUID } from "node:crypto";

export async function semerDevisBanc(
  origine: string,
  jeton: string,
  options: { lignes: number; materiaux: number; pas: number; nom: string },
): Promise<string> {
  const entetes = { Authorization: `Bearer ${jeton}`, "X-Merovak": "1", "Content-Type": "application/json" };
  const materiaux = Array.from({ length: options.materiaux }, (_, i) => ({
    id: `mat-${i}`, nom: `Matériau ${i}`, unite: "u", prix_achat_ht: 1 + (i % 50), fournisseur: `Fournisseur ${i % 9}`,
  }));
  await fetch(`${origine}/api/repo/materiaux/bulkUpsert`, { method: "POST", headers: entetes, body: JSON.stringify({ materiaux }) });
  const lot = randomUUID();
  const lignes: Record<string, unknown>[] = [
    { id: lot, type_ligne: "section", numero: "1", designation: "Lot", unite: "u", quantite: 1, prix_unitaire_ht: 0, tva: 10, ordre: 1 },
  ];
  for (let i = 1; i < options.lignes; i++) {
    lignes.push({
      id: randomUUID(), type_ligne: "prestation", numero: `1.${i}`, designation: `Ligne ${i}`, unite: "m2", quantite: 3,
      prix_unitaire_ht: 12, tva: 10, ordre: i + 1, ligne_parent_id: lot,
      manuel_recette: [
        { type: "materiau", nom: "m", unite: "u", quantite: 2, ref_id: `mat-${(i * options.pas) % options.materiaux}` },
        { type: "main_oeuvre", nom: "Pose", unite: "h", quantite: 0.4 },
      ],
    });
  }
  const reponse = await fetch(`${origine}/api/repo/projets/upsert`, {
    method: "POST",
    headers: entetes,
    body: JSON.stringify({ devis: { nom_chantier: options.nom, statut: "brouillon", lignes } }),
  });
  return ((await reponse.json()) as { result: { id: string } }).result.id;
}
