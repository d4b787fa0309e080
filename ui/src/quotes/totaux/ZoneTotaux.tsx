// Under the line table: estimated labour hours, the price chain, then the quote's VAT rate.
import { memo } from "react";
import type { Derives } from "../editeur/session";
import { TermeBtp } from "../../ui/TermeBtp";
import { ChampNombreValide } from "../editeur/champs";
import { useRefus } from "../editeur/refus";
import { ENTETE } from "../editeur/session";
import { ChainePrix } from "./ChainePrix";

export const ZoneTotaux = memo(function ZoneTotaux(props: {
  derives: Derives;
  remisePct: number;
  tvaPct: number | undefined;
  onTvaPct: (v: number | undefined) => void;
}) {
  const { textes, tauxTva } = props.derives;
  const refusTva = useRefus(ENTETE, "tva_pct");
  return (
    <div id="guide-devis-totaux" className="mt-4 space-y-3" data-testid="zone-totaux">
      <p className="text-sm text-slate-700">
        Heures de M.O. estimées : <strong className="tabular-nums">{textes.heures_main_oeuvre} h</strong>
      </p>
      <ChainePrix derives={props.derives} remisePct={props.remisePct} />
      <label className="flex items-center gap-2 text-sm text-slate-700">
        <TermeBtp cle="tva" />
        <ChampNombreValide
          valeur={props.tvaPct ?? tauxTva}
          onValider={props.onTvaPct}
          refus={refusTva}
          step={0.1}
          min={0}
          title="Taux unique pour tout le devis"
          className="w-24 rounded-md border border-slate-300 px-2 py-1 text-right"
        />
        %
      </label>
    </div>
  );
});
