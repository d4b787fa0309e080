// Small pieces shared by the internal pages (dark theme).
import { Loader2, type LucideIcon } from "lucide-react";
import type { ReactNode } from "react";

export const CARTE = "rounded-xl border border-slate-800 bg-slate-900 p-4";
export const BOUTON =
  "inline-flex items-center gap-1.5 rounded-lg border border-slate-700 bg-slate-800 px-3 py-1.5 text-sm font-medium text-slate-100 hover:bg-slate-700 disabled:cursor-not-allowed disabled:opacity-50";
export const BOUTON_PRINCIPAL =
  "inline-flex items-center gap-1.5 rounded-lg bg-indigo-600 px-3 py-1.5 text-sm font-medium text-white hover:bg-indigo-500 disabled:cursor-not-allowed disabled:opacity-50";
export const CHAMP =
  "w-full rounded-lg border border-slate-700 bg-slate-950 px-3 py-2 text-sm text-slate-100 placeholder:text-slate-500 focus:border-indigo-500 focus:outline-none";

export function Attente({ texte }: { texte: string }) {
  return (
    <p className="flex items-center gap-2 text-sm text-slate-400">
      <Loader2 size={16} className="animate-spin" aria-hidden="true" />
      {texte}
    </p>
  );
}

function Boite({ texte, role, teinte }: { texte: string; role: "alert" | "status"; teinte: string }) {
  return texte ? (
    <div role={role} className={`rounded-lg border px-3 py-2 text-sm ${teinte}`}>
      {texte}
    </div>
  ) : null;
}

export const BoiteErreur = ({ texte }: { texte: string }) => <Boite texte={texte} role="alert" teinte="border-red-800 bg-red-950/60 text-red-200" />;

export const BoiteSucces = ({ texte }: { texte: string }) => (
  <Boite texte={texte} role="status" teinte="border-emerald-800 bg-emerald-950/60 text-emerald-200" />
);

/** An internal page's title bar: its icon, title and line of explanation, then its own buttons. */
export function EnteteInterne({ icone: Icone, titre, explication, children }: { icone: LucideIcon; titre: string; explication: ReactNode; children: ReactNode }) {
  return (
    <header className="flex flex-wrap items-center gap-3 border-b border-slate-800 px-6 py-4">
      <Icone className="text-indigo-400" size={28} aria-hidden="true" />
      <div className="flex-1">
        <h1 className="text-lg font-semibold">{titre}</h1>
        <p className="text-sm text-slate-400">{explication}</p>
      </div>
      {children}
    </header>
  );
}

export function TuileChiffre({ libelle, children }: { libelle: string; children: ReactNode }) {
  return (
    <div className="rounded-lg border border-slate-800 bg-slate-950 p-3" data-testid={`tuile-${libelle}`}>
      <span className="block text-xs uppercase tracking-wide text-slate-400">{libelle}</span>
      <span className="mt-1 block text-xl font-semibold tabular-nums text-slate-100" data-testid="valeur">
        {children}
      </span>
    </div>
  );
}

export function Section({ titre, actions, children }: { titre: string; actions?: ReactNode; children: ReactNode }) {
  return (
    <section className={`${CARTE} space-y-3`} aria-label={titre}>
      <div className="flex items-center justify-between gap-2">
        <h2 className="text-sm font-semibold text-slate-100">{titre}</h2>
        {actions}
      </div>
      {children}
    </section>
  );
}

export function messageDe(e: unknown): string {
  return e instanceof Error ? e.message : String(e);
}

/** The dark internal pages' tab style. */
export const classeOngletInterne = (actif: boolean) =>
  `border-b-2 px-3 py-2 text-sm font-medium ${actif ? "border-indigo-400 text-indigo-200" : "border-transparent text-slate-400 hover:text-slate-100"}`;
