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
  /** Every keystroke (a local edit). */
  onChange?: (unite: string) => void;
  /** Instead of `onChange`, for a unit that goes to the host: the text typed is kept in the field and
   * sent once, when it leaves the field, on Enter or when a suggestion is picked, if it changed. */
  onCommit?: (unite: string) => void;
  mode?: ModeUnite;
  className?: string;
  style?: CSSProperties;
  title?: string;
  id?: string;
  "aria-label"?: string;
}

export const UniteSelect = memo(function UniteSelect({ value, onChange, onCommit, mode = "ligne", className, ...presentation }: UniteSelectProps) {
  const idListe = useId();
  const [unites, setUnites] = useState<Unite[]>([]);
  // The text typed while a committing field has the focus; null shows `value`.
  const [saisie, setSaisie] = useState<string | null>(null);
  const valider = (texte: string | null) => {
    setSaisie(null);
    if (texte !== null && texte !== value) onCommit?.(texte);
  };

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
        value={saisie ?? value}
        onChange={(e) => {
          if (!onCommit) return onChange?.(e.target.value);
          // A suggestion picked from the list is a choice made, not a keystroke.
          const choix = !(e.nativeEvent instanceof InputEvent) || e.nativeEvent.inputType === "insertReplacementText";
          if (choix && unites.some((u) => u.valeur === e.target.value)) valider(e.target.value);
          else setSaisie(e.target.value);
        }}
        onBlur={onCommit ? () => valider(saisie) : undefined}
        onKeyDown={onCommit ? (e) => e.key === "Enter" && e.currentTarget.blur() : undefined}
      />
      <datalist id={idListe}>
        {unites.map((u) => (
          <option key={u.valeur} value={u.valeur} label={u.libelle} />
        ))}
      </datalist>
    </>
  );
});
