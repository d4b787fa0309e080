import { createContext, useContext, type ReactNode } from "react";
import { DialoguePreparationIa } from "./DialoguePreparationIa";
import { usePreparationIaLocale } from "./usePreparationIaLocale";

const ContexteRouvrir = createContext<(() => Promise<void>) | null>(null);

/** Offers the local AI preparation again (null outside the gate). */
export const useRouvrirPreparationIa = () => useContext(ContexteRouvrir);

/**
 * Local AI setup gate around the frame: it always renders the frame and, inside
 * the host until a model is ready, lays the preparation dialog over it.
 */
export function PreparationIaLocale({ children }: { children: ReactNode }) {
  const { etat, preparer, choisir, continuerSansIa, rouvrir } = usePreparationIaLocale();
  const ouvert = etat.phase !== "ready" && !etat.ignoree;
  return (
    <ContexteRouvrir.Provider value={rouvrir}>
      {children}
      {ouvert && (
        <DialoguePreparationIa
          etat={etat}
          onReessayer={() => void preparer()}
          onChoisir={(id) => void choisir(id)}
          onContinuerSansIa={continuerSansIa}
        />
      )}
    </ContexteRouvrir.Provider>
  );
}
