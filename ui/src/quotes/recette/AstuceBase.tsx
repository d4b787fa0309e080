// The "Enregistrer dans ma base" tip under a hand-priced line: saves the line as a catalogue work
// package; "×" hides it on every line for good (a key-value setting).
import { X } from "lucide-react";
import { memo, useEffect, useSyncExternalStore } from "react";
import { chargerPrefs, ecrirePref, lirePref } from "../../bridge";
import { journaliserErreur } from "../../core/erreurs";
import { useActionsRecette } from "./useActionsCatalogue";

export const CLE_ASTUCE_BASE = "merovak-tip-save-base-dismissed";

const ecouteurs = new Set<() => void>();
const ecouter = (f: () => void) => {
  ecouteurs.add(f);
  return () => void ecouteurs.delete(f);
};
const masquee = () => lirePref(CLE_ASTUCE_BASE) === "1";

// The settings may still be loading when the first rows draw: one wait for all of them.
let attente: Promise<void> | null = null;
function attendrePrefs(): void {
  attente ??= chargerPrefs().then(() => ecouteurs.forEach((f) => f()));
}

function masquer(): void {
  ecrirePref(CLE_ASTUCE_BASE, "1").catch((e: unknown) => journaliserErreur(e));
  for (const f of [...ecouteurs]) f();
}

export const AstuceBase = memo(function AstuceBase({ ligneId }: { ligneId: string }) {
  const actions = useActionsRecette();
  const cachee = useSyncExternalStore(ecouter, masquee);
  useEffect(attendrePrefs, []);
  if (cachee || !actions) return null;
  return (
    <span className="inline-flex items-center gap-0.5 rounded bg-amber-50 px-1 text-amber-800">
      <button type="button" className="underline hover:text-amber-950" onClick={() => actions.creerOuvrageDepuisLigneManuelle(ligneId)}>
        Enregistrer dans ma base
      </button>
      <button type="button" title="Ne plus proposer" aria-label="Ne plus proposer" className="rounded p-0.5 hover:bg-amber-100" onClick={masquer}>
        <X size={12} aria-hidden="true" />
      </button>
    </span>
  );
});
