// Small inputs of the editor. Numbers are read by the host's rule ("15 %", "1 200", a decimal
// comma); an empty field, or one that cannot be read whole, means "no value". The host checks the bounds.
import { useEffect, useState, type InputHTMLAttributes } from "react";
import { lireNombreFrancais, messageNombreIllisible, texteNombre } from "../../ui/nombreSaisi";
import { MessageRefus, type useRefus } from "./refus";

export function lireNombre(texte: string): number | undefined {
  return lireNombreFrancais(texte);
}

const texteDe = (v: unknown) => (typeof v === "number" ? texteNombre(v) : "");

type Natif = Omit<InputHTMLAttributes<HTMLInputElement>, "value" | "onChange" | "type">;

/** A number bound as it is typed; clearing it gives undefined. A refused value stays shown, marked. */
export function ChampNombre({
  valeur,
  onValeur,
  refus,
  ...natif
}: Natif & { valeur: number | undefined; onValeur: (v: number | undefined) => void; refus?: ReturnType<typeof useRefus> }) {
  const [texte, setTexte] = useState(texteDe(valeur));
  useEffect(() => {
    if (refus) setTexte(texteDe(refus.valeur));
    else setTexte((t) => (lireNombre(t) === valeur ? t : texteDe(valeur)));
  }, [valeur, refus]);
  return (
    <>
      <input
        {...natif}
        aria-invalid={refus ? true : undefined}
        type="text"
        inputMode="decimal"
        value={texte}
        onChange={(e) => {
          setTexte(e.target.value);
          const n = lireNombre(e.target.value);
          if (e.target.value.trim() === "" || n !== undefined) onValeur(n);
        }}
      />
      <MessageRefus refus={refus} />
    </>
  );
}

/**
 * A number committed on leaving the field or on Enter. `refus`: the host refused what was sent; the
 * field shows that value again, marked, with the host's message.
 */
export function ChampNombreValide({
  valeur,
  onValider,
  refus,
  ...natif
}: Natif & { valeur: number | undefined; onValider: (v: number | undefined) => void; refus?: ReturnType<typeof useRefus> }) {
  const [texte, setTexte] = useState(texteDe(valeur));
  useEffect(() => setTexte(texteDe(refus ? refus.valeur : valeur)), [valeur, refus]);
  // A text that does not read whole is kept, marked, and not sent: it would clear the value.
  const illisible = texte.trim() !== "" && lireNombre(texte) === undefined;
  const valider = () => {
    const n = lireNombre(texte);
    if (!illisible && (n !== valeur || refus)) onValider(n);
  };
  return (
    <>
      <input
        {...natif}
        aria-invalid={illisible || refus ? true : undefined}
        title={illisible ? messageNombreIllisible(texte) : natif.title}
        type="text"
        inputMode="decimal"
        value={texte}
        onChange={(e) => setTexte(e.target.value)}
        onBlur={valider}
        onKeyDown={(e) => {
          if (e.key === "Enter") valider();
        }}
      />
      <MessageRefus refus={refus} />
    </>
  );
}

export const CLASSE_CHAMP =
  "w-full rounded-md border border-slate-300 bg-white px-2.5 py-1.5 text-sm text-slate-900 focus:border-blue-500 focus:outline-none focus:ring-1 focus:ring-blue-500 disabled:bg-slate-50 disabled:text-slate-500";
