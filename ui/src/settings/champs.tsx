// The settings form's fields: each edit goes straight to the edited copy.
import { useState } from "react";
import { Champ } from "../ui/Champ";
import { lireNombreFrancais, lireNombreGroupe, messageNombreIllisible, texteNombre } from "../ui/nombreSaisi";
import { CLASSE_CHAMP } from "../ui/styles";

export function ChampTexte({
  libelle,
  valeur,
  onChange,
  multiligne = false,
  type = "text",
  placeholder,
}: {
  libelle: string;
  valeur: unknown;
  onChange: (v: string) => void;
  multiligne?: boolean;
  type?: "text" | "email";
  placeholder?: string;
}) {
  const texte = typeof valeur === "string" ? valeur : "";
  return (
    <Champ libelle={libelle}>
      {(id) =>
        multiligne ? (
          <textarea id={id} rows={3} className={CLASSE_CHAMP} value={texte} placeholder={placeholder} onChange={(e) => onChange(e.target.value)} />
        ) : (
          <input id={id} type={type} className={CLASSE_CHAMP} value={texte} placeholder={placeholder} onChange={(e) => onChange(e.target.value)} />
        )
      }
    </Champ>
  );
}

/** A number typed as the user writes it ("15 %", "1 200", "12,5"); the record gets the number at once. */
export function ChampNombre({
  libelle,
  valeur,
  onChange,
  indication,
}: {
  libelle: string;
  valeur: unknown;
  onChange: (v: number) => void;
  indication?: string;
}) {
  const [saisie, setSaisie] = useState<string | null>(null);
  const illisible = saisie !== null && saisie.trim() !== "" && lireNombreFrancais(saisie) === undefined;
  return (
    <Champ libelle={libelle}>
      {(id) => (
        <>
          <input
            id={id}
            type="text"
            inputMode="decimal"
            className={CLASSE_CHAMP}
            value={saisie ?? texteNombre(typeof valeur === "number" ? valeur : undefined)}
            aria-invalid={illisible || undefined}
            onChange={(e) => {
              setSaisie(e.target.value);
              // A text that does not read whole changes nothing: "1.200,50" is not 1.2.
              const t = e.target.value;
              if (t.trim() === "" || lireNombreFrancais(t) !== undefined) onChange(lireNombreGroupe(t));
            }}
            onBlur={() => {
              if (!illisible) setSaisie(null);
            }}
          />
          {illisible && saisie !== null && (
            <p role="alert" className="mt-1 text-xs text-red-600">
              {messageNombreIllisible(saisie)}
            </p>
          )}
          {indication && <p className="mt-1 text-xs text-slate-500">{indication}</p>}
        </>
      )}
    </Champ>
  );
}
