// Tables and chart of the corpus lab (dark theme).
import type { ReactNode } from "react";
import { Bar, BarChart, CartesianGrid, ResponsiveContainer, Tooltip, XAxis, YAxis } from "recharts";
import type { GroupeTravaux } from "./corpus";
import { nombreFr } from "./nombres";
import { SaisieRecherche } from "../ui/SaisieRecherche";

export const CELLULE = "px-2 py-1.5 whitespace-nowrap";
export const NUM = `${CELLULE} text-right tabular-nums`;

export function Tableau({ titre, entetes, children }: { titre: string; entetes: { texte: string; num?: boolean }[]; children: ReactNode }) {
  return (
    <div className="overflow-auto rounded-lg border border-slate-800">
      <table className="w-full text-sm text-slate-200" aria-label={titre}>
        <thead className="bg-slate-900 text-left text-xs text-slate-400">
          <tr>
            {entetes.map((e) => (
              <th key={e.texte} className={e.num ? NUM : CELLULE}>
                {e.texte}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>{children}</tbody>
      </table>
    </div>
  );
}

const ENTETES_TRAVAUX = [
  { texte: "Libellé (travail)" },
  { texte: "Occur.", num: true },
  { texte: "Σ qty", num: true },
  { texte: "PU min", num: true },
  { texte: "PU max", num: true },
  { texte: "PU moy.", num: true },
  { texte: "Σ vente HT", num: true },
  { texte: "Avec recette", num: true },
];

export function TableTravaux({ titre, groupes }: { titre: string; groupes: GroupeTravaux[] }) {
  return (
    <Tableau titre={titre} entetes={ENTETES_TRAVAUX}>
      {groupes.map((g) => (
        <tr key={g.designation} className="border-t border-slate-800">
          <td className={CELLULE}>{g.designation}</td>
          <td className={NUM}>{g.occurrences}</td>
          <td className={NUM}>{nombreFr(g.sumQuantite)}</td>
          <td className={NUM}>{nombreFr(g.minPuHt)}</td>
          <td className={NUM}>{nombreFr(g.maxPuHt)}</td>
          <td className={NUM}>{nombreFr(g.avgPuHt)}</td>
          <td className={NUM}>{nombreFr(g.sumVenteHt)}</td>
          <td className={NUM}>{g.avecRecette}</td>
        </tr>
      ))}
    </Tableau>
  );
}

function nomCourt(nom: string): string {
  return nom.length > 28 ? `${nom.slice(0, 26)}…` : nom;
}

/** The twelve most frequent designations (the groups come most frequent first). */
export function GraphiqueTravaux({ titre, groupes }: { titre: string; groupes: GroupeTravaux[] }) {
  const donnees = groupes.slice(0, 12).map((g) => ({ nom: nomCourt(g.designation), occurrences: g.occurrences }));
  return (
    <figure className="rounded-lg border border-slate-800 bg-slate-900 p-3" aria-label={titre}>
      <figcaption className="mb-2 text-sm font-semibold text-slate-100">{titre}</figcaption>
      <div className="h-72">
        <ResponsiveContainer width="100%" height="100%">
          <BarChart data={donnees} layout="vertical" margin={{ left: 16, right: 16 }}>
            <CartesianGrid stroke="#1e293b" horizontal={false} />
            <XAxis type="number" stroke="#94a3b8" allowDecimals={false} />
            <YAxis type="category" dataKey="nom" stroke="#94a3b8" width={190} interval={0} tick={{ fontSize: 12 }} />
            <Tooltip contentStyle={{ background: "#0f172a", border: "1px solid #334155", color: "#e2e8f0" }} />
            <Bar dataKey="occurrences" name="Occurrences" fill="#818cf8" isAnimationActive={false} />
          </BarChart>
        </ResponsiveContainer>
      </div>
    </figure>
  );
}

export function Recherche({ valeur, onValeur, placeholder }: { valeur: string; onValeur: (v: string) => void; placeholder: string }) {
  return (
    <SaisieRecherche
      valeur={valeur}
      onChange={onValeur}
      placeholder={placeholder}
      className="w-full max-w-sm rounded-lg border border-slate-700 bg-slate-950 px-3 py-1.5 text-sm text-slate-100 placeholder:text-slate-500"
    />
  );
}

export function contient(texte: string | undefined, recherche: string): boolean {
  return (texte ?? "").toLowerCase().includes(recherche.trim().toLowerCase());
}
