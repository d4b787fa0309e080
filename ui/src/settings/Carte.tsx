// A titled card of the settings page.
import type { ReactNode } from "react";
import type { LucideIcon } from "lucide-react";

export function Carte({ titre, icone: Icone, children, danger = false }: { titre: string; icone: LucideIcon; children: ReactNode; danger?: boolean }) {
  return (
    <section
      aria-label={titre}
      className={`rounded-xl border bg-white p-5 shadow-sm ${danger ? "border-red-200" : "border-slate-200"}`}
    >
      <h2 className={`mb-4 flex items-center gap-2 text-base font-semibold ${danger ? "text-red-700" : "text-slate-900"}`}>
        <Icone size={18} aria-hidden="true" />
        {titre}
      </h2>
      {children}
    </section>
  );
}
