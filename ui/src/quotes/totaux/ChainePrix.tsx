// "Chaîne de prix du devis": direct cost, the three markups, client price and discount, then VAT,
// total including tax and gross margin — every figure from the host's totals.
import { ArrowRight } from "lucide-react";
import { Fragment, type ReactNode } from "react";
import type { Derives } from "../editeur/session";
import { TermeBtp } from "../../ui/TermeBtp";
import { texteNombre } from "../../ui/nombreSaisi";

type Style = "base" | "addition" | "total" | "remise";

const STYLES: Record<Style, string> = {
  base: "border-slate-300 bg-white text-slate-900",
  addition: "border-slate-200 bg-slate-50 text-slate-700",
  total: "border-blue-300 bg-blue-50 text-blue-900",
  remise: "border-rose-200 bg-rose-50 text-rose-800",
};

interface Etape {
  id: string;
  libelle: ReactNode;
  montant: string;
  prefixe?: string;
  style: Style;
}

export function ChainePrix({ derives, remisePct }: { derives: Derives; remisePct: number }) {
  const t = derives.totaux;
  const x = derives.textes;
  const tauxTva = derives.tauxTva;
  const etapes: Etape[] = [
    { id: "ds", libelle: <TermeBtp cle="ds" aide />, montant: x.total_cout_ht, style: "base" },
  ];
  if (t.total_frais_chantier > 0) etapes.push({ id: "fc", libelle: <TermeBtp cle="fc" />, montant: x.total_frais_chantier, prefixe: "+ ", style: "addition" });
  if (t.total_overhead > 0) etapes.push({ id: "structure", libelle: <TermeBtp cle="structure" />, montant: x.total_overhead, prefixe: "+ ", style: "addition" });
  if (t.total_benefice_aleas > 0)
    etapes.push({ id: "marge", libelle: <TermeBtp cle="marge_aleas" />, montant: x.total_benefice_aleas, prefixe: "+ ", style: "addition" });
  etapes.push({ id: "pv", libelle: <TermeBtp cle="pv_ht" />, montant: x.total_pv_ht, style: "total" });
  if (remisePct > 0)
    etapes.push({
      id: "remise",
      libelle: (
        <>
          <TermeBtp cle="remise" /> ({texteNombre(remisePct)} %)
        </>
      ),
      montant: x.montantRemise,
      prefixe: "− ",
      style: "remise",
    });

  return (
    <section className="rounded-lg border border-slate-200 p-4" data-testid="chaine-prix" aria-labelledby="titre-chaine-prix">
      <div className="flex items-center justify-between gap-3">
        <h3 id="titre-chaine-prix" className="font-semibold text-slate-900">Chaîne de prix du devis</h3>
        {derives.coefficient !== null && (
          <span className="text-sm text-slate-600 tabular-nums" title="Prix client ÷ coût direct" data-testid="coefficient-devis">
            <TermeBtp cle="coefficient" abrege /> = {x.coefficient}
          </span>
        )}
      </div>
      <ol className="mt-3 flex flex-wrap items-stretch gap-2">
        {etapes.map((e, i) => (
          <Fragment key={e.id}>
            {i > 0 && (
              <li aria-hidden="true" className="flex items-center text-slate-400">
                <ArrowRight size={16} />
              </li>
            )}
            <li data-etape={e.id} className={`rounded-md border px-3 py-2 text-sm ${STYLES[e.style]}`}>
              <div className="text-xs">{e.libelle}</div>
              <div className="font-semibold tabular-nums">
                {e.prefixe}
                {e.montant}
              </div>
            </li>
          </Fragment>
        ))}
      </ol>
      <dl className="mt-4 grid grid-cols-2 gap-3 text-sm md:grid-cols-4">
        <div>
          <dt className="text-xs text-slate-500"><TermeBtp cle="pv_ht" /></dt>
          <dd className="font-bold tabular-nums">{x.total_vente_ht}</dd>
        </div>
        <div title="Uniquement en fin de devis, après le total HT">
          <dt className="text-xs text-slate-500"><TermeBtp cle="tva" /> ({texteNombre(tauxTva)} %)</dt>
          <dd className="tabular-nums">{x.total_vente_tva}</dd>
        </div>
        <div className="rounded-md bg-blue-50 px-2 py-1">
          <dt className="text-xs text-blue-800">Total TTC</dt>
          <dd className="font-bold text-blue-900 tabular-nums" data-testid="total-ttc">{x.total_vente_ttc}</dd>
        </div>
        <div>
          <dt className="text-xs text-slate-500"><TermeBtp cle="marge_brute" /></dt>
          <dd className="tabular-nums">{x.marge_brute_ht}</dd>
          <dd className="text-xs text-slate-500">{x.marge_pct} % du P.V. HT</dd>
        </div>
      </dl>
    </section>
  );
}
