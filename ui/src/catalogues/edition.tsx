// What the catalogue pages share: the draft a dialog edits, the dialog with its two buttons, the
// list's frame, the add button and the search bar with its count.
import { Plus } from "lucide-react";
import { useCallback, useMemo, useRef, useState, type ReactNode } from "react";
import { BoutonIcone } from "../ui/BoutonIcone";
import { journaliserErreur } from "../core/erreurs";
import { Dialogue } from "../ui/Dialogue";
import { PageHeader } from "../ui/PageHeader";
import { CLASSE_BOUTON_PRINCIPAL, CLASSE_BOUTON_SECONDAIRE, CLASSE_TABLEAU } from "../ui/styles";
import { useEnregistrement } from "../ui/useEnregistrement";
import { ChampRecherche } from "./ChampRecherche";
import { EnteteTableau, type Colonne } from "./EnteteTableau";
import { filtrerIndexe, indexerRecherche } from "./recherche";

/** A dialog's draft, and the latest one as a ref: a field committed by the save click's own blur is in it. */
export function useBrouillon<T>(initial: T) {
  const [valeur, setValeur] = useState(initial);
  const dernier = useRef(valeur);
  const changer = useCallback((suivant: T) => {
    dernier.current = suivant;
    setValeur(suivant);
  }, []);
  return { valeur, dernier, changer };
}

/**
 * A page's record under edition (none when the dialog is closed). The host checks what is saved and
 * the dialog shows its refusal; a save that succeeds closes the dialog.
 */
export function useEditionCatalogue<T>(sauver: (valeur: T) => Promise<unknown>) {
  const [edition, setEdition] = useState<{ valeur: T; nouveau: boolean } | null>(null);
  const dernier = useRef<T | null>(null);
  const { enregistrer, enCours, erreur, oublierErreur } = useEnregistrement(async () => {
    const valeur = dernier.current;
    if (!valeur) return;
    await sauver(valeur);
    setEdition(null);
  });
  const ouvrir = (valeur: T, nouveau: boolean) => {
    dernier.current = valeur;
    oublierErreur();
    setEdition({ valeur, nouveau });
  };
  const changer = (valeur: T) => {
    dernier.current = valeur;
    setEdition((ed) => ed && { ...ed, valeur });
  };
  const fermer = () => setEdition(null);
  return { edition, ouvrir, changer, fermer, enregistrer, enCours, erreur };
}

/** The catalogue form's dialog: "Annuler" closes, "Enregistrer" saves. */
export function DialogueEdition(props: {
  titre: string;
  onFermer: () => void;
  onEnregistrer: () => void;
  erreur: string | null;
  enCours: boolean;
  /** The save waits for what the form still lacks. */
  incomplet?: boolean;
  largeur?: string;
  children: ReactNode;
}) {
  return (
    <Dialogue
      titre={props.titre}
      onFermer={props.onFermer}
      erreur={props.erreur}
      largeur={props.largeur}
      pied={
        <>
          <button type="button" className={CLASSE_BOUTON_SECONDAIRE} onClick={props.onFermer}>
            Annuler
          </button>
          <button type="button" className={CLASSE_BOUTON_PRINCIPAL} disabled={props.incomplet || props.enCours} onClick={props.onEnregistrer}>
            Enregistrer
          </button>
        </>
      }
    >
      {props.children}
    </Dialogue>
  );
}

type EditionCatalogue<T> = ReturnType<typeof useEditionCatalogue<T>>;

/** The page's dialog while a record is under edition, titled for a new record or an existing one. */
export function DialogueFiche<T>(props: {
  edition: EditionCatalogue<T>;
  titres: readonly [nouveau: string, existant: string];
  children: (valeur: T, changer: (valeur: T) => void) => ReactNode;
}) {
  const { edition: e } = props;
  if (!e.edition) return null;
  return (
    <DialogueEdition titre={props.titres[e.edition.nouveau ? 0 : 1]} onFermer={e.fermer} onEnregistrer={e.enregistrer} erreur={e.erreur} enCours={e.enCours}>
      {props.children(e.edition.valeur, e.changer)}
    </DialogueEdition>
  );
}

/** A catalogue list: its columns, then one row per record. */
export function TableauCatalogue({ colonnes, children }: { colonnes: readonly (string | Colonne)[]; children: ReactNode }) {
  return (
    <div className="overflow-x-auto rounded-xl border border-slate-200 bg-white shadow-sm">
      <table className={CLASSE_TABLEAU}>
        <EnteteTableau colonnes={colonnes} />
        <tbody>{children}</tbody>
      </table>
    </div>
  );
}

export const CLASSE_RANGEE = "border-b border-slate-100 last:border-0 hover:bg-slate-50";

export function BoutonAjouter({ libelle, onClick, disabled }: { libelle: string; onClick: () => void; disabled?: boolean }) {
  return (
    <BoutonIcone icone={Plus} className={CLASSE_BOUTON_PRINCIPAL} disabled={disabled} onClick={onClick}>
      {libelle}
    </BoutonIcone>
  );
}

/** The records whose fields hold the searched text, with the text itself. */
export function useRecherche<T>(liste: readonly T[], champs: (e: T) => readonly (string | undefined)[]) {
  const [recherche, setRecherche] = useState("");
  // The index follows the list only: `champs` is the same reading of a record on every draw.
  const index = useMemo(() => indexerRecherche(liste, champs), [liste]);
  const affiches = useMemo(() => filtrerIndexe(liste, index, recherche), [liste, index, recherche]);
  return { recherche, setRecherche, affiches };
}

/** The search field, and how many records it shows out of all. */
export function BarreRecherche(props: {
  valeur: string;
  onChange: (t: string) => void;
  placeholder: string;
  compteur?: { id: string; affiches: number; total: number };
  etalee?: boolean;
}) {
  const { compteur } = props;
  return (
    <div className={`mb-3 flex items-center gap-3 ${props.etalee ? "justify-between" : ""}`}>
      <ChampRecherche valeur={props.valeur} onChange={props.onChange} placeholder={props.placeholder} />
      {compteur && (
        <span data-testid={compteur.id} className="text-sm text-slate-500 tabular-nums">
          {compteur.affiches} / {compteur.total}
        </span>
      )}
    </div>
  );
}

/**
 * A catalogue page of records edited in a dialog: its title and add button, the search, the list (or
 * what to do when it is empty), and the dialog of the record under edition.
 */
export function PageFiches<T>(props: {
  titre: string;
  sousTitre: string;
  donnees: readonly T[] | undefined;
  recherche: { placeholder: string; champs: (e: T) => readonly (string | undefined)[] };
  /** A blank record, as the host or the page makes it. */
  nouvelle: () => T | Promise<T>;
  sauver: (valeur: T) => Promise<unknown>;
  colonnes: readonly (string | Colonne)[];
  rangee: (valeur: T, modifier: () => void) => ReactNode;
  vide: (ajouter: () => void) => ReactNode;
  titres: readonly [nouveau: string, existant: string];
  formulaire: (valeur: T, changer: (valeur: T) => void) => ReactNode;
}) {
  const { recherche, setRecherche, affiches } = useRecherche(props.donnees ?? [], props.recherche.champs);
  const edition = useEditionCatalogue(props.sauver);
  const ajouter = () => {
    Promise.resolve()
      .then(() => props.nouvelle())
      .then(
        (valeur) => edition.ouvrir(valeur, true),
        (e: unknown) => journaliserErreur(e, "fiche-vide"),
      );
  };
  return (
    <div>
      <PageHeader title={props.titre} subtitle={props.sousTitre} actions={<BoutonAjouter libelle="Ajouter" onClick={ajouter} />} />
      <BarreRecherche valeur={recherche} onChange={setRecherche} placeholder={props.recherche.placeholder} />
      {props.donnees === undefined ? null : affiches.length === 0 ? (
        props.vide(ajouter)
      ) : (
        <TableauCatalogue colonnes={props.colonnes}>{affiches.map((v) => props.rangee(v, () => edition.ouvrir({ ...v }, false)))}</TableauCatalogue>
      )}
      <DialogueFiche edition={edition} titres={props.titres}>
        {props.formulaire}
      </DialogueFiche>
    </div>
  );
}
