// The four buttons that append a blank component, as the host makes it.
import { journaliserErreur } from "../../core/erreurs";
import type { Composant } from "../../core/records";
import { nouveauComposant } from "./depot";

const TYPES: [string, string][] = [
  ["materiau", "Matériau"],
  ["main_oeuvre", "Main d’œuvre"],
  ["materiel", "Matériel"],
  ["engin", "Engins"],
];

/** `avecPlus`: the catalogue's labels ("+ Matériau"); without, the recipe panel's ("Engin / véhicule").
 * `onType`: the type clicked, for a caller that has the host add the component itself (a quote line's
 * recipe, one session operation per click); else `onAjouter` receives the blank component. */
export function BoutonsNouveauComposant({
  onAjouter,
  onType,
  avecPlus = false,
}: {
  onAjouter?: (c: Composant) => void;
  onType?: (type: string) => void;
  avecPlus?: boolean;
}) {
  const ajouter = (type: string) => {
    if (onType) return onType(type);
    void nouveauComposant(type).then((c) => onAjouter?.(c), (e: unknown) => journaliserErreur(e));
  };
  return (
    <div className="flex flex-wrap gap-1.5">
      {TYPES.map(([type, libelle]) => {
        const texte = avecPlus ? `+ ${libelle}` : type === "engin" ? "Engin / véhicule" : type === "main_oeuvre" ? "Main d'œuvre" : libelle;
        return (
          <button
            key={type}
            type="button"
            title={avecPlus ? undefined : `Ajouter : ${texte}`}
            className="rounded-md border border-slate-300 bg-white px-2.5 py-1 text-xs font-medium text-slate-700 hover:bg-slate-50"
            onClick={() => ajouter(type)}
          >
            {texte}
          </button>
        );
      })}
    </div>
  );
}
