// Opening a quote's plan from the quote editor: its "Plan" button and the "Plan" link of a line whose
// quantity comes from the plan.
import { useNavigate, useParams } from "react-router";
import { journaliserErreur } from "../core/erreurs";
import { ouvrirPourDevis } from "./depot";

export const TEXTE_DEVIS_NON_ENREGISTRE = "Enregistrez le devis avant d’ouvrir le plan.";

/**
 * Saves a dirty quote first, refuses a quote that has no id, then goes to the quote's plan (created on
 * first use by the host).
 */
export async function ouvrirPlan(p: {
  projetId: string | null | undefined;
  dirty: boolean;
  sauvegarder: () => Promise<unknown>;
  naviguer: (chemin: string) => void;
}): Promise<void> {
  try {
    if (p.dirty) await p.sauvegarder();
    if (!p.projetId) {
      window.alert(TEXTE_DEVIS_NON_ENREGISTRE);
      return;
    }
    const plan = await ouvrirPourDevis(p.projetId);
    p.naviguer(`/plans/${plan.id}`);
  } catch (e) {
    journaliserErreur(e, "ouvrir-plan");
  }
}

/** The small "Plan" button under a plan-driven quantity; leaving the editor saves the quote. */
export function LienPlanLigne() {
  const { id } = useParams();
  const navigate = useNavigate();
  return (
    <button
      type="button"
      className="mt-1 inline-block rounded bg-sky-100 px-1.5 py-0.5 text-xs text-sky-800 hover:bg-sky-200"
      title="Quantité issue du métré du plan — cliquer pour ouvrir le plan"
      onClick={() => void ouvrirPlan({ projetId: id, dirty: false, sauvegarder: async () => {}, naviguer: navigate })}
    >
      Plan
    </button>
  );
}
