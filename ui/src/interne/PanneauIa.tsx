// "IA plateforme": the server's remote AI key and model, a test call and the usage counters.
import { AlertTriangle, KeyRound, RefreshCw, Trash2 } from "lucide-react";
import { useCallback, useEffect, useState } from "react";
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

export function PanneauIa() {
  const [statut, setStatut] = useState<StatutMistral | null>(null);
  const [modele, setModele] = useState<string>(MODELE_PAR_DEFAUT);
  const [cle, setCle] = useState("");
  const [description, setDescription] = useState("");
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

  const enregistrer = async () => {
    setErreur("");
    setSucces("");
    if (!cle.trim() && !configure) {
      setErreur("Colle ta clé API Mistral avant d'enregistrer.");
      return;
    }
    setOccupe(true);
    try {
      recevoir(await appelMistral<StatutMistral>("set_key", { mistral_api_key: cle.trim(), mistral_model: modele }));
      setCle("");
      setSucces("Configuration enregistrée sur le serveur.");
    } catch (e) {
      setErreur(messageDe(e));
    } finally {
      setOccupe(false);
    }
  };

  const supprimer = async () => {
    if (!window.confirm("Supprimer la clé Mistral du serveur ? L'IA sera désactivée pour tous.")) return;
    setErreur("");
    setSucces("");
    setOccupe(true);
    try {
      recevoir(await appelMistral<StatutMistral>("clear_key"));
      setSucces("Clé supprimée.");
    } catch (e) {
      setErreur(messageDe(e));
    } finally {
      setOccupe(false);
    }
  };

  const tester = async () => {
    setErreur("");
    setSucces("");
    setResultat("");
    setOccupe(true);
    try {
      const r = await appelMistral<ReponseTest>("test", { description: description.trim() });
      const n = Array.isArray(r.result?.intentions) ? r.result.intentions.length : 0;
      setResultat(`${r.result?.resume ?? ""} (${n} intention(s))`);
      setSucces("Test réussi : la clé fonctionne.");
      await rafraichir();
    } catch (e) {
      setErreur(messageDe(e));
    } finally {
      setOccupe(false);
    }
  };

  const autorises = statut?.allowed_models ?? [];
  const modeles = autorises.length > 0 ? MODELES_DISTANTS.filter((m) => autorises.includes(m.id)) : MODELES_DISTANTS;
  const maintenant = new Date().toISOString();
  const stats = statut?.stats;
  const derniere = stats?.last_error;

  return (
    <div className="space-y-4" data-testid="panneau-ia">
      <BoiteErreur texte={erreur} />
      <BoiteSucces texte={succes} />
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
          <button type="button" className={BOUTON} onClick={() => void rafraichir()}>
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
              configure
                ? "Recolle la clé complète pour la remplacer (les •••• affichés ne suffisent pas)"
                : "Colle ici la clé créée sur console.mistral.ai (API Keys)"
            }
          />
        </label>
        <label className="block space-y-1 text-sm text-slate-300">
          <span>Modèle par défaut</span>
          <select className={CHAMP} value={modele} onChange={(e) => setModele(e.target.value)}>
            {modeles.map((m) => (
              <option key={m.id} value={m.id}>
                {m.libelle}
              </option>
            ))}
          </select>
        </label>
        <div className="flex flex-wrap gap-2">
          <button type="button" className={BOUTON_PRINCIPAL} disabled={occupe} onClick={() => void enregistrer()}>
            Enregistrer sur le serveur
          </button>
          {configure && (
            <button type="button" className={BOUTON} disabled={occupe} onClick={() => void supprimer()}>
              <Trash2 size={14} aria-hidden="true" /> Supprimer la clé
            </button>
          )}
        </div>
      </Section>

      <Section titre="Tester la connexion">
        <textarea
          className={`${CHAMP} min-h-20`}
          placeholder="Description test (vide = exemple par défaut)"
          value={description}
          onChange={(e) => setDescription(e.target.value)}
        />
        <button type="button" className={BOUTON} disabled={occupe || !configure} onClick={() => void tester()}>
          Lancer un test
        </button>
        {resultat && (
          <div className="rounded-lg border border-slate-700 bg-slate-950 px-3 py-2 text-sm text-slate-200" data-testid="resultat-test">
            {resultat}
          </div>
        )}
      </Section>

      <Section titre="Usage">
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
      </Section>
    </div>
  );
}
