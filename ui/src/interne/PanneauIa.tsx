// "IA plateforme": the server's remote AI key and model, a test call and the usage counters.
import { AlertTriangle, KeyRound, RefreshCw, Trash2 } from "lucide-react";
import { useCallback, useEffect, useState } from "react";
import { Options } from "../ui/Options";
import { appelMistral } from "./admin";
import { BOUTON, BOUTON_PRINCIPAL, BoiteErreur, BoiteSucces, CHAMP, Section, TuileChiffre, messageDe } from "./ui";

export const MODELES_DISTANTS = [
  { id: "mistral-large-latest", libelle: "Mistral Large (recommandé)" },
  { id: "mistral-medium-latest", libelle: "Mistral Medium" },
  { id: "mistral-small-latest", libelle: "Mistral Small (économique)" },
  { id: "open-mixtral-8x22b", libelle: "Open Mixtral 8x22B" },
] as const;
const MODELE_PAR_DEFAUT = "mistral-large-latest";

interface StatutMistral {
  configured?: boolean;
  key_masked?: string;
  model?: string;
  allowed_models?: string[];
  admin_uses_plaintext_fallback?: boolean;
  stats?: {
    by_day?: Record<string, number>;
    by_month?: Record<string, number>;
    total?: number;
    errors?: number;
    last_error?: { at?: string; message?: string };
  };
}

interface ReponseTest {
  result?: { resume?: string; intentions?: unknown[] };
}

/** The server's key state and the calls that change or try it, with their messages. */
function useCleMistral() {
  const [statut, setStatut] = useState<StatutMistral | null>(null);
  const [modele, setModele] = useState<string>(MODELE_PAR_DEFAUT);
  const [occupe, setOccupe] = useState(false);
  const [erreur, setErreur] = useState("");
  const [succes, setSucces] = useState("");
  const [resultat, setResultat] = useState("");

  const recevoir = (s: StatutMistral) => {
    setStatut(s);
    setModele(s.model || MODELE_PAR_DEFAUT);
  };

  const rafraichir = useCallback(async () => {
    setErreur("");
    try {
      recevoir(await appelMistral<StatutMistral>("status"));
    } catch (e) {
      setErreur(messageDe(e));
    }
  }, []);

  useEffect(() => {
    void rafraichir();
  }, [rafraichir]);

  const configure = statut?.configured === true;

  // One call at a time; its failure is the message shown, its success `reussite`.
  const appeler = async (appel: () => Promise<void>, reussite: string) => {
    setErreur("");
    setSucces("");
    setOccupe(true);
    try {
      await appel();
      setSucces(reussite);
    } catch (e) {
      setErreur(messageDe(e));
    } finally {
      setOccupe(false);
    }
  };

  const enregistrer = async (cle: string): Promise<boolean> => {
    if (!cle.trim() && !configure) {
      setSucces("");
      setErreur("Colle ta clé API Mistral avant d'enregistrer.");
      return false;
    }
    let fait = false;
    await appeler(async () => {
      recevoir(await appelMistral<StatutMistral>("set_key", { mistral_api_key: cle.trim(), mistral_model: modele }));
      fait = true;
    }, "Configuration enregistrée sur le serveur.");
    return fait;
  };

  const supprimer = async () => {
    if (!window.confirm("Supprimer la clé Mistral du serveur ? L'IA sera désactivée pour tous.")) return;
    await appeler(async () => recevoir(await appelMistral<StatutMistral>("clear_key")), "Clé supprimée.");
  };

  const tester = async (description: string) => {
    setResultat("");
    await appeler(async () => {
      const r = await appelMistral<ReponseTest>("test", { description: description.trim() });
      const n = Array.isArray(r.result?.intentions) ? r.result.intentions.length : 0;
      setResultat(`${r.result?.resume ?? ""} (${n} intention(s))`);
      setSucces("Test réussi : la clé fonctionne.");
      await rafraichir();
    }, "Test réussi : la clé fonctionne.");
  };

  return { statut, configure, modele, setModele, occupe, erreur, succes, resultat, rafraichir, enregistrer, supprimer, tester };
}

export function PanneauIa() {
  const ia = useCleMistral();
  const { statut, configure } = ia;
  const stats = statut?.stats;
  return (
    <div className="space-y-4" data-testid="panneau-ia">
      <BoiteErreur texte={ia.erreur} />
      <BoiteSucces texte={ia.succes} />
      {statut?.admin_uses_plaintext_fallback === true && (
        <div role="alert" className="flex gap-2 rounded-lg border border-amber-700 bg-amber-950/60 px-3 py-2 text-sm text-amber-200">
          <AlertTriangle size={16} className="mt-0.5 shrink-0" aria-hidden="true" />
          <span>
            Le mot de passe administrateur est encore stocké en clair dans la configuration du serveur : remplace-le par une
            empreinte (membre <code>admin_password_hash</code>, bcrypt).
          </span>
        </div>
      )}

      <Section
        titre="État de la clé"
        actions={
          <button type="button" className={BOUTON} onClick={() => void ia.rafraichir()}>
            <RefreshCw size={14} aria-hidden="true" /> Rafraîchir
          </button>
        }
      >
        <div className="flex flex-wrap items-center gap-3 text-sm">
          {configure ? (
            <span className="inline-flex items-center gap-1 rounded-full bg-emerald-900/60 px-3 py-1 text-emerald-200">
              <KeyRound size={14} aria-hidden="true" /> Clé active · {statut?.key_masked ?? ""}
            </span>
          ) : (
            <span className="rounded-full bg-amber-900/60 px-3 py-1 text-amber-200">Aucune clé configurée</span>
          )}
          <span className="text-slate-300">Modèle : {statut?.model ?? MODELE_PAR_DEFAUT}</span>
        </div>
      </Section>

      <SectionConfigurer ia={ia} />
      <SectionTester ia={ia} />

      <Section titre="Usage">
        <Usage stats={stats} />
      </Section>
    </div>
  );
}

type CleMistral = ReturnType<typeof useCleMistral>;

function SectionConfigurer({ ia }: { ia: CleMistral }) {
  const [cle, setCle] = useState("");
  const autorises = ia.statut?.allowed_models ?? [];
  const modeles = autorises.length > 0 ? MODELES_DISTANTS.filter((m) => autorises.includes(m.id)) : MODELES_DISTANTS;
  return (
    <Section titre="Configurer la clé">
      <label className="block space-y-1 text-sm text-slate-300">
        <span>Clé API Mistral</span>
        <input
          type="password"
          className={CHAMP}
          autoComplete="off"
          value={cle}
          onChange={(e) => setCle(e.target.value)}
          placeholder={
            ia.configure
              ? "Recolle la clé complète pour la remplacer (les •••• affichés ne suffisent pas)"
              : "Colle ici la clé créée sur console.mistral.ai (API Keys)"
          }
        />
      </label>
      <label className="block space-y-1 text-sm text-slate-300">
        <span>Modèle par défaut</span>
        <select className={CHAMP} value={ia.modele} onChange={(e) => ia.setModele(e.target.value)}>
          <Options options={modeles.map((m) => ({ valeur: m.id, libelle: m.libelle }))} />
        </select>
      </label>
      <div className="flex flex-wrap gap-2">
        <button type="button" className={BOUTON_PRINCIPAL} disabled={ia.occupe} onClick={() => void ia.enregistrer(cle).then((fait) => fait && setCle(""))}>
          Enregistrer sur le serveur
        </button>
        {ia.configure && (
          <button type="button" className={BOUTON} disabled={ia.occupe} onClick={() => void ia.supprimer()}>
            <Trash2 size={14} aria-hidden="true" /> Supprimer la clé
          </button>
        )}
      </div>
    </Section>
  );
}

function SectionTester({ ia }: { ia: CleMistral }) {
  const [description, setDescription] = useState("");
  return (
    <Section titre="Tester la connexion">
      <textarea
        className={`${CHAMP} min-h-20`}
        placeholder="Description test (vide = exemple par défaut)"
        value={description}
        onChange={(e) => setDescription(e.target.value)}
      />
      <button type="button" className={BOUTON} disabled={ia.occupe || !ia.configure} onClick={() => void ia.tester(description)}>
        Lancer un test
      </button>
      {ia.resultat && (
        <div className="rounded-lg border border-slate-700 bg-slate-950 px-3 py-2 text-sm text-slate-200" data-testid="resultat-test">
          {ia.resultat}
        </div>
      )}
    </Section>
  );
}

function Usage({ stats }: { stats: StatutMistral["stats"] }) {
  const maintenant = new Date().toISOString();
  const derniere = stats?.last_error;
  return (
    <>
      <div className="grid grid-cols-2 gap-3 sm:grid-cols-4">
        <TuileChiffre libelle="Aujourd'hui">{stats?.by_day?.[maintenant.slice(0, 10)] ?? 0}</TuileChiffre>
        <TuileChiffre libelle="Ce mois">{stats?.by_month?.[maintenant.slice(0, 7)] ?? 0}</TuileChiffre>
        <TuileChiffre libelle="Total">{stats?.total ?? 0}</TuileChiffre>
        <TuileChiffre libelle="Erreurs">{stats?.errors ?? 0}</TuileChiffre>
      </div>
      {derniere && (
        <p className="text-sm text-red-300">
          Dernière erreur ({derniere.at ?? ""}) : {derniere.message ?? ""}
        </p>
      )}
    </>
  );
}
