import { X } from "lucide-react";
import { useEffect } from "react";

/** The editor's message at the bottom centre; it closes itself after 5 s. */
export function Toast({ message, onFermer }: { message: string; onFermer: () => void }) {
  useEffect(() => {
    const t = setTimeout(onFermer, 5000);
    return () => clearTimeout(t);
  }, [message, onFermer]);
  return (
    <div
      role="status"
      className="fixed bottom-20 left-1/2 z-30 flex -translate-x-1/2 items-center gap-3 rounded-lg bg-slate-900 px-4 py-3 text-sm text-white shadow-lg md:bottom-6"
    >
      <span>{message}</span>
      <button type="button" aria-label="Fermer" onClick={onFermer} className="rounded p-0.5 text-slate-300 hover:text-white">
        <X size={16} aria-hidden="true" />
      </button>
    </div>
  );
}
