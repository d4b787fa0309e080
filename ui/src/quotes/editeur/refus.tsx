// Where the editor's fields hear that the host refused what they sent: the field keeps the refused
// value, marked, with the host's message under it (the quote keeps the value the host holds).
import { createContext, useCallback, useContext, useSyncExternalStore } from "react";
import type { ClientSession, Refus } from "./session";

export const ContexteRefus = createContext<ClientSession | null>(null);

const AUCUN = () => () => {};

/** The refusal of field `champ` of line `cle` ("" for the quote itself), or undefined. */
export function useRefus(cle: string, champ: string): Refus | undefined {
  const client = useContext(ContexteRefus);
  const lire = useCallback(() => client?.refusDe(cle, champ), [client, cle, champ]);
  return useSyncExternalStore(client?.ecouter ?? AUCUN, lire);
}

/** The host's message under a refused field. */
export function MessageRefus({ refus }: { refus: Refus | undefined }) {
  if (!refus) return null;
  return (
    <span role="alert" className="block text-xs font-normal text-red-600">
      {refus.message}
    </span>
  );
}
