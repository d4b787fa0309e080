// The table's header, kept in view while the rows scroll; grouped headings for the cost columns.
import { memo } from "react";
import type { Vue } from "./proprietesRangee";

const TH = "border-b border-slate-200 px-2 py-1.5 text-xs font-semibold uppercase tracking-wide text-slate-500 whitespace-nowrap";

const GROUPES_COMPLET: [string, string[]][] = [
  ["Heures", ["H / u", "H total"]],
  ["Sous-traitance", ["ST / u", "ST total"]],
  ["Matériel", ["Mtl / u", "Mtl total"]],
  ["Matériaux", ["Mat / u", "Mat total"]],
  ["D.S", ["DS / u", "DS total"]],
  ["K", ["K"]],
  ["Vente", ["PU", "PV total"]],
];
const GROUPES_SIMPLE: [string, string[]][] = [["Totaux ligne", ["D.S total", "PV total"]]];

export const EnteteTable = memo(function EnteteTable({ vue }: { vue: Vue }) {
  const groupes = vue === "simple" ? GROUPES_SIMPLE : GROUPES_COMPLET;
  return (
    <thead className="sticky top-0 z-10 bg-slate-50">
      <tr>
        <th colSpan={7} className={TH} />
        {groupes.map(([titre, colonnes]) => (
          <th key={titre} colSpan={colonnes.length} className={`${TH} border-l text-center`}>
            {titre}
          </th>
        ))}
      </tr>
      <tr>
        <th className={TH} title="Glisser pour réordonner">Dépl.</th>
        <th className={`${TH} text-left`}>N°</th>
        <th className={`${TH} text-left`}>Désignation</th>
        <th className={`${TH} text-right`}>Qté</th>
        <th className={`${TH} text-left`}>Unité</th>
        <th className={`${TH} text-right`} title="Coût direct et prix de vente par unité">Synthèse / u</th>
        <th className={`${TH} text-right`}>Actions</th>
        {groupes.flatMap(([, colonnes]) =>
          colonnes.map((c) => (
            <th key={c} className={`${TH} text-right`} title={c === "K" ? "Coefficient de vente" : undefined}>
              {c}
            </th>
          )),
        )}
      </tr>
    </thead>
  );
});
