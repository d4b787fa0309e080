// The unit field: free text, with the unit list of its mode offered as suggestions.
import { memo, useEffect, useId, useState, type CSSProperties } from "react";
import { invoke } from "../bridge";
import { journaliserErreur } from "../core/erreurs";
import { CLASSE_CHAMP } from "./styles";

/** `ligne`: quote-line units; every other mode: recipe and catalogue units. */
export type ModeUnite = "ligne" | "recette" | "materiau";

export interface Unite {
  valeur: string;
  libelle: string;
}

const listes = new Map<"ligne" | "recette", Promise<Unite[]>>();

/** The host's unit list for a mode, asked once per list. */
export function unitesDuMode(mode: ModeUnite): Promise<Unite[]> {
  const liste = mode === "ligne" ? "ligne" : "recette";
  let demande = listes.get(liste);
  if (!demande) {
    demande = invoke<Unite[]>("pricing/unites", { mode: liste });
    demande.catch(() => listes.delete(liste));
    listes.set(liste, demande);
  }
  return demande;
}

export interface UniteSelectProps {
  value: string;
  onChange: (unite: string) => void;
  mode?: ModeUnite;
  className?: string;
  style?: CSSProperties;
  title?: string;
  id?: string;
  "aria-label"?: string;
}

export const UniteSelect = memo(function UniteSelect({ value, onChange, mode = "ligne", className, ...presentation }: UniteSelectProps) {
  const idListe = useId();
  const [unites, setUnites] = useState<Unite[]>([]);

  useEffect(() => {
    let actif = true;
    unitesDuMode(mode).then(
      (u) => actif && setUnites(u),
      (e: unknown) => journaliserErreur(e, "unites"),
    );
    return () => {
      actif = false;
    };
  }, [mode]);

  return (
    <>
      <input
        {...presentation}
        type="text"
        list={idListe}
        autoComplete="off"
        className={className ?? CLASSE_CHAMP}
        value={value}
        onChange={(e) => onChange(e.target.value)}
      />
      <datalist id={idListe}>
        {unites.map((u) => (
          <option key={u.valeur} value={u.valeur} label={u.libelle} />
        ))}
      </datalist>
    </>
  );
});
