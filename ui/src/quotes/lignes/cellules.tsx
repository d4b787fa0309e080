// Cells shared by the table's rows: whole-euro figures, fixed-decimal figures, direct-entry fields.
// Every figure shows the host's text sent with it.
import { memo } from "react";
import { NumericInput } from "../../ui/NumericInput";
import { useRefus } from "../editeur/refus";

export const CELLULE = "px-2 py-1.5 align-top text-right tabular-nums text-slate-700 whitespace-nowrap";

/** Whole euros as the host wrote them; "—" for nothing. */
export const Euros = memo(function Euros({ valeur, texte, sigma = false }: { valeur: number | undefined; texte: string | undefined; sigma?: boolean }) {
  if (!valeur) return <>—</>;
  return (
    <>
      {sigma && "Σ "}
      {texte}
    </>
  );
});

/** A two-decimal figure as the host wrote it; "—" for nothing. */
export const deuxDecimales = (valeur: number | undefined, texte: string | undefined) => (valeur ? (texte ?? "—") : "—");

/** A per-unit figure (the host's, in cents): a field where the line takes direct entry, else its text. */
export const ChampUnitaire = memo(function ChampUnitaire(props: {
  valeur: number;
  texte: string;
  modifiable: boolean;
  libelle: string;
  onCommit: (v: number) => void;
  /** The line and the field the value is sent as, where a refusal of the host is heard. */
  ligneId: string;
  champ: string;
}) {
  const refus = useRefus(props.ligneId, props.champ);
  if (!props.modifiable) return <>{deuxDecimales(props.valeur, props.texte)}</>;
  return (
    <NumericInput
      value={props.valeur}
      onCommit={props.onCommit}
      refus={refus}
      min={0}
      aria-label={props.libelle}
      className="w-20 rounded border border-slate-300 px-1.5 py-1 text-right text-sm focus:border-blue-500 focus:outline-none"
    />
  );
});

/** The line's colour at a given opacity, as #rrggbbaa. */
export function teinte(couleur: string | null, opacite: number): string | undefined {
  if (!couleur) return undefined;
  return `${couleur}${Math.round(opacite * 255).toString(16).padStart(2, "0")}`;
}

export const CLASSE_ANIMATION: Record<string, string> = {
  enter: "bg-emerald-50",
  valid: "outline outline-2 -outline-offset-2 outline-emerald-400",
  exit: "opacity-0 -translate-x-4",
};

export const BOUTON_PETIT =
  "inline-flex items-center gap-1 whitespace-nowrap rounded border border-slate-300 bg-white px-1.5 py-0.5 text-xs font-medium text-slate-700 hover:bg-slate-100 disabled:cursor-not-allowed disabled:opacity-40";

export const BOUTON_ICONE_PETIT =
  "inline-flex h-6 w-6 items-center justify-center rounded text-slate-500 hover:bg-slate-100 hover:text-slate-900 disabled:cursor-not-allowed disabled:opacity-30";
