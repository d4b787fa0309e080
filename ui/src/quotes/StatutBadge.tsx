import { STATUTS_DEVIS } from "./statuts";

/** A quote's status as a small coloured badge; an unknown status shows its raw value. */
export function StatutBadge({ statut }: { statut: string }) {
  const connu = STATUTS_DEVIS.find((s) => s.code === statut);
  return (
    <span
      className={`inline-flex rounded-full px-2 py-0.5 text-xs font-medium ${connu?.badge ?? "bg-slate-100 text-slate-700"}`}
    >
      {connu?.libelle ?? statut}
    </span>
  );
}
