import { Search } from "lucide-react";
import { SaisieRecherche } from "../ui/SaisieRecherche";

export function ChampRecherche({ valeur, onChange, placeholder }: { valeur: string; onChange: (t: string) => void; placeholder: string }) {
  return (
    <div className="relative w-full max-w-md">
      <Search size={16} aria-hidden="true" className="pointer-events-none absolute top-1/2 left-3 -translate-y-1/2 text-slate-400" />
      <SaisieRecherche
        valeur={valeur}
        onChange={onChange}
        placeholder={placeholder}
        className="w-full rounded-lg border border-slate-300 bg-white py-2 pr-3 pl-9 text-sm focus:border-blue-500 focus:outline-none focus:ring-1 focus:ring-blue-500"
      />
    </div>
  );
}
