// The synthetic corpus lab at /interne/corpus-synthetique: the host generates the fictitious corpus
// of a seed, reads it back through the graph and sends its figures; this page shows them in six tabs.
import { FlaskConical } from "lucide-react";
import { useEffect, useState } from "react";
import { Link } from "react-router";
import { journaliserErreur } from "../core/erreurs";
import { ecrirePrefsInsights, genererCorpus, lirePrefsInsights, type Laboratoire, type PrefsInsights } from "./corpus";
import { OngletInsights, OngletMarcheGlobal, OngletMateriaux, OngletPrix, OngletSynthese, OngletTravaux } from "./OngletsCorpus";
import { Attente, BOUTON, BoiteErreur, CHAMP, classeOngletInterne, EnteteInterne, TuileChiffre, messageDe } from "./ui";

type Onglet = "synthese" | "marche" | "materiaux" | "travaux" | "prix" | "insights";
const ONGLETS: [Onglet, string][] = [
  ["synthese", "Synthèse"],
  ["marche", "Marché global"],
  ["materiaux", "Matériaux (catalogue)"],
  ["travaux", "Travaux (lignes)"],
  ["prix", "Prix & structure"],
  ["insights", "Insights clients (brouillon)"],
];
const GRAINE_PAR_DEFAUT = 42;
const AVERTISSEMENTS_MONTRES = 5;

function useLaboratoire(seed: number) {
  const [lab, setLab] = useState<Laboratoire | null>(null);
  const [erreur, setErreur] = useState("");
  useEffect(() => {
    let actif = true;
    setErreur("");
    genererCorpus(seed).then(
      (l) => actif && setLab(l),
      (e: unknown) => actif && setErreur(messageDe(e)),
    );
    return () => {
      actif = false;
    };
  }, [seed]);
  return { lab: lab?.seed === seed ? lab : null, erreur };
}

function usePrefsInsights(): [PrefsInsights, (p: PrefsInsights) => void] {
  const [prefs, setPrefs] = useState<PrefsInsights>({});
  useEffect(() => {
    let actif = true;
    void lirePrefsInsights().then((p) => actif && setPrefs(p));
    return () => {
      actif = false;
    };
  }, []);
  const changer = (p: PrefsInsights) => {
    setPrefs(p);
    ecrirePrefsInsights(p).catch((e: unknown) => journaliserErreur(e));
  };
  return [prefs, changer];
}

function Avertissements({ liste }: { liste: string[] }) {
  if (liste.length === 0) return null;
  const suite = liste.length > AVERTISSEMENTS_MONTRES ? " …" : "";
  return (
    <p className="text-xs text-amber-300">
      {liste.length} avertissement(s) projection : {liste.slice(0, AVERTISSEMENTS_MONTRES).join(" · ")}
      {suite}
    </p>
  );
}

export default function InterneCorpusPage() {
  const [seed, setSeed] = useState(GRAINE_PAR_DEFAUT);
  const [onglet, setOnglet] = useState<Onglet>("materiaux");
  const [instance, setInstance] = useState<number | null>(null);
  const { lab, erreur } = useLaboratoire(seed);
  const [prefs, setPrefs] = usePrefsInsights();

  const selection = lab ? (instance === null ? lab.global : lab.parInstance[instance]!) : null;
  const classeOnglet = (o: Onglet) => classeOngletInterne(onglet === o);

  return (
    <div className="min-h-screen bg-slate-950 text-slate-100">
      <EnteteInterne
        icone={FlaskConical}
        titre="Lab marché · corpus synthétique"
        explication="Catalogues, prix, candidats d’insights — données fictives en mémoire (rien n’est écrit dans la base locale)."
      >
        <Link to="/" className={BOUTON}>
          Retour à l’app
        </Link>
      </EnteteInterne>
      <div role="tablist" className="flex flex-wrap gap-1 border-b border-slate-800 px-6">
        {ONGLETS.map(([o, libelle]) => (
          <button key={o} type="button" role="tab" aria-selected={onglet === o} className={classeOnglet(o)} onClick={() => setOnglet(o)}>
            {libelle}
          </button>
        ))}
      </div>
      <main className="space-y-4 p-6">
        <p className="rounded-lg border border-indigo-900 bg-indigo-950/50 px-3 py-2 text-xs text-indigo-200">
          Outil interne : il sert à préparer le récit marché et à prioriser les indicateurs qui pourront plus tard alimenter
          l’interface client.
        </p>
        <div className="flex flex-wrap items-start gap-4">
          <label className="flex items-center gap-2 whitespace-nowrap text-sm text-slate-300">
            Filtrer par instance
            <select
              className={`${CHAMP} w-auto`}
              value={instance === null ? "" : String(instance)}
              onChange={(e) => setInstance(e.target.value === "" ? null : Number(e.target.value))}
            >
              <option value="">Toutes les instances</option>
              {Array.from({ length: 10 }, (_, n) => (
                <option key={n} value={n}>
                  Instance {n}
                </option>
              ))}
            </select>
          </label>
          <details className="rounded-lg border border-slate-800 bg-slate-900 px-3 py-2 text-sm">
            <summary className="cursor-pointer text-slate-300">Paramètres avancés (tests / reproductibilité)</summary>
            <div className="mt-2 flex flex-wrap items-center gap-2">
              <label className="flex items-center gap-2 text-slate-300">
                Graine RNG
                <input
                  type="number"
                  className={`${CHAMP} w-32`}
                  value={seed}
                  onChange={(e) => {
                    const n = Number(e.target.value);
                    setSeed(e.target.value.trim() === "" || !Number.isFinite(n) ? 0 : n);
                  }}
                />
              </label>
              <button type="button" className={BOUTON} onClick={() => setSeed((s) => s + 1)}>
                Autre tirage
              </button>
            </div>
            <p className="mt-2 text-xs text-slate-400">
              Réservé aux scénarios de test : même graine = même jeu fictif. Tu n’as pas besoin d’y toucher pour explorer le lab.
            </p>
          </details>
        </div>
        <BoiteErreur texte={erreur} />
        {!lab || !selection ? (
          !erreur && <Attente texte="Génération du corpus…" />
        ) : (
          <>
            <div className="grid grid-cols-2 gap-3 md:grid-cols-3 xl:grid-cols-6">
              <TuileChiffre libelle="Triplets RDF">{lab.statistiques.tripleCount}</TuileChiffre>
              <TuileChiffre libelle="Instances">{lab.statistiques.companySettingsSubjectCount}</TuileChiffre>
              <TuileChiffre libelle="Devis">{lab.totaux.devis}</TuileChiffre>
              <TuileChiffre libelle="Lignes">{lab.totaux.lignes}</TuileChiffre>
              <TuileChiffre libelle="Réf. matériaux">{lab.totaux.materiaux}</TuileChiffre>
              <TuileChiffre libelle="Libellés travaux uniques">{lab.totaux.libellesUniques}</TuileChiffre>
            </div>
            <Avertissements liste={lab.avertissements} />
            <div role="tabpanel">
              {onglet === "synthese" && <OngletSynthese lab={lab} />}
              {onglet === "marche" && <OngletMarcheGlobal lab={lab} />}
              {onglet === "materiaux" && <OngletMateriaux lab={lab} instance={instance} />}
              {onglet === "travaux" && <OngletTravaux selection={selection} />}
              {onglet === "prix" && <OngletPrix selection={selection} />}
              {onglet === "insights" && <OngletInsights prefs={prefs} onPrefs={setPrefs} />}
            </div>
          </>
        )}
      </main>
    </div>
  );
}
