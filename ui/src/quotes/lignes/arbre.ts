// Indexes of the line list, and the small slices of it that a row's host questions need.
import type { LigneDevis } from "../../core/records";

export interface Arbre {
  lignes: readonly LigneDevis[];
  parIds: ReadonlyMap<string, LigneDevis>;
  enfants: ReadonlyMap<string | null, LigneDevis[]>;
}

export function construireArbre(lignes: readonly LigneDevis[]): Arbre {
  const parIds = new Map(lignes.map((l) => [l.id, l]));
  const enfants = new Map<string | null, LigneDevis[]>();
  for (const l of lignes) {
    const parent = l.ligne_parent_id && parIds.has(l.ligne_parent_id) ? l.ligne_parent_id : null;
    const liste = enfants.get(parent);
    if (liste) liste.push(l);
    else enfants.set(parent, [l]);
  }
  return { lignes, parIds, enfants };
}

/** What changes the tree's shape or colours, not its texts or amounts. */
export function cleStructure(lignes: readonly LigneDevis[]): string {
  let cle = "";
  for (const l of lignes) {
    cle += `${l.id}|${l.ligne_parent_id ?? ""}|${l.ordre}|${l.type_ligne ?? ""}|${l.categorie_id ?? ""}|${l.est_ligne_regroupement ? 1 : 0};`;
  }
  return cle;
}

/** The line with its ancestors, up to the root. */
export function avecAncetres(arbre: Arbre, id: string): LigneDevis[] {
  const chaine: LigneDevis[] = [];
  const vus = new Set<string>();
  let courante = arbre.parIds.get(id);
  while (courante && !vus.has(courante.id)) {
    vus.add(courante.id);
    chaine.push(courante);
    courante = courante.ligne_parent_id ? arbre.parIds.get(courante.ligne_parent_id) : undefined;
  }
  return chaine;
}

/** The line and its descendants. */
export function branche(arbre: Arbre, id: string): LigneDevis[] {
  const racine = arbre.parIds.get(id);
  if (!racine) return [];
  const resultat: LigneDevis[] = [];
  const pile = [racine];
  const vus = new Set<string>();
  while (pile.length) {
    const l = pile.pop()!;
    if (vus.has(l.id)) continue;
    vus.add(l.id);
    resultat.push(l);
    pile.push(...(arbre.enfants.get(l.id) ?? []));
  }
  return resultat;
}

/** The lines sharing the line's parent (the root lines for a root line). */
export function freres(arbre: Arbre, id: string): LigneDevis[] {
  const l = arbre.parIds.get(id);
  if (!l) return [];
  const parent = l.ligne_parent_id && arbre.parIds.has(l.ligne_parent_id) ? l.ligne_parent_id : null;
  return arbre.enfants.get(parent) ?? [];
}

/** A line reduced to what structure operations read. */
export function squelette(l: LigneDevis): LigneDevis {
  const s: LigneDevis = { id: l.id, designation: "", unite: l.unite, quantite: 0, prix_unitaire_ht: 0, tva: 0, ordre: l.ordre };
  if (l.type_ligne !== undefined) s.type_ligne = l.type_ligne;
  if (l.ligne_parent_id !== undefined) s.ligne_parent_id = l.ligne_parent_id;
  if (l.categorie_id !== undefined) s.categorie_id = l.categorie_id;
  if (l.est_ligne_regroupement !== undefined) s.est_ligne_regroupement = l.est_ligne_regroupement;
  return s;
}

/** The category id that names the line's icon: its own, else its nearest ancestor's. */
export function categorieIcone(arbre: Arbre, id: string): string | undefined {
  for (const l of avecAncetres(arbre, id)) if (typeof l.categorie_id === "string" && l.categorie_id) return l.categorie_id;
  return undefined;
}
