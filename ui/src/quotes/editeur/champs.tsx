// Small inputs of the editor. Numbers are read as on the settings page ("15 %", "1 200", a decimal
// comma); an empty field, or one without any digit, means "no value". The host checks the bounds.
import { useEffect, useState, type InputHTMLAttributes } from "react";
import { lireNombreGroupe } from "../../ui/nombreSaisi";

export function lireNombre(texte: string): number | undefined {
  if (!/\d/.test(texte)) return undefined;
  return lireNombreGroupe(texte.trim());
}

const texteDe = (v: number | undefined) => (v === undefined ? "" : String(v));

type Natif = Omit<InputHTMLAttributes<HTMLInputElement>, "value" | "onChange" | "type">;

/** A number bound as it is typed; clearing it gives undefined. */
export function ChampNombre({ valeur, onValeur, ...natif }: Natif & { valeur: number | undefined; onValeur: (v: number | undefined) => void }) {
  const [texte, setTexte] = useState(texteDe(valeur));
  useEffect(() => {
    setTexte((t) => (lireNombre(t) === valeur ? t : texteDe(valeur)));
  }, [valeur]);
  return (
    <input
      {...natif}
      type="text"
      inputMode="decimal"
      value={texte}
      onChange={(e) => {
        setTexte(e.target.value);
        const n = lireNombre(e.target.value);
        if (e.target.value.trim() === "" || n !== undefined) onValeur(n);
      }}
    />
  );
}

/** A number committed on leaving the field or on Enter. */
export function ChampNombreValide({ valeur, onValider, ...natif }: Natif & { valeur: number | undefined; onValider: (v: number | undefined) => void }) {
  const [texte, setTexte] = useState(texteDe(valeur));
  useEffect(() => setTexte(texteDe(valeur)), [valeur]);
  const valider = () => {
    const n = lireNombre(texte);
    if (n !== valeur) onValider(n);
  };
  return (
    <input
      {...natif}
      type="text"
      inputMode="decimal"
      value={texte}
      onChange={(e) => setTexte(e.target.value)}
      onBlur={valider}
      onKeyDown={(e) => {
        if (e.key === "Enter") valider();
      }}
    />
  );
}

export const CLASSE_CHAMP =
  "w-full rounded-md border border-slate-300 bg-white px-2.5 py-1.5 text-sm text-slate-900 focus:border-blue-500 focus:outline-none focus:ring-1 focus:ring-blue-500 disabled:bg-slate-50 disabled:text-slate-500";
