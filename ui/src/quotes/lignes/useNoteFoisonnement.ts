// The bulking hint of a unit, from the host, asked once per unit.
import { useEffect, useState } from "react";
import { invoke } from "../../bridge";

const notes = new Map<string, Promise<string | null>>();

export function useNoteFoisonnement(unite: string): string | null {
  const [note, setNote] = useState<string | null>(null);
  useEffect(() => {
    let demande = notes.get(unite);
    if (!demande) {
      demande = invoke<string | null>("pricing/noteFoisonnement", { unite });
      demande.catch(() => notes.delete(unite));
      notes.set(unite, demande);
    }
    let actif = true;
    demande.then((n) => actif && setNote(n), () => {});
    return () => {
      actif = false;
    };
  }, [unite]);
  return note;
}
