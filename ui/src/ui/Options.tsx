// The options of a choice list: an optional blank first choice, then the values with their labels.
export interface Option<T extends string = string> {
  valeur: T;
  libelle: string;
}

export function Options<T extends string>({ options, vide }: { options: readonly Option<T>[]; vide?: string }) {
  return (
    <>
      {vide !== undefined && <option value="">{vide}</option>}
      {options.map((o) => (
        <option key={o.valeur} value={o.valeur}>
          {o.libelle}
        </option>
      ))}
    </>
  );
}

/** Values shown as they are. */
export const optionsTelles = <T extends string>(valeurs: readonly T[]): Option<T>[] => valeurs.map((v) => ({ valeur: v, libelle: v }));
