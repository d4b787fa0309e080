// A table of invoices as the host answers them: number, kind, status, amounts, due date, actions.
import { Banknote, Download, FileMinus, Send, Trash2 } from "lucide-react";
import { Montant } from "../core/formats";
import { CLASSE_BOUTON_ICONE, CLASSE_CELLULE, CLASSE_ENTETE_COLONNE, CLASSE_TABLEAU } from "../ui/styles";
import { dateFr, LIBELLES_PAIEMENT, LIBELLES_STATUT, LIBELLES_TYPE, type Facture } from "./depot";

export interface ActionsFacture {
  emettre?: (f: Facture) => void;
  supprimer?: (f: Facture) => void;
  telecharger: (f: Facture) => void;
  payer?: (f: Facture) => void;
  crediter?: (f: Facture) => void;
}

export function ListeFactures({ factures, actions, avecChantier = false }: { factures: Facture[]; actions: ActionsFacture; avecChantier?: boolean }) {
  if (factures.length === 0) return <p className="text-sm text-slate-500">Aucune facture.</p>;
  return (
    <table className={CLASSE_TABLEAU} data-testid="liste-factures">
      <thead>
        <tr>
          <th className={CLASSE_ENTETE_COLONNE}>N°</th>
          <th className={CLASSE_ENTETE_COLONNE}>Type</th>
          {avecChantier && <th className={CLASSE_ENTETE_COLONNE}>Chantier</th>}
          <th className={CLASSE_ENTETE_COLONNE}>Statut</th>
          <th className={`${CLASSE_ENTETE_COLONNE} text-right`}>Total TTC</th>
          <th className={`${CLASSE_ENTETE_COLONNE} text-right`}>Net à payer</th>
          <th className={`${CLASSE_ENTETE_COLONNE} text-right`}>Reste à payer</th>
          <th className={CLASSE_ENTETE_COLONNE}>Échéance</th>
          <th className={CLASSE_ENTETE_COLONNE} />
        </tr>
      </thead>
      <tbody>
        {factures.map((f) => (
          <tr key={f.id} data-facture={f.type} className="border-t border-slate-100">
            <td className={CLASSE_CELLULE}>{f.numero ?? "Brouillon"}</td>
            <td className={CLASSE_CELLULE}>{LIBELLES_TYPE[f.type]}</td>
            {avecChantier && <td className={CLASSE_CELLULE}>{f.nom_chantier ?? "—"}</td>}
            <td className={CLASSE_CELLULE}>
              {LIBELLES_STATUT[f.statut]}
              {f.etat_paiement && f.etat_paiement !== "payee" && (
                <span className="ml-2 text-xs font-medium text-slate-500" data-testid="etat-paiement">
                  {LIBELLES_PAIEMENT[f.etat_paiement]}
                </span>
              )}
              {f.en_retard && <span className="ml-2 text-xs font-medium text-red-600">En retard</span>}
              {f.perime && <span className="ml-2 block text-xs font-medium text-amber-700">Le devis a changé : brouillon à refaire</span>}
            </td>
            <td className={`${CLASSE_CELLULE} text-right tabular-nums`}>
              <Montant valeur={f.total_ttc} />
            </td>
            <td className={`${CLASSE_CELLULE} text-right tabular-nums`}>
              <Montant valeur={f.net_a_payer} />
            </td>
            <td className={`${CLASSE_CELLULE} text-right tabular-nums`} data-testid="reste-a-payer">
              {f.etat_paiement ? <Montant valeur={f.reste_a_payer} /> : "—"}
            </td>
            <td className={CLASSE_CELLULE}>{dateFr(f.date_echeance)}</td>
            <td className={`${CLASSE_CELLULE} whitespace-nowrap text-right`}>
              {f.statut === "brouillon" ? (
                <>
                  {actions.emettre && (
                    <button type="button" className={CLASSE_BOUTON_ICONE} title="Émettre" aria-label={`Émettre ${LIBELLES_TYPE[f.type]}`} onClick={() => actions.emettre?.(f)}>
                      <Send size={16} aria-hidden="true" />
                    </button>
                  )}
                  {actions.supprimer && (
                    <button type="button" className={CLASSE_BOUTON_ICONE} title="Supprimer le brouillon" aria-label="Supprimer le brouillon" onClick={() => actions.supprimer?.(f)}>
                      <Trash2 size={16} aria-hidden="true" />
                    </button>
                  )}
                </>
              ) : (
                <>
                  {actions.payer && f.payable && (
                    <button type="button" className={CLASSE_BOUTON_ICONE} title="Enregistrer un paiement" aria-label={`Paiement ${f.numero ?? ""}`} onClick={() => actions.payer?.(f)}>
                      <Banknote size={16} aria-hidden="true" />
                    </button>
                  )}
                  {actions.crediter && f.creditable && (
                    <button type="button" className={CLASSE_BOUTON_ICONE} title="Établir un avoir" aria-label={`Avoir sur ${f.numero ?? ""}`} onClick={() => actions.crediter?.(f)}>
                      <FileMinus size={16} aria-hidden="true" />
                    </button>
                  )}
                  <button type="button" className={CLASSE_BOUTON_ICONE} title="Télécharger le PDF" aria-label={`Télécharger ${f.numero ?? ""}`} onClick={() => actions.telecharger(f)}>
                    <Download size={16} aria-hidden="true" />
                  </button>
                </>
              )}
            </td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}
