// The overview table of work packages and the breakdown tables (region, client type, season).
import { ArrowDown, ArrowUp } from "lucide-react";
import { Montant, Pourcentage } from "../core/formats";
import { CLASSE_CELLULE, CLASSE_ENTETE_COLONNE, CLASSE_TABLEAU } from "../ui/styles";
import type { Repartition, StatistiquesOuvrage } from "./analyses";
import { classeAcceptance, classeEcart, classeMarge, ROUGE, VERT } from "./couleurs";

function Evolution({ valeur }: { valeur: number }) {
  if (valeur === 0) return <>—</>;
  const Fleche = valeur >= 0 ? ArrowUp : ArrowDown;
  return (
    <span className={`inline-flex items-center gap-0.5 ${valeur >= 0 ? VERT : ROUGE}`}>
      <Fleche size={12} aria-hidden="true" />
      <Pourcentage valeur={valeur} decimales={1} signe />
    </span>
  );
}

function Ecart({ valeur }: { valeur: number }) {
  if (valeur === 0) return <>—</>;
  return (
    <span className={classeEcart(valeur)}>
      <Pourcentage valeur={valeur} decimales={1} signe />
    </span>
  );
}

export function TableauOuvrages({
  ouvrages,
  onChoisir,
}: {
  ouvrages: StatistiquesOuvrage[];
  onChoisir: (id: string) => void;
}) {
  if (ouvrages.length === 0) {
    return (
      <p className="px-4 py-8 text-center text-sm text-slate-500">
        Aucun ouvrage avec assez de données. Envoyez des devis pour alimenter les statistiques.
      </p>
    );
  }
  const droite = `${CLASSE_ENTETE_COLONNE} text-right`;
  return (
    <div className="overflow-x-auto">
      <table className={CLASSE_TABLEAU} data-testid="tableau-ouvrages">
        <thead className="border-b border-slate-200 bg-slate-50">
          <tr>
            <th className={CLASSE_ENTETE_COLONNE}>Ouvrage</th>
            <th className={droite}>Devis</th>
            <th className={droite}>Prix moy.</th>
            <th className={droite}>Min – Max</th>
            <th className={droite}>Acceptance</th>
            <th className={droite}>Marge moy.</th>
            <th className={droite}>Évol. 30j</th>
            <th className={droite}>Écart devis/réel</th>
          </tr>
        </thead>
        <tbody className="divide-y divide-slate-100">
          {ouvrages.map((o) => (
            <tr
              key={o.ouvrage_id}
              className="cursor-pointer hover:bg-slate-50"
              onClick={() => onChoisir(o.ouvrage_id)}
              data-ouvrage={o.ouvrage_id}
            >
              <td className={`${CLASSE_CELLULE} font-medium text-slate-900`}>{o.nom}</td>
              <td className={`${CLASSE_CELLULE} text-right`}>{o.count_devis}</td>
              <td className={`${CLASSE_CELLULE} text-right`}>
                <Montant valeur={o.prix_moyen} />
              </td>
              <td className={`${CLASSE_CELLULE} whitespace-nowrap text-right`}>
                <Montant valeur={o.prix_min} /> – <Montant valeur={o.prix_max} />
              </td>
              <td className={`${CLASSE_CELLULE} text-right ${classeAcceptance(o.acceptance_rate)}`}>
                <Pourcentage valeur={o.acceptance_rate} decimales={0} />
              </td>
              <td className={`${CLASSE_CELLULE} text-right ${classeMarge(o.marge_moyenne)}`}>
                <Pourcentage valeur={o.marge_moyenne} decimales={1} />
              </td>
              <td className={`${CLASSE_CELLULE} text-right`}>
                <Evolution valeur={o.evolution_30j_pct} />
              </td>
              <td className={`${CLASSE_CELLULE} text-right`}>
                <Ecart valeur={o.ecart_moyen} />
              </td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}

export function TableauRepartition({
  titre,
  colonne,
  lignes,
  vide,
  note,
}: {
  titre: string;
  colonne: string;
  lignes: Repartition[];
  vide: string;
  note?: string;
}) {
  const droite = `${CLASSE_ENTETE_COLONNE} text-right`;
  return (
    <section className="rounded-xl border border-slate-200 bg-white p-5 shadow-sm" aria-label={titre}>
      <h3 className="text-sm font-semibold text-slate-900">{titre}</h3>
      {note && <p className="mt-1 text-xs text-slate-500">{note}</p>}
      {lignes.length === 0 ? (
        <p className="mt-3 text-sm text-slate-500">{vide}</p>
      ) : (
        <div className="mt-3 overflow-x-auto">
          <table className={CLASSE_TABLEAU}>
            <thead className="border-b border-slate-200 bg-slate-50">
              <tr>
                <th className={CLASSE_ENTETE_COLONNE}>{colonne}</th>
                <th className={droite}>Devis</th>
                <th className={droite}>Prix moyen</th>
                <th className={droite}>Médiane</th>
                <th className={droite}>Acceptance</th>
                <th className={droite}>Marge moyenne</th>
              </tr>
            </thead>
            <tbody className="divide-y divide-slate-100">
              {lignes.map((r) => (
                <tr key={r.cle}>
                  <td className={`${CLASSE_CELLULE} font-medium text-slate-900`}>{r.cle}</td>
                  <td className={`${CLASSE_CELLULE} text-right`}>{r.count}</td>
                  <td className={`${CLASSE_CELLULE} text-right`}>
                    <Montant valeur={r.prix_moyen} />
                  </td>
                  <td className={`${CLASSE_CELLULE} text-right`}>
                    <Montant valeur={r.prix_median} />
                  </td>
                  <td className={`${CLASSE_CELLULE} text-right ${classeAcceptance(r.acceptance_rate)}`}>
                    <Pourcentage valeur={r.acceptance_rate} decimales={0} />
                  </td>
                  <td className={`${CLASSE_CELLULE} text-right ${classeMarge(r.marge_moyenne)}`}>
                    <Pourcentage valeur={r.marge_moyenne} decimales={1} />
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      )}
    </section>
  );
}
