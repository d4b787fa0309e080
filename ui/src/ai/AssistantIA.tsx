// The quote assistant panel: describe the site, let the host analyse it into priced proposals, review
// them, add the selected ones to the quote.
import { BrainCircuit, LoaderCircle } from "lucide-react";
import { useCallback, useEffect, useRef, useState } from "react";
import { estHote, invoke } from "../bridge";
import { journaliserErreur } from "../core/erreurs";
import type { Ouvrage } from "../core/records";
import { assistant, type PropositionIa } from "./assistant";
import { CarteProposition, type ActionsCarte } from "./CarteProposition";
import { ChoixModeleLocal } from "./ChoixModeleLocal";
import { enregistrerReglagesIa, type ReglagesIa } from "./ia";

export interface AssistantIAProps {
  description: string;
  onDescription: (texte: string) => void;
  ouvrages: Ouvrage[];
  tauxHoraire: number;
  /** Has the host add the selected proposals to the quote; rejects with the host's refusal. */
  onAjouter: (propositions: PropositionIa[]) => Promise<void>;
}

const messageDe = (e: unknown) => (e instanceof Error ? e.message : String(e));

/**
 * The proposals under review. Corrections go to the host one at a time, each sent on the proposal the
 * one before it left, so that two quick changes both count.
 */
function usePropositions(setErreur: (m: string) => void) {
  const [propositions, setEtatPropositions] = useState<PropositionIa[]>([]);
  // The proposals as they are now, for the corrections queued behind one under way.
  const courantes = useRef<PropositionIa[]>([]);
  const setPropositions = useCallback((f: PropositionIa[] | ((l: PropositionIa[]) => PropositionIa[])) => {
    courantes.current = typeof f === "function" ? f(courantes.current) : f;
    setEtatPropositions(courantes.current);
  }, []);
  const file = useRef<Promise<void>>(Promise.resolve());

  const corriger = useCallback(
    (id: string, demande: (p: PropositionIa) => Promise<PropositionIa>) => {
      file.current = file.current.then(async () => {
        const p = courantes.current.find((x) => x.id === id);
        if (!p) return;
        try {
          const suivante = await demande(p);
          setPropositions((liste) => liste.map((x) => (x.id === suivante.id ? suivante : x)));
        } catch (e) {
          setErreur(messageDe(e));
        }
      });
    },
    [setPropositions, setErreur],
  );

  const actions: ActionsCarte = {
    modifier: (id, champs) => setPropositions((liste) => liste.map((p) => (p.id === id ? { ...p, ...champs } : p))),
    unite: (id, unite) => corriger(id, (p) => assistant.modifierUnite(p, unite)),
    quantite: (id, q) => corriger(id, (p) => assistant.modifierQuantite(p, q)),
    article: (id, rang, article) => corriger(id, (p) => assistant.choisirArticle(p, rang, article)),
    composant: (id, rang, champs) => corriger(id, (p) => assistant.modifierComposant(p, rang, champs)),
    ouvrage: (id, ouvrage) => corriger(id, (p) => assistant.choisirOuvrage(p, ouvrage)),
  };
  /** The proposals once every queued correction has landed. */
  const finales = useCallback(async () => {
    await file.current;
    return courantes.current;
  }, []);
  return { propositions, setPropositions, actions, finales };
}

/** The chosen AI backend and its label, as the host reports them. */
function useReglagesIa() {
  const [reglages, setReglages] = useState<ReglagesIa | null>(null);
  const [libelle, setLibelle] = useState("");
  useEffect(() => {
    invoke<ReglagesIa>("ai/reglagesIaEffectifs").then(setReglages, journaliserErreur);
  }, []);
  useEffect(() => {
    if (!reglages) return;
    invoke<string>("ai/libelleBackendIa", { kind: reglages.kind }).then(setLibelle, journaliserErreur);
  }, [reglages]);
  return { reglages, setReglages, libelle };
}

export default function AssistantIA(props: AssistantIAProps) {
  const { description } = props;
  const [enCours, setEnCours] = useState(false);
  const [erreur, setErreur] = useState("");
  const [resume, setResume] = useState("");
  const { propositions, setPropositions, actions, finales } = usePropositions(setErreur);
  const { reglages, setReglages, libelle } = useReglagesIa();
  const [telechargement, setTelechargement] = useState<string | null>(null);

  const analyser = useCallback(async () => {
    if (!description.trim()) return;
    setErreur("");
    setResume("");
    setPropositions([]);
    setEnCours(true);
    try {
      const r = await assistant.analyser(description, reglages ?? undefined);
      setResume(r.resume);
      setPropositions(r.propositions);
    } catch (e) {
      setErreur(messageDe(e));
    } finally {
      setEnCours(false);
    }
  }, [description, reglages, setPropositions]);

  // Nothing reached the quote when the host refuses: the proposals stay, with its message.
  const ajouter = useCallback(async () => {
    setErreur("");
    try {
      await props.onAjouter(await finales());
    } catch (e) {
      setErreur(messageDe(e));
      return;
    }
    props.onDescription("");
    setPropositions([]);
    setResume("");
  }, [props, setPropositions, finales]);

  const choisirBackend = (kind: ReglagesIa["kind"]) =>
    enregistrerReglagesIa({ kind }).then(setReglages, (e: unknown) => setErreur(messageDe(e)));

  const bouton = telechargement ? "Téléchargement…" : enCours ? "Analyse…" : "Analyser avec l'IA";
  const aucunSelectionne = !propositions.some((p) => p.selectionne);
  return (
    <section className="space-y-3" data-guide="guide-devis-assistant">
      <header>
        <h3 className="flex items-center gap-2 font-medium text-slate-900">
          <BrainCircuit size={18} className="text-blue-600" aria-hidden="true" />
          Assistant IA · Décrivez le chantier en langage naturel
        </h3>
        <p className="text-xs text-slate-500">
          Sert aussi à la conformité accessibilité. Ex : « Rénovation SDB ERP 8 m², pose porte PMR, cheminement… »
        </p>
      </header>
      <textarea
        aria-label="Description du chantier"
        className="h-24 w-full rounded-lg border border-slate-300 p-2 text-sm"
        placeholder="Décrivez le chantier, les pièces, dimensions et prestations…"
        value={description}
        onChange={(e) => props.onDescription(e.target.value)}
      />
      <div className="flex flex-wrap items-center gap-3 text-sm">
        <label className="flex items-center gap-2">
          Backend IA
          <select
            className="rounded border border-slate-300 px-2 py-1"
            value={reglages?.kind ?? "cloud"}
            onChange={(e) => void choisirBackend(e.target.value as ReglagesIa["kind"])}
          >
            {!estHote() && <option value="cloud">Cloud (Mistral)</option>}
            <option value="ollama">Ollama (local)</option>
          </select>
        </label>
        {reglages?.kind === "ollama" && (
          <ChoixModeleLocal
            reglages={reglages}
            telechargement={telechargement}
            onTelechargement={setTelechargement}
            onReglages={setReglages}
            onErreur={setErreur}
          />
        )}
        <span className="text-xs text-slate-500">
          {telechargement
            ? `Téléchargement ${telechargement}…`
            : `${libelle}${reglages?.kind === "ollama" ? " · aucune donnée hors machine" : " · via proxy plateforme"}`}
        </span>
        <button
          type="button"
          disabled={enCours || !!telechargement || !description.trim()}
          onClick={() => void analyser()}
          className="ml-auto inline-flex items-center gap-2 rounded-lg bg-blue-600 px-3 py-1.5 font-medium text-white hover:bg-blue-700 disabled:opacity-50"
        >
          {(enCours || telechargement) && <LoaderCircle size={14} className="animate-spin" aria-hidden="true" />}
          {bouton}
        </button>
      </div>
      {erreur && <p role="alert" className="rounded border border-red-200 bg-red-50 px-3 py-2 text-sm text-red-700">{erreur}</p>}
      {resume && (
        <p className="rounded border border-emerald-200 bg-emerald-50 px-3 py-2 text-sm text-emerald-800">
          <strong>Résumé IA :</strong> {resume}
        </p>
      )}
      {propositions.length > 0 && (
        <div className="space-y-3">
          <p className="text-sm font-medium text-slate-700">{propositions.length} proposition(s) à valider</p>
          {propositions.map((p, k) => (
            <CarteProposition key={p.id} numero={k + 1} proposition={p} ouvrages={props.ouvrages} tauxHoraire={props.tauxHoraire} actions={actions} />
          ))}
          <p className="text-xs text-slate-500">Les ouvrages créés à la volée s'ajoutent à votre catalogue local pour les prochains devis.</p>
          <button
            type="button"
            disabled={aucunSelectionne}
            onClick={() => void ajouter()}
            className="rounded-lg bg-emerald-600 px-4 py-2 text-sm font-medium text-white hover:bg-emerald-700 disabled:opacity-50"
          >
            Ajouter au devis
          </button>
        </div>
      )}
    </section>
  );
}
