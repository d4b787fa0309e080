// A plain read-only view of the quote's lines in tree order, until the full line table lands here.
import { Montant } from "../../core/formats";
import type { LigneDevis } from "../../core/records";
import { estStructure } from "./lignes";

function ordonner(lignes: readonly LigneDevis[]): { ligne: LigneDevis; profondeur: number }[] {
  const enfants = new Map<string | undefined, LigneDevis[]>();
  const ids = new Set(lignes.map((l) => l.id));
  for (const l of lignes) {
    const parent = l.ligne_parent_id && ids.has(l.ligne_parent_id) ? l.ligne_parent_id : undefined;
    enfants.set(parent, [...(enfants.get(parent) ?? []), l]);
  }
  const rangs: { ligne: LigneDevis; profondeur: number }[] = [];
  const parcourir = (parent: string | undefined, profondeur: number) => {
    for (const l of [...(enfants.get(parent) ?? [])].sort((a, b) => a.ordre - b.ordre)) {
      rangs.push({ ligne: l, profondeur });
      parcourir(l.id, profondeur + 1);
    }
  };
  parcourir(undefined, 0);
  return rangs;
}

export function LignesDevis({ lignes }: { lignes: readonly LigneDevis[] }) {
  const rangs = ordonner(lignes);
  return (
    <table className="w-full text-sm" data-testid="lignes-devis">
      <thead className="border-b border-slate-200 text-left text-xs uppercase tracking-wide text-slate-500">
        <tr>
          <th className="px-3 py-2">N°</th>
          <th className="px-3 py-2">Désignation</th>
          <th className="px-3 py-2 text-right">Qté</th>
          <th className="px-3 py-2">Unité</th>
          <th className="px-3 py-2 text-right">D.S / u</th>
        </tr>
      </thead>
      <tbody className="divide-y divide-slate-100">
        {rangs.map(({ ligne, profondeur }) => {
          const structure = estStructure(ligne);
          return (
            <tr key={ligne.id} className={structure ? "bg-slate-50 font-medium" : ""}>
              <td className="px-3 py-2 tabular-nums text-slate-500">{ligne.numero ?? ""}</td>
              <td className="px-3 py-2" style={{ paddingLeft: `${0.75 + 1.25 * profondeur}rem` }}>
                {ligne.designation || <span className="text-slate-400">—</span>}
              </td>
              <td className="px-3 py-2 text-right tabular-nums">{structure ? "" : ligne.quantite}</td>
              <td className="px-3 py-2">{structure ? "" : ligne.unite}</td>
              <td className="px-3 py-2 text-right tabular-nums">{structure ? "" : <Montant valeur={ligne.prix_unitaire_ht} />}</td>
            </tr>
          );
        })}
      </tbody>
    </table>
  );
}
