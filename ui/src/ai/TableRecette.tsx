// The recipe of a proposal: one row per component with its article, its quantity per unit of the
// work item and the host's amounts.
import { Clock, Hammer, Package, Truck, TriangleAlert } from "lucide-react";
import { Montant } from "../core/formats";
import { NumericInput } from "../ui/NumericInput";
import { UniteSelect } from "../ui/UniteSelect";
import type { BilanRecette, ComposantSuggere } from "./assistant";

const MATERIAU = { libelle: "Matériau", Icone: Package };
const TYPES: Record<string, { libelle: string; Icone: typeof Package }> = {
  materiau: { libelle: "Matériau", Icone: Package },
  main_oeuvre: { libelle: "M.O.", Icone: Clock },
  engin: { libelle: "Engin", Icone: Truck },
  materiel: { libelle: "Matériel", Icone: Hammer },
};

function MontantOuTiret({ valeur }: { valeur: number }) {
  return valeur > 0 ? <Montant valeur={valeur} /> : <>—</>;
}

interface Props {
  recette: BilanRecette;
  suggestions: ComposantSuggere[];
  unite: string;
  tauxHoraire: number;
  onArticle: (rang: number, id: string) => void;
  onComposant: (rang: number, champs: { quantite?: number; unite?: string }) => void;
}

export function TableRecette({ recette, suggestions, unite, tauxHoraire, onArticle, onComposant }: Props) {
  return (
    <table className="w-full text-xs">
      <thead className="text-left text-slate-500">
        <tr>
          <th className="py-1">Type</th>
          <th>Composant IA</th>
          <th>Article catalogue</th>
          <th title={`Quantité pour 1 ${unite} de prestation`}>Qté / unité (pour 1 {unite})</th>
          <th className="text-right">P.U.</th>
          <th className="text-right">Montant / u</th>
        </tr>
      </thead>
      <tbody>
        {recette.composants.map((r, rang) => {
          const type = TYPES[r.composant.type ?? ""] ?? MATERIAU;
          const Icone = type.Icone;
          return (
            <tr key={rang} className={`border-t border-slate-100 ${r.nonResolu ? "bg-amber-50" : ""}`}>
              <td className="py-1">
                <span className="inline-flex items-center gap-1">
                  <Icone size={12} aria-hidden="true" /> {type.libelle}
                </span>
              </td>
              <td>{suggestions[rang]?.designation || r.composant.nom}</td>
              <td>
                {r.composant.type === "main_oeuvre" ? (
                  <>Taux horaire ({tauxHoraire} €/h)</>
                ) : r.nonResolu ? (
                  <span className="inline-flex items-center gap-1 text-amber-700">
                    <TriangleAlert size={12} aria-hidden="true" /> Non trouvé
                  </span>
                ) : r.candidats.length > 1 ? (
                  <select
                    aria-label={`Article du composant ${rang + 1}`}
                    className="rounded border border-slate-300 px-1 py-0.5"
                    value={r.matchCatalogue?.id ?? ""}
                    onChange={(e) => onArticle(rang, e.target.value)}
                  >
                    {r.candidats.map((c) => (
                      <option key={c.article.id} value={c.article.id}>
                        {c.article.nom}
                      </option>
                    ))}
                  </select>
                ) : (
                  r.matchCatalogue?.nom ?? r.composant.nom
                )}
              </td>
              <td>
                <span className="flex items-center gap-1">
                  <NumericInput
                    aria-label={`Quantité du composant ${rang + 1}`}
                    className="w-16 rounded border border-slate-300 px-1 py-0.5"
                    value={r.composant.quantite ?? 0}
                    min={0}
                    onCommit={(quantite) => onComposant(rang, { quantite })}
                  />
                  <UniteSelect
                    mode="recette"
                    aria-label={`Unité du composant ${rang + 1}`}
                    className="w-16 rounded border border-slate-300 px-1 py-0.5"
                    value={r.composant.unite ?? ""}
                    onCommit={(u) => onComposant(rang, { unite: u })}
                  />
                </span>
              </td>
              <td className="text-right tabular-nums">
                <MontantOuTiret valeur={r.prixUnitaire} />
              </td>
              <td className="text-right tabular-nums">
                <MontantOuTiret valeur={r.montant} />
              </td>
            </tr>
          );
        })}
      </tbody>
      <tfoot>
        <tr className="border-t border-slate-200 font-medium">
          <td colSpan={5} className="py-1 text-right">
            D.S estimé / unité
          </td>
          <td className="text-right tabular-nums">
            <Montant valeur={recette.ds_estime} />
          </td>
        </tr>
      </tfoot>
    </table>
  );
}
