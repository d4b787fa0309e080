// Header of a catalogue table: the named columns, then the unnamed column of row actions.
import { CLASSE_ENTETE_COLONNE } from "../ui/styles";

export interface Colonne {
  titre: string;
  /** Amounts are right-aligned. */
  droite?: boolean;
  /** Tooltip of the header. */
  aide?: string;
}

export function EnteteTableau({ colonnes, collant = false }: { colonnes: readonly (string | Colonne)[]; collant?: boolean }) {
  return (
    <thead className={`${collant ? "sticky top-0 z-10 " : ""}border-b border-slate-200 bg-slate-50`}>
      <tr>
        {colonnes.map((c) => {
          const colonne = typeof c === "string" ? { titre: c } : c;
          return (
            <th key={colonne.titre} title={colonne.aide} className={colonne.droite ? `${CLASSE_ENTETE_COLONNE} text-right` : CLASSE_ENTETE_COLONNE}>
              {colonne.titre}
            </th>
          );
        })}
        <th className={CLASSE_ENTETE_COLONNE}>
          <span className="sr-only">Actions</span>
        </th>
      </tr>
    </thead>
  );
}
