// The quote list: every stored quote, newest change first, with its headline figures; the way into
// the editor and the place where a quote is deleted.
import { Plus, Trash2 } from "lucide-react";
import { useEffect, useState } from "react";
import { Link } from "react-router";
import { estHote } from "../bridge";
import { Montant, Pourcentage } from "../core/formats";
import type { Devis } from "../core/records";
import { useTable } from "../core/useTable";
import { listerProjets, supprimerProjet, totauxProjet } from "./projets";
import { StatutBadge } from "./StatutBadge";

interface Chiffres {
  total_vente_ht: number;
  marge_pct: number;
}

const REPLI: Chiffres = { total_vente_ht: 0, marge_pct: 0 };

/** Figures of each quote as the host computes them; a quote that fails shows the fallback. */
function useChiffres(projets: Devis[] | undefined): Map<string, Chiffres> {
  const [chiffres, setChiffres] = useState(() => new Map<string, Chiffres>());
  useEffect(() => {
    if (!projets) return;
    let actif = true;
    Promise.all(
      projets.map((p) =>
        totauxProjet(p.id).then(
          (t): [string, Chiffres] => [p.id, { total_vente_ht: t.total_vente_ht, marge_pct: t.marge_pct }],
          (): [string, Chiffres] => [p.id, REPLI],
        ),
      ),
    ).then((paires) => actif && setChiffres(new Map(paires)));
    return () => {
      actif = false;
    };
  }, [projets]);
  return chiffres;
}

function BoutonNouveau({ testId }: { testId?: string }) {
  return (
    <Link
      to="/devis/nouveau"
      data-testid={testId}
      className="inline-flex items-center gap-2 rounded-lg bg-blue-600 px-4 py-2 text-sm font-medium text-white shadow-sm hover:bg-blue-700"
    >
      <Plus size={16} aria-hidden="true" />
      Nouveau devis
    </Link>
  );
}

function Ecart({ valeur }: { valeur: number | undefined }) {
  if (valeur === undefined) return <>—</>;
  return (
    <span className={Math.abs(valeur) < 10 ? "text-emerald-600" : "text-amber-600"}>
      <Pourcentage valeur={valeur} signe />
    </span>
  );
}

export default function ListeDevis() {
  const { donnees: projets } = useTable("projets", listerProjets);
  const chiffres = useChiffres(projets);
  const [enSuppression, setEnSuppression] = useState<string | null>(null);
  const [erreur, setErreur] = useState("");

  const supprimer = async (p: Devis) => {
    if (!window.confirm(`Supprimer ${p.numero} ?`)) return;
    setErreur("");
    setEnSuppression(p.id);
    try {
      await supprimerProjet(p.id);
    } catch (e) {
      console.error("[merovak] Échec suppression devis", e);
      setErreur((e instanceof Error && e.message) || "Impossible de supprimer ce devis.");
    } finally {
      setEnSuppression(null);
    }
  };

  const enTete = "whitespace-nowrap px-4 py-3 text-xs font-semibold uppercase tracking-wide text-slate-500";
  return (
    <div className="space-y-6">
      <header className="flex flex-wrap items-end justify-between gap-4">
        <div>
          <h1 className="text-2xl font-semibold text-slate-900">Devis</h1>
          <p className="text-sm text-slate-500">Tous vos chiffrages en cours et finalisés</p>
        </div>
        <BoutonNouveau testId="btn-nouveau-devis" />
      </header>

      {erreur && (
        <p role="alert" className="rounded-lg border border-red-200 bg-red-50 px-4 py-3 text-sm text-red-700">
          {erreur}
        </p>
      )}

      <section className="overflow-x-auto rounded-xl border border-slate-200 bg-white shadow-sm">
        {projets && projets.length === 0 ? (
          <div className="flex flex-col items-center gap-3 px-6 py-14 text-center">
            <h2 className="text-lg font-semibold text-slate-900">Aucun devis</h2>
            <p className="text-sm text-slate-500">
              Créez votre premier devis – {estHote() ? "l’assistant IA local" : "l’assistant IA"} vous aidera à le remplir.
            </p>
            <BoutonNouveau />
          </div>
        ) : (
          <table className="w-full min-w-[56rem] text-sm">
            <thead className="border-b border-slate-200 bg-slate-50 text-left">
              <tr>
                <th className={enTete}>Numéro</th>
                <th className={enTete}>Chantier</th>
                <th className={enTete}>Client</th>
                <th className={enTete}>Région</th>
                <th className={enTete}>Statut</th>
                <th className={`${enTete} text-right`}>Proposé HT</th>
                <th className={`${enTete} text-right`}>Facturé HT</th>
                <th className={`${enTete} text-right`}>Écart</th>
                <th className={`${enTete} text-right`}>Marge</th>
                <th className={enTete}>
                  <span className="sr-only">Actions</span>
                </th>
              </tr>
            </thead>
            <tbody className="divide-y divide-slate-100">
              {(projets ?? []).map((p) => {
                const c = chiffres.get(p.id) ?? REPLI;
                return (
                  <tr key={p.id} className="hover:bg-slate-50">
                    <td className="whitespace-nowrap px-4 py-3 font-medium">
                      <Link to={`/devis/${p.id}`} className="text-blue-700 hover:underline">
                        {p.numero}
                      </Link>
                    </td>
                    <td className="px-4 py-3">{p.nom_chantier}</td>
                    <td className="px-4 py-3">{p.client_snapshot?.nom ?? "—"}</td>
                    <td className="px-4 py-3">{p.region ?? "—"}</td>
                    <td className="px-4 py-3">
                      <StatutBadge statut={p.statut} />
                    </td>
                    <td className="px-4 py-3 text-right tabular-nums">
                      <Montant valeur={c.total_vente_ht} />
                    </td>
                    <td className="px-4 py-3 text-right tabular-nums">
                      {p.prix_facture_ht === undefined ? "—" : <Montant valeur={p.prix_facture_ht} />}
                    </td>
                    <td className="px-4 py-3 text-right tabular-nums">
                      <Ecart valeur={p.ecart_prix_pct} />
                    </td>
                    <td className="px-4 py-3 text-right tabular-nums">
                      <Pourcentage valeur={c.marge_pct} />
                    </td>
                    <td className="px-4 py-3 text-right">
                      <button
                        type="button"
                        title="Supprimer"
                        aria-label={`Supprimer ${p.numero}`}
                        disabled={enSuppression !== null}
                        onClick={() => void supprimer(p)}
                        className="rounded-md p-1.5 text-slate-400 hover:bg-red-50 hover:text-red-600 disabled:opacity-40"
                      >
                        <Trash2 size={16} aria-hidden="true" />
                      </button>
                    </td>
                  </tr>
                );
              })}
            </tbody>
          </table>
        )}
      </section>
    </div>
  );
}
