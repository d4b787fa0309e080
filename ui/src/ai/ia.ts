// The AI assistant's side of the host: runtime commands (host only), settings, model check and pull.
import { estHote, invoke, subscribe } from "../bridge";

export const URL_OLLAMA_DEFAUT = "http://127.0.0.1:11434";
export const MODELE_DEFAUT = "qwen2.5:7b";

export interface OllamaRuntimeStatus {
  ready: boolean;
  source: string;
  version: string | null;
  modelsDir: string;
  host: string;
  message: string;
}

export interface ReglagesIa {
  kind: "ollama" | "cloud";
  ollamaBaseUrl: string;
  ollamaModel: string;
  /** The user went on without the local AI: the start-up preparation is not offered again. */
  sansIaLocale: boolean;
}

export interface ModeleLocal {
  id: string;
  label: string;
  tailleApprox: string;
  detail: string;
}

export interface ProgressionModele {
  status: string;
  completed: number;
  total: number;
  percent: number;
}

/** Makes sure the local runtime answers (host only; outside it nothing is called). */
export function assurerRuntimeLance(): Promise<OllamaRuntimeStatus> {
  if (!estHote()) {
    return Promise.resolve({
      ready: false,
      source: "web",
      version: null,
      modelsDir: "",
      host: URL_OLLAMA_DEFAUT,
      message: "La page ne tourne pas dans l’application de bureau : le moteur IA local n’y est pas géré.",
    });
  }
  return invoke<OllamaRuntimeStatus>("native/ensure_ollama_running");
}

export function installerRuntime(): Promise<OllamaRuntimeStatus> {
  if (!estHote()) return Promise.reject(new Error("Installation Ollama réservée au desktop."));
  return invoke<OllamaRuntimeStatus>("native/install_ollama_runtime");
}

export const lireReglagesIa = (): Promise<ReglagesIa> => invoke<ReglagesIa>("ai/lireReglagesIa");

export const enregistrerReglagesIa = (partiel: Partial<ReglagesIa>): Promise<ReglagesIa> =>
  invoke<ReglagesIa>("ai/enregistrerReglagesIa", { partiel });

export const modelesLocaux = (): Promise<ModeleLocal[]> => invoke<ModeleLocal[]>("ai/modelesLocaux");

/** True when the host's runtime lists the model (case ignored); false when it does not answer. */
export const modeleInstalle = (modele: string = MODELE_DEFAUT): Promise<boolean> =>
  invoke<boolean>("ai/modeleInstalle", { modele });

/**
 * Pulls a model into the host's runtime. The host streams the runtime's
 * progress lines as `progress` events; the promise settles when the pull ends.
 */
export async function telechargerModele(
  modele: string,
  surProgression?: (p: ProgressionModele) => void,
): Promise<void> {
  const desabonner = subscribe("progress", (donnees) => {
    const p = donnees as Partial<ProgressionModele> & { tache?: unknown; modele?: unknown };
    if (p.tache !== "modele" || p.modele !== modele) return;
    surProgression?.({
      status: typeof p.status === "string" ? p.status : "téléchargement…",
      completed: typeof p.completed === "number" ? p.completed : 0,
      total: typeof p.total === "number" ? p.total : 0,
      percent: typeof p.percent === "number" ? p.percent : 0,
    });
  });
  try {
    await invoke("ai/telechargerModele", { modele });
  } finally {
    desabonner();
  }
}
