import { useId, type ReactNode } from "react";
import { NumericInput, type NumericInputProps } from "./NumericInput";
import { Options, type Option } from "./Options";
import { CLASSE_CHAMP, CLASSE_LIBELLE } from "./styles";

/** A labelled form field; `children` receives the id its input must carry. */
export function Champ({ libelle, children, className }: { libelle: ReactNode; children: (id: string) => ReactNode; className?: string }) {
  const id = useId();
  return (
    <div className={className}>
      <label htmlFor={id} className={CLASSE_LIBELLE}>
        {libelle}
      </label>
      {children(id)}
    </div>
  );
}

/** A labelled text field; with `lignes`, a text area of that many rows. */
export function ChampTexte(props: { libelle: ReactNode; valeur: string; onChange: (texte: string) => void; placeholder?: string; lignes?: number }) {
  const { valeur, onChange, placeholder, lignes } = props;
  return (
    <Champ libelle={props.libelle}>
      {(id) =>
        lignes ? (
          <textarea id={id} rows={lignes} className={CLASSE_CHAMP} placeholder={placeholder} value={valeur} onChange={(e) => onChange(e.target.value)} />
        ) : (
          <input id={id} className={CLASSE_CHAMP} placeholder={placeholder} value={valeur} onChange={(e) => onChange(e.target.value)} />
        )
      }
    </Champ>
  );
}

/** A labelled choice among fixed values; `vide` adds a first blank choice with that label. */
export function ChampChoix<T extends string>(props: {
  libelle: ReactNode;
  valeur: T | "";
  options: readonly Option<T>[];
  onChange: (valeur: T) => void;
  vide?: string;
}) {
  return (
    <Champ libelle={props.libelle}>
      {(id) => (
        <select id={id} className={CLASSE_CHAMP} value={props.valeur} onChange={(e) => props.onChange(e.target.value as T)}>
          <Options options={props.options} vide={props.vide} />
        </select>
      )}
    </Champ>
  );
}

/** A labelled number field. */
export function ChampNombre({ libelle, ...saisie }: { libelle: ReactNode } & Omit<NumericInputProps, "id">) {
  return <Champ libelle={libelle}>{(id) => <NumericInput id={id} {...saisie} />}</Champ>;
}
