// The drill-down tab: one work package's figures, its monthly mean price and its acceptance by price band.
import { useEffect, useState } from "react";
import {
  Bar,
  BarChart,
  CartesianGrid,
  Legend,
  Line,
  LineChart,
  ResponsiveContainer,
  Tooltip,
  XAxis,
  YAxis,
} from "recharts";
import { formaterMontant, Montant, Pourcentage } from "../core/formats";
import { journaliserErreur } from "../core/erreurs";
import { CLASSE_CHAMP, CLASSE_LIBELLE } from "../ui/styles";
import {
  lireSerieMensuelle,
  lireTranchesPrix,
  type PointMensuel,
  type StatistiquesOuvrage,
  type TranchePrix,
} from "./analyses";
import { AMBRE, VERT } from "./couleurs";
import { Tuile } from "./Tuile";

interface Detail {
  serie: PointMensuel[];
  /** The host's money text of each monthly price, for the tooltip. */
  textes: Map<number, string>;
  tranches: TranchePrix[];
}

/** Reads the series and bands of `ouvrageId` again whenever `version` (the trends' answer) changes. */
function useDetail(ouvrageId: string, version: unknown): Detail | null {
  const [detail, setDetail] = useState<{ id: string; valeur: Detail } | null>(null);
  useEffect(() => {
    if (!ouvrageId) return;
    let actif = true;
    (async () => {
      const [serie, tranches] = await Promise.all([lireSerieMensuelle(ouvrageId), lireTranchesPrix(ouvrageId)]);
      const textes = new Map<number, string>();
      await Promise.all(serie.map(async (p) => textes.set(p.prix_moyen, await formaterMontant(p.prix_moyen))));
      if (actif) setDetail({ id: ouvrageId, valeur: { serie, textes, tranches } });
    })().catch(journaliserErreur);
    return () => {
      actif = false;
    };
  }, [ouvrageId, version]);
  return detail?.id === ouvrageId ? detail.valeur : null;
}

const entier = (v: unknown) => String(Math.round(Number(v)));

function Graphiques({ detail }: { detail: Detail }) {
  return (
    <>
      {detail.serie.length >= 2 && (
        <section className="rounded-xl border border-slate-200 bg-white p-5 shadow-sm" data-testid="graphique-mensuel">
          <h3 className="mb-3 text-sm font-semibold text-slate-900">Évolution du prix moyen (mensuel)</h3>
          <div className="h-72">
            <ResponsiveContainer width="100%" height="100%">
              <LineChart data={detail.serie}>
                <CartesianGrid strokeDasharray="3 3" />
                <XAxis dataKey="mois" type="category" />
                <YAxis tickFormatter={(v: number) => `${v}€`} />
                <Tooltip formatter={(v) => detail.textes.get(Number(v)) ?? String(v)} />
                <Legend />
                <Line
                  type="monotone"
                  dataKey="prix_moyen"
                  name="Prix moyen"
                  stroke="#1d72e8"
                  strokeWidth={2}
                  dot
                  isAnimationActive={false}
                />
              </LineChart>
            </ResponsiveContainer>
          </div>
        </section>
      )}
      {detail.tranches.length > 0 && (
        <section className="rounded-xl border border-slate-200 bg-white p-5 shadow-sm" data-testid="graphique-tranches">
          <h3 className="text-sm font-semibold text-slate-900">Taux d'acceptation par tranche de prix</h3>
          <p className="mb-3 mt-1 text-xs text-slate-500">
            Permet d'identifier un éventuel seuil psychologique chez vos clients.
          </p>
          <div className="h-72">
            <ResponsiveContainer width="100%" height="100%">
              <BarChart data={detail.tranches}>
                <CartesianGrid strokeDasharray="3 3" />
                <XAxis dataKey="label" type="category" />
                <YAxis allowDecimals={false} tickFormatter={entier} label={{ value: "Devis", angle: -90, position: "insideLeft" }} />
                <Tooltip formatter={(v) => entier(v)} />
                <Legend />
                <Bar dataKey="acceptes" name="Acceptés" fill="#10b981" isAnimationActive={false} />
                <Bar dataKey="refuses" name="Refusés" fill="#f87171" isAnimationActive={false} />
              </BarChart>
            </ResponsiveContainer>
          </div>
        </section>
      )}
    </>
  );
}

export function DetailOuvrage({
  ouvrages,
  selection,
  onChoisir,
  version,
}: {
  ouvrages: StatistiquesOuvrage[];
  selection: string;
  onChoisir: (id: string) => void;
  version: unknown;
}) {
  const choisi = ouvrages.find((o) => o.ouvrage_id === selection);
  const detail = useDetail(choisi ? selection : "", version);
  return (
    <div className="space-y-4">
      <div className="max-w-md">
        <label htmlFor="ouvrage-a-analyser" className={CLASSE_LIBELLE}>
          Ouvrage à analyser
        </label>
        <select
          id="ouvrage-a-analyser"
          className={CLASSE_CHAMP}
          value={choisi ? selection : ""}
          onChange={(e) => onChoisir(e.target.value)}
        >
          <option value="">— Choisir un ouvrage —</option>
          {ouvrages.map((o) => (
            <option key={o.ouvrage_id} value={o.ouvrage_id}>
              {o.nom} ({o.count_devis} devis)
            </option>
          ))}
        </select>
      </div>
      {!choisi ? (
        <p className="text-sm text-slate-500">Sélectionnez un ouvrage pour voir son évolution.</p>
      ) : (
        <>
          <div className="grid grid-cols-1 gap-4 sm:grid-cols-2 xl:grid-cols-4">
            <Tuile
              libelle="Prix moyen"
              sous={
                <>
                  médiane <Montant valeur={choisi.prix_median} />
                </>
              }
            >
              <Montant valeur={choisi.prix_moyen} />
            </Tuile>
            <Tuile
              libelle="Acceptance"
              sous={`${choisi.count_devis} devis`}
              couleur={choisi.acceptance_rate >= 50 ? VERT : AMBRE}
            >
              <Pourcentage valeur={choisi.acceptance_rate} decimales={0} />
            </Tuile>
            <Tuile libelle="Marge moyenne" sous="sur ce ouvrage" couleur={choisi.marge_moyenne >= 25 ? VERT : AMBRE}>
              <Pourcentage valeur={choisi.marge_moyenne} decimales={1} />
            </Tuile>
            <Tuile
              libelle="Évolution 30j"
              sous="vs mois précédent"
              couleur={Math.abs(choisi.evolution_30j_pct) < 5 ? VERT : AMBRE}
            >
              <Pourcentage valeur={choisi.evolution_30j_pct} decimales={1} signe />
            </Tuile>
          </div>
          {detail && <Graphiques detail={detail} />}
        </>
      )}
    </div>
  );
}
