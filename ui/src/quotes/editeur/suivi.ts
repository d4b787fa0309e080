// Follow-up figures of a quote: the gaps between what was invoiced or spent and the estimate (the
// host computes them), and how they are shown.
import { useEffect, useState } from "react";
import { invoke } from "../../bridge";
import { journaliserErreur } from "../../core/erreurs";
import type { Devis, TotauxDevis } from "../../core/records";
import { texteDecimales } from "../../ui/nombreSaisi";

/** The season and the gaps stored with a save, computed by the host from the totals on screen. */
export function champsSuivi(
  projet: Devis,
  totaux: TotauxDevis | null,
): Promise<Pick<Devis, "saison" | "ecart_prix_pct" | "ecart_heures_pct">> {
  return invoke("quotes/champsSuivi", {
    devis: projet,
    totalVenteHt: totaux?.total_vente_ht ?? 0,
    heuresPrevues: totaux?.heures_main_oeuvre ?? 0,
  });
}

/** The gap shown on a follow-up card, from the host; null while unknown or without a gap. */
export function useEcartSuivi(reel: number | undefined, prevu: number): number | null {
  const [ecart, setEcart] = useState<number | null>(null);
  useEffect(() => {
    let actif = true;
    if (reel === undefined) {
      setEcart(null);
      return;
    }
    invoke<number | null>("quotes/ecartSuivi", { reel, prevu }).then(
      (e) => actif && setEcart(e),
      (e: unknown) => journaliserErreur(e),
    );
    return () => {
      actif = false;
    };
  }, [reel, prevu]);
  return ecart;
}

/** A follow-up gap as "+5.0 %". */
export function texteEcart(valeur: number): string {
  return `${valeur >= 0 ? "+" : ""}${texteDecimales(valeur, 1)} %`;
}

/** Colour class of a follow-up gap: green below 5, amber below 15, red otherwise. */
export function couleurEcartSuivi(valeur: number): string {
  const a = Math.abs(valeur);
  return a < 5 ? "text-emerald-600" : a < 15 ? "text-amber-600" : "text-red-600";
}
