import type { ReactNode } from "react";

/** A figure with its label and a sub-line; `couleur` tints the value. */
export function Tuile({
  libelle,
  sous,
  couleur = "text-slate-900",
  children,
}: {
  libelle: string;
  sous: ReactNode;
  couleur?: string;
  children: ReactNode;
}) {
  return (
    <div className="rounded-xl border border-slate-200 bg-white p-4 shadow-sm" data-testid={`tuile-${libelle}`}>
      <span className="block text-xs font-medium uppercase tracking-wide text-slate-500">{libelle}</span>
      <span className={`mt-1 block text-2xl font-semibold ${couleur}`} data-testid="valeur">
        {children}
      </span>
      <span className="mt-1 block text-xs text-slate-500">{sous}</span>
    </div>
  );
}
