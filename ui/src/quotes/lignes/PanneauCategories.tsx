// The quote's trade categories: colour, name, add and remove; the list is stored on the quote.
import { BrickWall, Building2, Droplets, Paintbrush, Tag, Zap, type LucideIcon } from "lucide-react";
import { memo, useEffect, useState } from "react";
import { journaliserErreur } from "../../core/erreurs";
import { quotes, type CategorieDevis } from "./commandes";

const ICONES: Record<string, LucideIcon> = {
  structure: Building2,
  gros_oeuvre: BrickWall,
  elec: Zap,
  plomberie: Droplets,
  finitions: Paintbrush,
};

export const IconeCategorie = memo(function IconeCategorie({ id, couleur }: { id: string | undefined; couleur: string | null }) {
  const Icone = (id && ICONES[id]) || Tag;
  return <Icone size={16} aria-hidden="true" style={{ color: couleur ?? "#94a3b8" }} className="shrink-0" />;
});

let parDefaut: Promise<CategorieDevis[]> | null = null;

/** The quote's categories, else the host's default list. */
export function useCategories(propres: CategorieDevis[] | undefined): CategorieDevis[] {
  const [defaut, setDefaut] = useState<CategorieDevis[]>([]);
  useEffect(() => {
    if (!parDefaut) parDefaut = quotes.categoriesParDefaut();
    let actif = true;
    parDefaut.then(
      (c) => actif && setDefaut(c),
      (e: unknown) => {
        parDefaut = null;
        journaliserErreur(e);
      },
    );
    return () => {
      actif = false;
    };
  }, []);
  return propres && propres.length > 0 ? propres : defaut;
}

export const PanneauCategories = memo(function PanneauCategories({ categories, onChange }: { categories: CategorieDevis[]; onChange: (c: CategorieDevis[]) => void }) {
  const modifier = (id: string, champs: Partial<CategorieDevis>) =>
    onChange(categories.map((c) => (c.id === id ? { ...c, ...champs } : c)));
  const appliquer = (p: Promise<CategorieDevis[]>) => p.then(onChange, (e: unknown) => journaliserErreur(e));
  return (
    <details className="rounded-lg border border-slate-200 bg-slate-50 px-3 py-2 text-sm" data-testid="panneau-categories">
      <summary className="cursor-pointer font-medium text-slate-800">Catégories de sections</summary>
      <p className="mt-1 text-xs text-slate-500">Couleurs par lot (structure, électricité…) — assignables aux sections.</p>
      <ul className="mt-2 flex flex-wrap gap-2">
        {categories.map((c) => (
          <li key={c.id} className="flex items-center gap-1.5 rounded-md border border-slate-200 bg-white px-2 py-1">
            <input
              type="color"
              aria-label={`Couleur de ${c.nom}`}
              value={c.couleur}
              onChange={(e) => modifier(c.id, { couleur: e.target.value })}
              className="h-6 w-6 cursor-pointer rounded border-0 bg-transparent p-0"
            />
            <input
              type="text"
              aria-label={`Nom de la catégorie ${c.nom}`}
              value={c.nom}
              onChange={(e) => modifier(c.id, { nom: e.target.value })}
              className="w-36 rounded border border-slate-300 px-1.5 py-0.5 text-sm"
            />
            {categories.length > 1 && (
              <button
                type="button"
                aria-label={`Supprimer ${c.nom}`}
                title={`Supprimer ${c.nom}`}
                onClick={() => void appliquer(quotes.supprimerCategorie(categories, c.id))}
                className="rounded px-1 text-slate-400 hover:bg-red-50 hover:text-red-600"
              >
                ×
              </button>
            )}
          </li>
        ))}
      </ul>
      <button
        type="button"
        onClick={() => void appliquer(quotes.ajouterCategorie(categories))}
        className="mt-2 rounded-md border border-slate-300 bg-white px-2 py-1 text-xs font-medium text-slate-700 hover:bg-slate-100"
      >
        + Catégorie
      </button>
    </details>
  );
});
