// The catalogue picker: in the toolbar it inserts a work package as a new line ("Depuis le catalogue",
// or the starter loader while the catalogue is empty); beside a line's designation, in compact form, it
// applies one to that line. The host's search index finds and ranks the matches.
import { BookOpen, Loader2 } from "lucide-react";
import { memo, useEffect, useRef, useState, type RefObject } from "react";
import { Link } from "react-router";
import { chargerCatalogueDemarrage, ouvragesRecents, rechercherOuvrages, type OuvrageCatalogue } from "../../catalogues/ouvrages/depot";
import { useDevisCatalogue } from "../../core/catalogue/DevisCatalogueProvider";
import { journaliserErreur } from "../../core/erreurs";
import { useActionsRecette } from "./useActionsCatalogue";

const BOUTON = "inline-flex items-center gap-1 rounded-md border border-slate-300 bg-white px-2.5 py-1 text-sm font-medium text-slate-700 hover:bg-slate-50";
const DUREE_DEMARRAGE_MS = 5000;

/** Every work package for a blank search, else the host's matches for the text. */
function useRecherche(texte: string): OuvrageCatalogue[] {
  const { ouvrages } = useDevisCatalogue();
  const [trouves, setTrouves] = useState<OuvrageCatalogue[]>([]);
  const vide = !texte.trim();
  useEffect(() => {
    if (vide) return;
    let actif = true;
    rechercherOuvrages(texte).then((r) => actif && setTrouves(r), (e: unknown) => journaliserErreur(e));
    return () => {
      actif = false;
    };
  }, [texte, vide, ouvrages]);
  return vide ? (ouvrages as OuvrageCatalogue[]) : trouves;
}

/** `zone`: the picker with its button; a press outside it closes the list. */
function Liste(props: { compact: boolean; zone: RefObject<HTMLElement | null>; onChoisir: (id: string) => void; onFermer: () => void }) {
  const [texte, setTexte] = useState("");
  const [recents, setRecents] = useState<OuvrageCatalogue[]>([]);
  const trouves = useRecherche(texte);
  const champ = useRef<HTMLInputElement>(null);
  const fermer = useRef(props.onFermer);
  fermer.current = props.onFermer;

  useEffect(() => {
    const t = setTimeout(() => champ.current?.focus(), 20);
    if (!props.compact) ouvragesRecents().then(setRecents, (e: unknown) => journaliserErreur(e));
    const dehors = (e: MouseEvent) => {
      const zone = props.zone.current;
      if (zone && !zone.contains(e.target as Node)) fermer.current();
    };
    document.addEventListener("mousedown", dehors);
    return () => {
      clearTimeout(t);
      document.removeEventListener("mousedown", dehors);
    };
  }, [props.compact, props.zone]);

  const choisir = (id: string) => {
    props.onChoisir(id);
    props.onFermer();
  };
  const element = (o: OuvrageCatalogue, cle: string) => (
    <li key={cle}>
      <button type="button" role="option" aria-selected={false} className="flex w-full justify-between gap-3 px-3 py-1.5 text-left text-sm hover:bg-blue-50" onClick={() => choisir(o.id)}>
        <span>{o.nom}</span>
        <span className="text-xs text-slate-500">{o.unite}</span>
      </button>
    </li>
  );
  return (
    <div data-testid="liste-catalogue" className={`absolute z-30 mt-1 w-96 rounded-lg ${props.compact ? "left-0" : "right-0"} border border-slate-200 bg-white shadow-lg`}>
      <input
        ref={champ}
        type="search"
        value={texte}
        placeholder="Rechercher un ouvrage (nom, tag)…"
        aria-label="Rechercher un ouvrage (nom, tag)…"
        className="w-full rounded-t-lg border-b border-slate-200 px-3 py-2 text-sm focus:outline-none"
        onChange={(e) => setTexte(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === "Escape") props.onFermer();
          if (e.key === "Enter") {
            e.preventDefault();
            // The first match of what is typed now, asked afresh so that a list still on its way never chooses.
            if (!texte.trim()) {
              if (trouves[0]) choisir(trouves[0].id);
              return;
            }
            void rechercherOuvrages(texte, 1).then((r) => r[0] && choisir(r[0].id), (err: unknown) => journaliserErreur(err));
          }
        }}
      />
      <ul role="listbox" className="max-h-72 overflow-y-auto py-1">
        {!texte.trim() && recents.length > 0 && (
          <>
            <li className="px-3 py-1 text-xs font-semibold uppercase text-slate-500">Récents</li>
            {recents.map((o) => element(o, `recent:${o.id}`))}
            <li className="my-1 border-t border-slate-100" />
          </>
        )}
        {trouves.length === 0 ? <li className="px-3 py-2 text-sm text-slate-500">Aucun ouvrage trouvé.</li> : trouves.map((o) => element(o, o.id))}
      </ul>
    </div>
  );
}

/** The toolbar form: "Depuis le catalogue", or the starter loader when the catalogue is empty. */
export const SelecteurCatalogue = memo(function SelecteurCatalogue() {
  const actions = useActionsRecette();
  const { ouvrages } = useDevisCatalogue();
  const [ouvert, setOuvert] = useState(false);
  const [chargement, setChargement] = useState(false);
  const zone = useRef<HTMLSpanElement>(null);
  if (!actions) return null;
  if (ouvrages.length === 0) {
    const charger = () => {
      if (chargement) return;
      setChargement(true);
      chargerCatalogueDemarrage()
        .then(
          (r) => actions.afficherMessage(`${r.ouvrages} ouvrages ajoutés à votre base de prix. Cliquez « Depuis le catalogue » pour les insérer.`, DUREE_DEMARRAGE_MS),
          (e: unknown) => journaliserErreur(e),
        )
        .finally(() => setChargement(false));
    };
    return (
      <span className="inline-flex items-center gap-2">
        <button type="button" className={BOUTON} title="Ajouter ~20 ouvrages types pour démarrer" aria-busy={chargement} onClick={charger}>
          {chargement && <Loader2 size={14} className="animate-spin" aria-hidden="true" />}
          Charger le démarrage
        </button>
        <Link to="/ouvrages" className="text-sm text-blue-700 underline">Remplir le catalogue</Link>
      </span>
    );
  }
  return (
    <span ref={zone} className="relative inline-block">
      <button type="button" className={BOUTON} title="Ajouter une prestation depuis le catalogue ouvrages" aria-expanded={ouvert} onClick={() => setOuvert((o) => !o)}>
        <BookOpen size={14} aria-hidden="true" />
        Depuis le catalogue
      </button>
      {ouvert && <Liste compact={false} zone={zone} onChoisir={(id) => void actions.ajouterDepuisCatalogue(id)} onFermer={() => setOuvert(false)} />}
    </span>
  );
});

/** The compact form beside a price line's designation: applies a work package to that line. */
export const SelecteurCompact = memo(function SelecteurCompact({ ligneId }: { ligneId: string }) {
  const actions = useActionsRecette();
  const { ouvrages } = useDevisCatalogue();
  const [ouvert, setOuvert] = useState(false);
  const zone = useRef<HTMLSpanElement>(null);
  if (!actions) return null;
  if (ouvrages.length === 0) {
    return (
      <Link to="/ouvrages" title="Catalogue vide — créez des ouvrages depuis la page Ouvrages" aria-label="Catalogue vide — créez des ouvrages depuis la page Ouvrages" className="text-slate-400 hover:text-blue-700">
        <BookOpen size={16} aria-hidden="true" />
      </Link>
    );
  }
  return (
    <span ref={zone} className="relative inline-block">
      <button type="button" title="Appliquer un ouvrage du catalogue à cette ligne" aria-label="Appliquer un ouvrage du catalogue à cette ligne" aria-expanded={ouvert} className="rounded p-1 text-slate-500 hover:bg-slate-100 hover:text-blue-700" onClick={() => setOuvert((o) => !o)}>
        <BookOpen size={16} aria-hidden="true" />
      </button>
      {ouvert && <Liste compact zone={zone} onChoisir={(id) => void actions.rattacherOuvrageALigne(ligneId, id)} onFermer={() => setOuvert(false)} />}
    </span>
  );
});
