// "Structure du prix client": a ring of the client price before discount, by component.
import type { Segment } from "../editeur/session";

const R_INTERIEUR = 50;
const R_EXTERIEUR = 85;
const ECART_DEGRES = 2;
const C = R_EXTERIEUR + 5;

function point(angle: number, r: number): string {
  const a = ((angle - 90) * Math.PI) / 180;
  return `${(C + r * Math.cos(a)).toFixed(2)} ${(C + r * Math.sin(a)).toFixed(2)}`;
}

function arc(debut: number, fin: number): string {
  const grand = fin - debut > 180 ? 1 : 0;
  return [
    `M ${point(debut, R_EXTERIEUR)}`,
    `A ${R_EXTERIEUR} ${R_EXTERIEUR} 0 ${grand} 1 ${point(fin, R_EXTERIEUR)}`,
    `L ${point(fin, R_INTERIEUR)}`,
    `A ${R_INTERIEUR} ${R_INTERIEUR} 0 ${grand} 0 ${point(debut, R_INTERIEUR)}`,
    "Z",
  ].join(" ");
}

/** The host's segments, each above 0; together the client price before discount. `textes`: their amounts' texts, in order. */
export function AnneauPrix({ segments, textes }: { segments: readonly Segment[]; textes: readonly string[] }) {
  const somme = segments.reduce((s, x) => s + x.valeur, 0);
  const ecart = segments.length > 1 ? ECART_DEGRES : 0;
  let angle = 0;
  return (
    <div className="flex flex-wrap items-center gap-4">
      <svg width={C * 2} height={C * 2} role="img" aria-label="Structure du prix client">
        {segments.length === 1 ? (
          <g>
            <title>{segments[0]!.nom}</title>
            <circle cx={C} cy={C} r={(R_INTERIEUR + R_EXTERIEUR) / 2} fill="none" stroke={segments[0]!.couleur} strokeWidth={R_EXTERIEUR - R_INTERIEUR} />
          </g>
        ) : (
          segments.map((s, i) => {
            const etendue = (s.valeur / somme) * 360;
            const debut = angle + ecart / 2;
            const fin = angle + Math.max(etendue - ecart / 2, ecart / 2 + 0.1);
            angle += etendue;
            return (
              <path key={s.nom} d={arc(debut, fin)} fill={s.couleur} data-segment={s.nom}>
                <title>
                  {`${s.nom} : ${textes[i] ?? ""}`}
                </title>
              </path>
            );
          })
        )}
      </svg>
      <ul className="space-y-1 text-sm">
        {segments.map((s, i) => (
          <li key={s.nom} className="flex items-center gap-2">
            <span className="h-3 w-3 rounded-sm" style={{ backgroundColor: s.couleur }} aria-hidden="true" />
            <span className="text-slate-700">{s.nom}</span>
            <span className="tabular-nums text-slate-500">{textes[i]}</span>
          </li>
        ))}
      </ul>
    </div>
  );
}
