// "Factures": every invoice, filtered by status or overdue, with the totals the host adds up.
import { useState } from "react";
import { messageTelechargement } from "../bridge";
import { Montant } from "../core/formats";
import { useTable } from "../core/useTable";
import { CLASSE_CHAMP } from "../ui/styles";
import { LIBELLES_STATUT, tableauFactures, telechargerFacture, type StatutFacture } from "./depot";
import { useDialoguesFacture } from "./DialoguesFacture";
import { ListeFactures } from "./ListeFactures";
import { Options } from "../ui/Options";

// One read per choice of filters: the component is keyed by them.
function TableauFiltre({ statut, enRetard }: { statut: StatutFacture | ""; enRetard: boolean }) {
  const [message, setMessage] = useState("");
  const donnees = useTable("factures", () => tableauFactures({ ...(statut ? { statut } : {}), enRetard })).donnees;
  const telecharger = (id: string) =>
    void telechargerFacture(id).then(
      (t) => setMessage(messageTelechargement(t) ?? ""),
      (e: unknown) => setMessage(e instanceof Error ? e.message : String(e)),
    );
  const dialogues = useDialoguesFacture(setMessage);
  return (
    <>
      <div className="grid gap-4 sm:grid-cols-2">
        <p className="rounded-xl border border-slate-200 bg-white p-4 text-sm shadow-sm">
          Total facturé TTC : <strong data-testid="total-facture"><Montant valeur={donnees?.total_facture_ttc ?? 0} /></strong>
        </p>
        <p className="rounded-xl border border-slate-200 bg-white p-4 text-sm shadow-sm">
          Reste à encaisser : <strong data-testid="reste-a-encaisser"><Montant valeur={donnees?.reste_a_encaisser ?? 0} /></strong>
        </p>
      </div>
      {message && <p role="status" className="text-sm text-slate-600">{message}</p>}
      <ListeFactures
        factures={donnees?.factures ?? []}
        actions={{ telecharger: (f) => telecharger(f.id), payer: dialogues.payer, crediter: dialogues.crediter }}
        avecChantier
      />
      {dialogues.dialogue}
    </>
  );
}

export default function FacturesPage() {
  const [statut, setStatut] = useState<StatutFacture | "">("");
  const [enRetard, setEnRetard] = useState(false);
  return (
    <div className="space-y-6">
      <header>
        <h1 className="text-2xl font-semibold text-slate-900">Factures</h1>
      </header>
      <div className="flex flex-wrap items-center gap-4">
        <label className="text-sm text-slate-600">
          Statut
          <select className={`${CLASSE_CHAMP} ml-2 w-auto`} value={statut} onChange={(e) => setStatut(e.target.value as StatutFacture | "")}>
            <Options options={Object.entries(LIBELLES_STATUT).map(([code, libelle]) => ({ valeur: code, libelle }))} vide="Tous" />
          </select>
        </label>
        <label className="flex items-center gap-2 text-sm text-slate-600">
          <input type="checkbox" checked={enRetard} onChange={(e) => setEnRetard(e.target.checked)} />
          En retard
        </label>
      </div>
      <TableauFiltre key={`${statut}|${enRetard}`} statut={statut} enRetard={enRetard} />
    </div>
  );
}
