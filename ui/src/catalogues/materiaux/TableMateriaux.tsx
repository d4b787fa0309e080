// The materials table, virtualised: a price base of thousands of rows mounts only what is on screen.
import { useRef } from "react";
import { useVirtualizer } from "@tanstack/react-virtual";
import { Montant } from "../../core/formats";
import { CLASSE_CELLULE, CLASSE_TABLEAU } from "../../ui/styles";
import { ActionsLigne } from "../ActionsLigne";
import type { MateriauCatalogue } from "../types";
import { EnteteTableau } from "../EnteteTableau";

const HAUTEUR_LIGNE = 45;

export function TableMateriaux({
  materiaux,
  onModifier,
  onSupprimer,
}: {
  materiaux: readonly MateriauCatalogue[];
  onModifier: (m: MateriauCatalogue) => void;
  onSupprimer: (m: MateriauCatalogue) => void;
}) {
  const conteneur = useRef<HTMLDivElement>(null);
  const virtualiseur = useVirtualizer({
    count: materiaux.length,
    getScrollElement: () => conteneur.current,
    estimateSize: () => HAUTEUR_LIGNE,
    overscan: 12,
    getItemKey: (i) => materiaux[i]!.id,
  });
  const lignes = virtualiseur.getVirtualItems();
  const avant = lignes[0]?.start ?? 0;
  const apres = virtualiseur.getTotalSize() - (lignes.at(-1)?.end ?? 0);

  return (
    <div ref={conteneur} className="max-h-[calc(100vh-16rem)] min-h-64 overflow-auto rounded-xl border border-slate-200 bg-white shadow-sm">
      <table className={CLASSE_TABLEAU}>
        <EnteteTableau collant colonnes={["Référence", "Nom", "Unité", { titre: "Prix achat HT", droite: true }, "Fournisseur"]} />
        <tbody>
          {avant > 0 && (
            <tr aria-hidden="true">
              <td colSpan={6} style={{ height: avant, padding: 0 }} />
            </tr>
          )}
          {lignes.map((ligne) => {
            const m = materiaux[ligne.index]!;
            return (
              <tr key={ligne.key} style={{ height: HAUTEUR_LIGNE }} className="border-b border-slate-100 hover:bg-slate-50">
                <td className={`${CLASSE_CELLULE} font-mono text-xs`}>{m.ref || "—"}</td>
                <td className={`${CLASSE_CELLULE} font-medium text-slate-900`}>{m.nom}</td>
                <td className={CLASSE_CELLULE}>{m.unite}</td>
                <td className={`${CLASSE_CELLULE} text-right tabular-nums`}>
                  <Montant valeur={m.prix_achat_ht} />
                </td>
                <td className={CLASSE_CELLULE}>{m.fournisseur || "—"}</td>
                <td className={`${CLASSE_CELLULE} w-24`}>
                  <ActionsLigne onModifier={() => onModifier(m)} onSupprimer={() => onSupprimer(m)} />
                </td>
              </tr>
            );
          })}
          {apres > 0 && (
            <tr aria-hidden="true">
              <td colSpan={6} style={{ height: apres, padding: 0 }} />
            </tr>
          )}
        </tbody>
      </table>
    </div>
  );
}
