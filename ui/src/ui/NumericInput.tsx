// A decimal field that accepts a comma and commits when it loses focus (Enter leaves it).
import { memo, useState, type CSSProperties } from "react";
import { lireNombreSaisi, texteNombre } from "./nombreSaisi";
import { CLASSE_CHAMP } from "./styles";

export interface NumericInputProps {
  value: number | undefined;
  onCommit: (valeur: number) => void;
  /** Shows nothing for 0 (prices the user has not typed yet). */
  emptyOnZero?: boolean;
  min?: number;
  className?: string;
  style?: CSSProperties;
  placeholder?: string;
  disabled?: boolean;
  title?: string;
  id?: string;
  "aria-label"?: string;
}

export const NumericInput = memo(function NumericInput({ value, onCommit, emptyOnZero = false, min, className, ...presentation }: NumericInputProps) {
  // The typed text while the user is in the field; null shows the value itself.
  const [saisie, setSaisie] = useState<string | null>(null);

  const valider = () => {
    if (saisie === null) return;
    const n = lireNombreSaisi(saisie, min);
    setSaisie(null);
    const actuelle = value !== undefined && Number.isFinite(value) ? value : 0;
    if (n !== actuelle) onCommit(n);
  };

  return (
    <input
      {...presentation}
      type="text"
      inputMode="decimal"
      className={className ?? CLASSE_CHAMP}
      value={saisie ?? texteNombre(value, emptyOnZero)}
      onChange={(e) => setSaisie(e.target.value)}
      onBlur={valider}
      onKeyDown={(e) => {
        if (e.key === "Enter") e.currentTarget.blur();
      }}
    />
  );
});
