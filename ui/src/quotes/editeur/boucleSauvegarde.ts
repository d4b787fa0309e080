// The editor's save loop: one save at a time; a request made meanwhile becomes a rerun, and an edit
// made while storing is caught by comparing serialisations, so the last state is always stored.
import { ErreurHote } from "../../bridge";
import type { Devis, Parametres } from "../../core/records";

export type ModeSauvegarde = "manual" | "auto";

export const TEXTE_LECTURE_SEULE = "Lecture seule : devis ouvert dans un autre onglet.";
export const TEXTE_ECHEC = "Échec de l’enregistrement.";
export const PROJET_SUPPRIME = "PROJET_SUPPRIME";

const STATUTS_CONTRIBUTION = new Set(["envoye", "accepte", "facture"]);

export interface DependancesSauvegarde {
  /** The latest working copy, settings and ownership, read at each turn. */
  lire(): { projet: Devis | null; parametres: Parametres | undefined; proprietaire: boolean };
  estSupprime(id: string): boolean;
  serialiser(projet: Devis): string;
  /** Re-prices the lines and sets the follow-up figures and the season. */
  preparer(projet: Devis, parametres: Parametres): Promise<Devis>;
  stocker(projet: Devis): Promise<Devis>;
  /** `copieModifiee`: the working copy changed while storing and stays dirty. */
  surStocke(stocke: Devis, copieModifiee: boolean): void;
  abandonner(): void;
  statut(texte: string, dureeMs: number): void;
  contribuer(stocke: Devis): void;
  /** The host's message for a value it refused and the page still shows (not stored), else null. */
  refus(): string | null;
}

export const texteRefus = (message: string) => `Non enregistré : ${message}`;

export class BoucleSauvegarde {
  private enCours = false;
  private relance = false;
  private dernierMode: ModeSauvegarde = "manual";

  constructor(private readonly d: DependancesSauvegarde) {}

  get occupee(): boolean {
    return this.enCours;
  }

  async sauvegarder(mode: ModeSauvegarde = "manual"): Promise<void> {
    this.dernierMode = mode;
    if (!this.d.lire().proprietaire) {
      if (mode === "manual") this.d.statut(TEXTE_LECTURE_SEULE, 4000);
      return;
    }
    if (this.enCours) {
      this.relance = true;
      return;
    }
    this.enCours = true;
    try {
      await this.boucle();
    } catch (erreur) {
      if (erreur instanceof Error && erreur.message === PROJET_SUPPRIME) {
        this.d.abandonner();
      } else {
        console.error("[merovak] Échec sauvegarde devis", erreur);
        // The host's refusal says what to do (reload a quote a restore replaced, fix a field).
        this.d.statut(erreur instanceof ErreurHote ? erreur.message : TEXTE_ECHEC, 4000);
      }
    } finally {
      this.enCours = false;
    }
    if (this.relance) {
      this.relance = false;
      await this.sauvegarder(this.dernierMode);
    }
  }

  private async boucle(): Promise<void> {
    let encore = true;
    while (encore) {
      this.relance = false;
      const { projet, parametres, proprietaire } = this.d.lire();
      if (!projet || !parametres || !proprietaire) return;
      if (this.d.estSupprime(projet.id)) {
        this.d.abandonner();
        return;
      }
      const avant = this.d.serialiser(projet);
      const stocke = await this.d.stocker(await this.d.preparer(projet, parametres));
      if (this.d.estSupprime(projet.id)) {
        this.d.abandonner();
        return;
      }
      const courant = this.d.lire().projet;
      if (!courant) return;
      const modifiee = this.d.serialiser(courant) !== avant;
      this.d.surStocke(stocke, modifiee);
      if (modifiee) continue;
      // A refused value is still on screen: what was stored is not what the page shows.
      const refus = this.d.refus();
      if (refus !== null) this.d.statut(texteRefus(refus), 6000);
      else if (this.dernierMode === "auto") this.d.statut("Sauvegarde auto.", 1500);
      else this.d.statut("Enregistré.", 2000);
      if (STATUTS_CONTRIBUTION.has(stocke.statut)) this.d.contribuer(stocke);
      encore = this.relance;
    }
  }
}
