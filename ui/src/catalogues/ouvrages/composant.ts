// Field writes on a recipe component: an undefined value removes the field, as the record keeps absent
// fields absent.
import type { Composant } from "../../core/records";

export function composantAvec(c: Composant, champs: Partial<Composant>): Composant {
  const suivant: Composant = { ...c };
  for (const [cle, valeur] of Object.entries(champs)) {
    if (valeur === undefined) delete suivant[cle];
    else suivant[cle] = valeur;
  }
  return suivant;
}

/** A machine row: type `engin`, or `materiel` carrying a machine. */
export function estLigneEngin(c: Composant): boolean {
  return c.type === "engin" || (c.type === "materiel" && typeof c.engin_id === "string");
}
