// "Facturation" tab of the quote editor: deposit, progress statement, final invoice, and the quote's
// invoices. The host computes every amount and refuses what cannot be billed; the tab shows its words.
import { useCallback, useState } from "react";
import { messageTelechargement } from "../bridge";
import { useTable } from "../core/useTable";
import { CLASSE_BOUTON_PRINCIPAL, CLASSE_BOUTON_SECONDAIRE, CLASSE_CELLULE, CLASSE_CHAMP, CLASSE_ENTETE_COLONNE, CLASSE_TABLEAU } from "../ui/styles";
import { Montant } from "../core/formats";
import { lireNombreOuRefuser } from "../ui/nombreSaisi";
import {
  avancementsDevis,
  creerFacture,
  emettreFacture,
  listerFactures,
  supprimerBrouillon,
  telechargerFacture,
  type DemandeFacture,
  type Facture,
} from "./depot";
import { useDialoguesFacture } from "./DialoguesFacture";
import { ListeFactures } from "./ListeFactures";

const TABLES = ["factures", "projets"] as const;

export function OngletFacturation({ projetId, statut, afficherMessage }: { projetId: string; statut: string; afficherMessage: (m: string) => void }) {
  const factures = useTable(TABLES, () => listerFactures(projetId));
  const avancements = useTable(TABLES, () => avancementsDevis(projetId));
  const [pourcentage, setPourcentage] = useState("30");
  const [saisies, setSaisies] = useState<Record<string, string>>({});
  const [erreur, setErreur] = useState("");
  const [autoliquidation, setAutoliquidation] = useState(false);
  const [deductionTotale, setDeductionTotale] = useState(false);

  const agir = useCallback(async (action: () => Promise<unknown>) => {
    setErreur("");
    try {
      await action();
    } catch (e) {
      setErreur(e instanceof Error ? e.message : String(e));
    }
  }, []);
  const creer = (d: () => Omit<DemandeFacture, "projetId">, fait?: () => void) =>
    agir(async () => {
      await creerFacture({ projetId, ...d(), ...(autoliquidation ? { autoliquidation } : {}) });
      fait?.();
    });
  const situation = () =>
    creer(() => {
      const cumul: Record<string, number> = {};
      for (const [id, texte] of Object.entries(saisies)) {
        const v = lireNombreOuRefuser(texte);
        if (v !== undefined) cumul[id] = v;
      }
      return { type: "situation", avancements: cumul, deductionAcomptes: deductionTotale ? "totale" : "prorata" };
    }, () => setSaisies({}));
  const dialogues = useDialoguesFacture(afficherMessage);
  const actions = {
    emettre: (f: Facture) => void agir(() => emettreFacture(f.id)),
    supprimer: (f: Facture) => void agir(() => supprimerBrouillon(f.id)),
    telecharger: (f: Facture) =>
      void agir(async () => {
        const message = messageTelechargement(await telechargerFacture(f.id));
        if (message) afficherMessage(message);
      }),
    payer: dialogues.payer,
    crediter: dialogues.crediter,
  };
  const facturable = statut === "accepte";

  return (
    <div className="space-y-6" data-testid="onglet-facturation">
      {!facturable && statut !== "facture" && (
        <p className="text-sm text-slate-600">Acceptez le devis pour établir ses factures.</p>
      )}
      {erreur && (
        <p role="alert" className="rounded-lg bg-red-50 p-3 text-sm text-red-700">
          {erreur}
        </p>
      )}
      {facturable && (
        <label className="flex items-center gap-2 text-sm text-slate-600">
          <input type="checkbox" checked={autoliquidation} onChange={(e) => setAutoliquidation(e.target.checked)} />
          Autoliquidation de la TVA (sous-traitance pour un entrepreneur principal)
        </label>
      )}
      {facturable && (
        <section className="space-y-3">
          <h3 className="text-sm font-semibold text-slate-900">Acompte</h3>
          <div className="flex flex-wrap items-end gap-2">
            <label className="text-sm text-slate-600">
              Pourcentage du TTC
              <input className={`${CLASSE_CHAMP} ml-2 w-24 text-right`} inputMode="decimal" aria-label="Pourcentage de l'acompte" value={pourcentage} onChange={(e) => setPourcentage(e.target.value)} />
            </label>
            <button type="button" className={CLASSE_BOUTON_SECONDAIRE} onClick={() => void creer(() => ({ type: "acompte", pourcentage: lireNombreOuRefuser(pourcentage) }))}>
              Facturer l'acompte
            </button>
          </div>
        </section>
      )}
      {facturable && (
        <section className="space-y-3">
          <h3 className="text-sm font-semibold text-slate-900">Nouvelle situation de travaux</h3>
          <table className={CLASSE_TABLEAU}>
            <thead>
              <tr>
                <th className={CLASSE_ENTETE_COLONNE}>Ligne</th>
                <th className={`${CLASSE_ENTETE_COLONNE} text-right`}>Montant HT</th>
                <th className={`${CLASSE_ENTETE_COLONNE} text-right`}>Précédent</th>
                <th className={`${CLASSE_ENTETE_COLONNE} text-right`}>Cumulé (%)</th>
              </tr>
            </thead>
            <tbody>
              {(avancements.donnees ?? []).map((l) => (
                <tr key={l.ligneId} className="border-t border-slate-100">
                  <td className={CLASSE_CELLULE}>{l.designation}</td>
                  <td className={`${CLASSE_CELLULE} text-right tabular-nums`}>
                    <Montant valeur={l.montant_ht} />
                  </td>
                  <td className={`${CLASSE_CELLULE} text-right tabular-nums`}>{l.precedent_pct} %</td>
                  <td className={`${CLASSE_CELLULE} text-right`}>
                    <input
                      className={`${CLASSE_CHAMP} w-24 text-right`}
                      inputMode="decimal"
                      aria-label={`Avancement cumulé de ${l.designation}`}
                      placeholder={String(l.precedent_pct)}
                      value={saisies[l.ligneId] ?? ""}
                      onChange={(e) => setSaisies((s) => ({ ...s, [l.ligneId]: e.target.value }))}
                    />
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
          <label className="flex items-center gap-2 text-sm text-slate-600">
            <input type="checkbox" checked={deductionTotale} onChange={(e) => setDeductionTotale(e.target.checked)} />
            Déduire dans cette situation tout ce qui reste des acomptes
          </label>
          <div className="flex flex-wrap gap-2">
            <button type="button" className={CLASSE_BOUTON_SECONDAIRE} onClick={() => void situation()}>
              Créer la situation
            </button>
            <button type="button" className={CLASSE_BOUTON_PRINCIPAL} onClick={() => void creer(() => ({ type: "solde" }))}>
              Facture de solde
            </button>
          </div>
        </section>
      )}
      <section className="space-y-3">
        <h3 className="text-sm font-semibold text-slate-900">Factures du devis</h3>
        <ListeFactures factures={factures.donnees ?? []} actions={actions} />
      </section>
      {dialogues.dialogue}
    </div>
  );
}
