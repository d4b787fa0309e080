import { Component, type ErrorInfo, type ReactNode } from "react";
import { AlertTriangle } from "lucide-react";
import { estEchecChargement } from "./chargerPage";
import { journaliserErreur } from "./erreurs";

const TEXTE_ERREUR =
  "L'interface a rencontré un problème. Vos données locales n'ont en principe pas été effacées. Vous pouvez réessayer ou recharger la page.";
const TEXTE_CHARGEMENT =
  "Une partie de l'interface n'a pas pu être chargée. Vos données ne sont pas touchées : rechargez la page pour la charger à nouveau.";

const PRINCIPAL = "rounded-lg bg-blue-600 px-4 py-2 text-sm font-medium text-white hover:bg-blue-700";
const SECONDAIRE = "rounded-lg border border-slate-300 px-4 py-2 text-sm font-medium text-slate-700 hover:bg-slate-50";

interface Proprietes {
  titre?: string;
  children?: ReactNode;
}

interface Etat {
  erreur: unknown;
}

/** Replaces a failed subtree with a card offering to retry or reload. */
export class ErrorBoundary extends Component<Proprietes, Etat> {
  override state: Etat = { erreur: null };

  static getDerivedStateFromError(erreur: unknown): Etat {
    // A thrown null/undefined must still count as a failure.
    return { erreur: erreur ?? new Error(String(erreur)) };
  }

  override componentDidCatch(erreur: unknown, info: ErrorInfo): void {
    journaliserErreur(erreur, "ErrorBoundary");
    if (info.componentStack) console.error(info.componentStack);
  }

  override render(): ReactNode {
    if (this.state.erreur == null) return this.props.children;
    // Retrying would render the same failed chunk: React keeps a lazy component's failure.
    const chargement = estEchecChargement(this.state.erreur);
    return (
      <div className="flex min-h-[50vh] items-center justify-center p-6">
        <div className="w-full max-w-md rounded-xl border border-slate-200 bg-white p-6 text-center shadow-sm">
          <AlertTriangle className="mx-auto mb-3 text-amber-500" size={32} aria-hidden="true" />
          <h2 className="mb-2 text-lg font-semibold text-slate-900">
            {this.props.titre ?? "Une erreur est survenue"}
          </h2>
          <p className="mb-5 text-sm text-slate-600">{chargement ? TEXTE_CHARGEMENT : TEXTE_ERREUR}</p>
          <div className="flex justify-center gap-3">
            {!chargement && (
              <button type="button" className={PRINCIPAL} onClick={() => this.setState({ erreur: null })}>
                Réessayer
              </button>
            )}
            <button type="button" className={chargement ? PRINCIPAL : SECONDAIRE} onClick={() => window.location.reload()}>
              Recharger la page
            </button>
          </div>
        </div>
      </div>
    );
  }
}
