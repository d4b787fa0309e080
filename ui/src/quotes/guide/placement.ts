// Where the tour draws its ring and its card, from the target's box and the window's size.

export interface Boite {
  top: number;
  left: number;
  width: number;
  height: number;
}

export const LARGEUR_CARTE = 352;
const MARGE_CARTE = 16;
const ECART_SOUS_CIBLE = 12;
const HAUTEUR_RESERVEE = 240;
const DEBORD_ANNEAU = 4;
const MARGE_ANNEAU = 8;

/** The ring, 4 px outside the element, never closer than 8 px to the window's top or left edge. */
export function anneau(cible: Boite): Boite {
  const top = Math.max(MARGE_ANNEAU, cible.top - DEBORD_ANNEAU);
  const left = Math.max(MARGE_ANNEAU, cible.left - DEBORD_ANNEAU);
  return {
    top,
    left,
    width: Math.max(0, cible.left + cible.width + DEBORD_ANNEAU - left),
    height: Math.max(0, cible.top + cible.height + DEBORD_ANNEAU - top),
  };
}

export type PlacementCarte = { centre: true; width: number } | { centre: false; width: number; top: number; left: number };

/**
 * The card: as wide as 352 px allows, aligned on the element's left edge but kept 16 px inside the
 * window; 12 px under the element when more than 240 px remain below it, else 240 px above its top
 * (not above 16 px). Without an element, centred.
 */
export function placerCarte(cible: Boite | null, fenetre: { largeur: number; hauteur: number }): PlacementCarte {
  const width = Math.min(LARGEUR_CARTE, fenetre.largeur - 2 * MARGE_CARTE);
  if (!cible) return { centre: true, width };
  const left = Math.max(MARGE_CARTE, Math.min(cible.left, fenetre.largeur - width - MARGE_CARTE));
  const bas = cible.top + cible.height;
  const top =
    fenetre.hauteur - bas > HAUTEUR_RESERVEE ? bas + ECART_SOUS_CIBLE : Math.max(MARGE_CARTE, cible.top - HAUTEUR_RESERVEE);
  return { centre: false, width, top, left };
}
