// "Marché & données": the server's aggregates of the anonymous contributions.
import { RefreshCw } from "lucide-react";
import { useCallback, useEffect, useState } from "react";
import { Link } from "react-router";
import { appelCorpus } from "./admin";
import { eurosEntiers } from "./nombres";
import { Attente, BOUTON, BoiteErreur, Section, TuileChiffre, messageDe } from "./ui";

export const MIN_CONTRIBUTIONS = 5;

interface Agregats {
  count_contributions?: number;
  count_installations?: number;
  count_projects?: number;
  count_lines?: number;
  top_travaux?: { designation?: string; occurrences?: number; pu_avg?: number; pu_min?: number; pu_max?: number }[];
  regions?: Record<string, number>;
  type_clients?: Record<string, number>;
  saisons?: Record<string, number>;
  materials_avg?: { nom?: string; prix_achat_avg?: number; n?: number }[];
  last_submitted_at?: string;
}

function Repartition({ titre, valeurs }: { titre: string; valeurs: Record<string, number> | undefined }) {
  const entrees = Object.entries(valeurs ?? {}).sort((a, b) => b[1] - a[1]);
  const total = entrees.reduce((s, [, n]) => s + n, 0);
  return (
    <Section titre={titre}>
      {entrees.length === 0 ? (
        <p className="text-sm text-slate-400">Aucune donnée.</p>
      ) : (
        <ul className="space-y-2">
          {entrees.map(([nom, n]) => (
            <li key={nom} className="text-sm">
              <div className="flex justify-between text-slate-200">
                <span>{nom || "—"}</span>
                <span className="tabular-nums">{n}</span>
              </div>
              <div className="mt-1 h-1.5 rounded bg-slate-800">
                <div className="h-1.5 rounded bg-indigo-500" style={{ width: `${total > 0 ? (n / total) * 100 : 0}%` }} />
              </div>
            </li>
          ))}
        </ul>
      )}
    </Section>
  );
}

const CELLULE = "px-2 py-1.5";

export function PanneauMarche() {
  const [donnees, setDonnees] = useState<Agregats | null>(null);
  const [chargement, setChargement] = useState(false);
  const [erreur, setErreur] = useState("");

  const rafraichir = useCallback(async () => {
    setChargement(true);
    setErreur("");
    try {
      setDonnees(await appelCorpus<Agregats>("aggregate"));
    } catch (e) {
      setErreur(messageDe(e));
    } finally {
      setChargement(false);
    }
  }, []);

  useEffect(() => {
    void rafraichir();
  }, [rafraichir]);

  const n = donnees?.count_contributions ?? 0;
  return (
    <div className="space-y-4" data-testid="panneau-marche">
      <div className="flex flex-wrap items-center gap-2">
        <p className="flex-1 text-sm text-slate-300">Données réelles agrégées et anonymisées issues des contributions opt-in.</p>
        <button type="button" className={BOUTON} onClick={() => void rafraichir()}>
          <RefreshCw size={14} aria-hidden="true" /> Rafraîchir
        </button>
        <Link to="/interne/corpus-synthetique" className={BOUTON}>
          Démo (corpus fictif)
        </Link>
      </div>
      <BoiteErreur texte={erreur} />
      {chargement && !donnees && <Attente texte="Chargement…" />}
      {donnees && (
        <>
          <div className="grid grid-cols-2 gap-3 sm:grid-cols-4">
            <TuileChiffre libelle="Contributions">{n}</TuileChiffre>
            <TuileChiffre libelle="Installations">{donnees.count_installations ?? 0}</TuileChiffre>
            <TuileChiffre libelle="Devis">{donnees.count_projects ?? 0}</TuileChiffre>
            <TuileChiffre libelle="Lignes">{donnees.count_lines ?? 0}</TuileChiffre>
          </div>
          {n >= MIN_CONTRIBUTIONS ? (
            <>
              <Section titre="Travaux les plus fréquents">
                <table className="w-full text-sm text-slate-200">
                  <thead className="text-left text-xs text-slate-400">
                    <tr>
                      <th className={CELLULE}>Désignation</th>
                      <th className={`${CELLULE} text-right`}>Occur.</th>
                      <th className={`${CELLULE} text-right`}>PU moy.</th>
                      <th className={`${CELLULE} text-right`}>PU min</th>
                      <th className={`${CELLULE} text-right`}>PU max</th>
                    </tr>
                  </thead>
                  <tbody className="tabular-nums">
                    {(donnees.top_travaux ?? []).slice(0, 20).map((t, i) => (
                      <tr key={i} className="border-t border-slate-800">
                        <td className={CELLULE}>{t.designation}</td>
                        <td className={`${CELLULE} text-right`}>{t.occurrences ?? 0}</td>
                        <td className={`${CELLULE} text-right`}>{eurosEntiers(t.pu_avg)}</td>
                        <td className={`${CELLULE} text-right`}>{eurosEntiers(t.pu_min)}</td>
                        <td className={`${CELLULE} text-right`}>{eurosEntiers(t.pu_max)}</td>
                      </tr>
                    ))}
                  </tbody>
                </table>
              </Section>
              <div className="grid gap-3 md:grid-cols-3">
                <Repartition titre="Régions" valeurs={donnees.regions} />
                <Repartition titre="Types de clients" valeurs={donnees.type_clients} />
                <Repartition titre="Saisons" valeurs={donnees.saisons} />
              </div>
              <Section titre="Matériaux (prix d'achat moyen)">
                <table className="w-full text-sm text-slate-200">
                  <thead className="text-left text-xs text-slate-400">
                    <tr>
                      <th className={CELLULE}>Matériau</th>
                      <th className={`${CELLULE} text-right`}>Prix achat moy.</th>
                      <th className={`${CELLULE} text-right`}>Occur.</th>
                    </tr>
                  </thead>
                  <tbody className="tabular-nums">
                    {(donnees.materials_avg ?? []).slice(0, 20).map((m, i) => (
                      <tr key={i} className="border-t border-slate-800">
                        <td className={CELLULE}>{m.nom}</td>
                        <td className={`${CELLULE} text-right`}>{eurosEntiers(m.prix_achat_avg)}</td>
                        <td className={`${CELLULE} text-right`}>{m.n ?? 0}</td>
                      </tr>
                    ))}
                  </tbody>
                </table>
              </Section>
            </>
          ) : (
            <div role="note" className="space-y-1 rounded-lg border border-amber-700 bg-amber-950/60 px-3 py-2 text-sm text-amber-200">
              <p>
                Pas encore assez de contributions ({n} / {MIN_CONTRIBUTIONS} min) pour afficher des analyses fiables.
              </p>
              <p>
                Utilise la{" "}
                <Link to="/interne/corpus-synthetique" className="underline">
                  démo corpus fictif
                </Link>{" "}
                en attendant, ou attends que des utilisateurs activent l'opt-in.
              </p>
            </div>
          )}
          {donnees.last_submitted_at && <p className="text-xs text-slate-400">Dernière contribution : {donnees.last_submitted_at}</p>}
        </>
      )}
    </div>
  );
}
