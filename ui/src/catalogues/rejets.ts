// What the host's catalogue imports answer.

/** A refused row: its row number in the file and why. */
export interface RejetImport {
  ligne: number;
  raison: string;
}

export interface ResultatImport {
  importes: number;
  rejets: RejetImport[];
}

/** "Erreur : {message}" for a failed import. */
export function messageErreurImport(e: unknown): string {
  return `Erreur : ${e instanceof Error ? e.message : String(e)}`;
}
