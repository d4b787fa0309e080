import { describe, expect, it } from "vitest";
import { anneau, placerCarte, type Boite } from "./placement";

const boite = (top: number, left: number, width: number, height: number): Boite => ({ top, left, width, height });
const ecran = { largeur: 1280, hauteur: 800 };

describe("placement de la carte du guide", () => {
  it.each([
    ["sous l’élément quand plus de 240 px restent dessous", boite(100, 200, 400, 100), ecran, { top: 212, left: 200, width: 352 }],
    ["au-dessus quand il reste exactement 240 px", boite(460, 200, 400, 100), ecran, { top: 220, left: 200, width: 352 }],
    ["jamais au-dessus de 16 px du haut", boite(150, 200, 400, 500), ecran, { top: 16, left: 200, width: 352 }],
    ["gardée à 16 px du bord gauche", boite(100, -50, 400, 100), ecran, { top: 212, left: 16, width: 352 }],
    ["gardée à 16 px du bord droit", boite(100, 1100, 150, 100), ecran, { top: 212, left: 1280 - 352 - 16, width: 352 }],
    ["fenêtre étroite : carte réduite, jamais hors de l’écran", boite(100, 250, 100, 50), { largeur: 320, hauteur: 800 }, { top: 162, left: 16, width: 288 }],
  ])("%s", (_nom, cible, fenetre, attendu) => {
    expect(placerCarte(cible, fenetre)).toEqual({ centre: false, ...attendu });
  });

  it("centrée sans élément", () => {
    expect(placerCarte(null, ecran)).toEqual({ centre: true, width: 352 });
  });
});

describe("anneau de surbrillance", () => {
  it.each([
    ["4 px autour de l’élément", boite(100, 100, 200, 50), boite(96, 96, 208, 58)],
    ["jamais à moins de 8 px du haut ni de la gauche", boite(2, 0, 200, 50), boite(8, 8, 196, 48)],
  ])("%s", (_nom, cible, attendu) => {
    expect(anneau(cible)).toEqual(attendu);
  });
});
