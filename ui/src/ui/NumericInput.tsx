// A decimal field that accepts a comma and commits when it loses focus (Enter leaves it). A text
// that cannot be read as a number is not committed: it stays, with a message under it.
import { memo, useState, type CSSProperties } from "react";
import { lireNombreFrancais, lireNombreSaisi, messageNombreIllisible, texteNombre } from "./nombreSaisi";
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
  /** The host refused the value last sent: it stays shown, marked, with the host's message. */
  refus?: { valeur: unknown; message: string };
}

export const NumericInput = memo(function NumericInput({ value, onCommit, emptyOnZero = false, min, className, refus, ...presentation }: NumericInputProps) {
  // The typed text while the user is in the field; null shows the value itself.
  const [saisie, setSaisie] = useState<string | null>(null);
  const [erreur, setErreur] = useState<string | null>(null);

  const valider = () => {
    if (saisie === null) return;
    // An empty field means 0; any other text must read whole ("1 200" is 1200, never 1).
    if (saisie.trim() !== "" && lireNombreFrancais(saisie) === undefined) {
      setErreur(messageNombreIllisible(saisie));
      return;
    }
    const n = lireNombreSaisi(saisie, min);
    setSaisie(null);
    setErreur(null);
    const actuelle = value !== undefined && Number.isFinite(value) ? value : 0;
    if (n !== actuelle || refus) onCommit(n);
  };

  return (
    <>
      <input
        {...presentation}
        type="text"
        inputMode="decimal"
        className={className ?? CLASSE_CHAMP}
        value={saisie ?? (refus && typeof refus.valeur === "number" ? texteNombre(refus.valeur) : texteNombre(value, emptyOnZero))}
        aria-invalid={erreur !== null || !!refus || undefined}
        onChange={(e) => {
          setSaisie(e.target.value);
          setErreur(null);
        }}
        onBlur={valider}
        onKeyDown={(e) => {
          if (e.key === "Enter") e.currentTarget.blur();
        }}
      />
      {(erreur ?? refus?.message) && (
        <span role="alert" className="block whitespace-normal text-xs text-red-600">
          {erreur ?? refus?.message}
        </span>
      )}
    </>
  );
});
