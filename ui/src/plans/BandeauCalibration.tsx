// The calibration banner: the page's scale, or the steps to trace and enter a known dimension.
import { useState } from "react";
import { lireNombreSaisi } from "../ui/nombreSaisi";
import type { UniteCalibration } from "./depot";

const BOUTON = "rounded-lg border border-slate-300 bg-white px-3 py-1 text-sm font-medium text-slate-700 hover:bg-slate-50 disabled:opacity-50";

export function BandeauCalibration(props: {
  texteEchelle: string | null;
  enCalibration: boolean;
  pixelsTraces: number | null;
  onCommencer: () => void;
  onValider: (valeur: number, unite: UniteCalibration) => void;
  onAnnuler: () => void;
}) {
  const [texte, setTexte] = useState("");
  const [unite, setUnite] = useState<UniteCalibration>("m");
  const valeur = lireNombreSaisi(texte);

  if (props.texteEchelle && !props.enCalibration) {
    return (
      <div className="flex items-center gap-3 rounded-lg border border-emerald-200 bg-emerald-50 px-3 py-2 text-sm text-emerald-900">
        <span className="flex-1">Page calibrée — {props.texteEchelle}.</span>
        <button type="button" className={BOUTON} onClick={props.onCommencer}>
          Recalibrer
        </button>
      </div>
    );
  }
  return (
    <div className="space-y-2 rounded-lg border border-amber-200 bg-amber-50 px-3 py-2 text-sm text-amber-900">
      <div className="flex items-center gap-3">
        <span className="flex-1">Calibration requise avant de mesurer.</span>
        {!props.enCalibration && (
          <button type="button" className={BOUTON} onClick={props.onCommencer}>
            Tracer une cote connue
          </button>
        )}
      </div>
      {props.enCalibration && props.pixelsTraces === null && (
        <p>Cliquez les deux extrémités d'une distance connue sur le plan (ex. une cote).</p>
      )}
      {props.enCalibration && props.pixelsTraces !== null && (
        <form
          className="flex flex-wrap items-end gap-2"
          onSubmit={(e) => {
            e.preventDefault();
            if (valeur > 0) props.onValider(valeur, unite);
          }}
        >
          <label className="flex flex-col gap-1">
            Longueur réelle de la cote tracée ({Math.round(props.pixelsTraces)} px)
            <input
              className="w-28 rounded border border-slate-300 px-2 py-1"
              inputMode="decimal"
              placeholder="ex. 5"
              value={texte}
              onChange={(e) => setTexte(e.target.value)}
            />
          </label>
          <label className="flex flex-col gap-1">
            Unité
            <select className="rounded border border-slate-300 px-2 py-1" value={unite} onChange={(e) => setUnite(e.target.value as UniteCalibration)}>
              <option value="mm">mm</option>
              <option value="cm">cm</option>
              <option value="m">m</option>
            </select>
          </label>
          <button type="submit" className={BOUTON} disabled={!(valeur > 0)}>
            Valider l'échelle
          </button>
          <button type="button" className={BOUTON} onClick={props.onAnnuler}>
            Annuler
          </button>
        </form>
      )}
    </div>
  );
}
