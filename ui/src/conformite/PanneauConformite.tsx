// The quote's conformity panel: the host's suggested points, the attached points and their verdicts.
import { useEffect, useMemo, useRef, useState } from "react";
import type { Devis, PointConformite } from "../core/records";
import type { Operation } from "../quotes/editeur/session";
import { nonAttaches, VERDICTS } from "./points";

const LISTE_MAX = 12;

interface Props {
  projet: Devis;
  /** Asks the host for the suggested points of the quote as it now stands. */
  demander: () => Promise<PointConformite[]>;
  /** Sends a session operation on the attached points (`attacherPoints`, `retirerPoint`, `verdictPoint`): the host keeps their rules. */
  envoyer: (operation: Operation) => void;
  lectureSeule?: boolean;
}

type Etat = { nom: "vide" } | { nom: "calcul" } | { nom: "erreur"; message: string } | { nom: "pret"; suggestions: PointConformite[] };

export function PanneauConformite({ projet, demander, envoyer, lectureSeule = false }: Props) {
  const [etat, setEtat] = useState<Etat>({ nom: "vide" });
  const dernierCalcul = useRef(0);
  const attaches = useMemo(() => projet.conformite_points ?? [], [projet.conformite_points]);
  const aDesLignes = projet.lignes.some((l) => l.designation.trim() !== "");

  // Only what the suggestions depend on: attaching a point or changing a verdict does not recompute.
  const cle = JSON.stringify([
    projet.nom_chantier,
    projet.description_initiale ?? "",
    projet.type_client ?? "",
    projet.lignes.map((l) => [l.id, l.designation]),
  ]);
  const demanderRef = useRef(demander);
  demanderRef.current = demander;

  useEffect(() => {
    const numero = ++dernierCalcul.current;
    if (!aDesLignes) {
      setEtat({ nom: "vide" });
      return;
    }
    setEtat({ nom: "calcul" });
    demanderRef.current().then(
      (suggestions) => {
        if (numero === dernierCalcul.current) setEtat({ nom: "pret", suggestions });
      },
      (e: unknown) => {
        if (numero === dernierCalcul.current) setEtat({ nom: "erreur", message: e instanceof Error ? e.message : String(e) });
      },
    );
  }, [cle, aDesLignes]);

  const restants = etat.nom === "pret" ? nonAttaches(etat.suggestions, attaches) : [];

  return (
    <section className="space-y-3" data-testid="panneau-conformite">
      <h3 className="text-base font-semibold text-slate-900">Conformité accessibilité</h3>
      <p className="text-xs text-slate-500">
        Points suggérés à partir du chantier et des lignes du devis (référentiel officiel). Aide à la vigilance — pas une attestation légale.
      </p>

      {etat.nom === "vide" && <p className="text-sm text-slate-600">Ajoutez des lignes au devis pour voir les points pertinents.</p>}
      {etat.nom === "calcul" && <p className="text-sm text-slate-500">Analyse des points applicables…</p>}
      {etat.nom === "erreur" && <p className="text-sm text-red-600">{etat.message}</p>}
      {etat.nom === "pret" && etat.suggestions.length === 0 && (
        <p className="text-sm text-slate-600">
          Aucun point spécifique détecté pour l'instant. Enrichissez la description du chantier ou les désignations.
        </p>
      )}
      {restants.length > 0 && (
        <div className="space-y-2 rounded-lg border border-blue-200 bg-blue-50 p-3">
          <div className="flex items-center gap-3">
            <span className="text-sm font-medium text-blue-900">{restants.length} point(s) suggéré(s)</span>
            <button
              type="button"
              disabled={lectureSeule}
              onClick={() => envoyer({ op: "attacherPoints", points: restants })}
              className="rounded-md bg-blue-600 px-3 py-1 text-sm font-medium text-white hover:bg-blue-700 disabled:opacity-50"
            >
              Ajouter au devis
            </button>
          </div>
          <ul className="space-y-0.5 text-sm text-slate-700">
            {restants.slice(0, LISTE_MAX).map((p) => (
              <li key={`${p.accat}:${p.numero}`}>
                <span className="font-mono text-xs text-slate-500">{p.numero}</span> {p.description}
              </li>
            ))}
          </ul>
          {restants.length > LISTE_MAX && (
            <p className="text-xs text-slate-500">… et {restants.length - LISTE_MAX} autre(s) point(s)</p>
          )}
        </div>
      )}

      {attaches.length > 0 && (
        <div className="space-y-2">
          <h4 className="text-sm font-semibold text-slate-800">Points attachés au devis ({attaches.length})</h4>
          <ul className="divide-y divide-slate-100 rounded-lg border border-slate-200">
            {attaches.map((p) => (
              <li key={`${p.accat}:${p.numero}`} className="flex flex-wrap items-center gap-2 px-3 py-2 text-sm" data-point={`${p.accat}:${p.numero}`}>
                <span className="font-mono text-xs text-slate-500">{p.numero}</span>
                <span className="min-w-0 flex-1 text-slate-800">{p.description}</span>
                <select
                  aria-label={`Verdict du point ${p.numero}`}
                  value={p.evaluation}
                  disabled={lectureSeule}
                  onChange={(e) => envoyer({ op: "verdictPoint", accat: p.accat, numero: p.numero, evaluation: e.target.value })}
                  className="rounded-md border border-slate-300 px-2 py-1 text-sm"
                >
                  {VERDICTS.map((v) => (
                    <option key={v.code} value={v.code}>
                      {v.libelle}
                    </option>
                  ))}
                </select>
                <button
                  type="button"
                  disabled={lectureSeule}
                  onClick={() => envoyer({ op: "retirerPoint", accat: p.accat, numero: p.numero })}
                  className="rounded-md border border-slate-300 px-2 py-1 text-xs text-slate-600 hover:bg-slate-50 disabled:opacity-50"
                >
                  Retirer
                </button>
              </li>
            ))}
          </ul>
        </div>
      )}
    </section>
  );
}
