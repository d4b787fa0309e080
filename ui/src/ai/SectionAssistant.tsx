// The editor's collapsible "Assistant IA" section, closed by default: the panel is loaded and mounted
// only while it is open.
import { ChevronDown, ChevronRight } from "lucide-react";
import { memo, Suspense, useState } from "react";
import { lazyAvecReprise } from "../core/chargerPage";
import type { AssistantIAProps } from "./AssistantIA";

const AssistantIA = lazyAvecReprise(() => import("./AssistantIA"));

export const SectionAssistant = memo(function SectionAssistant(props: AssistantIAProps) {
  const [ouverte, setOuverte] = useState(false);
  const Chevron = ouverte ? ChevronDown : ChevronRight;
  return (
    <div id="guide-devis-assistant" className="rounded-xl border border-slate-200 bg-white shadow-sm" data-guide="guide-devis-assistant">
      <button
        type="button"
        aria-expanded={ouverte}
        onClick={() => setOuverte((o) => !o)}
        className="flex w-full items-center gap-2 px-4 py-3 text-left text-sm font-medium text-slate-800"
      >
        <Chevron size={16} aria-hidden="true" />
        Assistant IA (optionnel) — décrire le chantier en langage naturel
      </button>
      {ouverte && (
        <div className="border-t border-slate-200 p-4">
          <Suspense fallback={<p className="text-sm text-slate-500">Chargement de l'assistant…</p>}>
            <AssistantIA {...props} />
          </Suspense>
        </div>
      )}
    </div>
  );
});
