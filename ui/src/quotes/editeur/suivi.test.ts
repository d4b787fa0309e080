import { afterEach, describe, expect, it, vi } from "vitest";
import type { Devis, TotauxDevis } from "../../core/records";
import { creationPartagee } from "./creation";
import { ecartsStockes, saisonDepuisDate } from "./suivi";

const totaux = (total_vente_ht: number, heures_main_oeuvre: number) =>
  ({ total_vente_ht, heures_main_oeuvre }) as TotauxDevis;
const devis = (p: Partial<Devis>) => ({ statut: "brouillon", ...p }) as Devis;

describe("écarts stockés à la sauvegarde", () => {
  it.each([
    ["facturé 10 500 sur 10 000", devis({ statut: "facture", prix_facture_ht: 10_500 }), totaux(10_000, 0), { ecart_prix_pct: 5 }],
    ["accepté, mêmes chiffres", devis({ statut: "accepte", prix_facture_ht: 10_500 }), totaux(10_000, 0), {}],
    ["facturé sans total proposé", devis({ statut: "facture", prix_facture_ht: 100 }), totaux(0, 0), {}],
    ["arrondi à deux décimales", devis({ statut: "facture", prix_facture_ht: 1234 }), totaux(1000.07, 0), { ecart_prix_pct: 23.39 }],
    ["heures, quel que soit le statut", devis({ heures_reelles: 9 }), totaux(0, 12), { ecart_heures_pct: -25 }],
    ["écart conservé quand la condition ne tient plus", devis({ statut: "accepte", ecart_prix_pct: 5 }), totaux(10_000, 0), { ecart_prix_pct: 5 }],
    ["sans totaux affichés", devis({ statut: "facture", prix_facture_ht: 1 }), null, {}],
  ])("%s", (_cas, projet, t, attendu) => {
    expect(ecartsStockes(projet, t)).toEqual(attendu);
  });
});

describe("saison d’une date", () => {
  it.each([
    [new Date(2026, 2, 1), "printemps"],
    [new Date(2026, 5, 30), "ete"],
    [new Date(2026, 10, 30), "automne"],
    [new Date(2026, 11, 1), "hiver"],
    [new Date(2026, 1, 28), "hiver"],
  ])("%s → %s", (date, saison) => {
    expect(saisonDepuisDate(date.getTime())).toBe(saison);
  });
});

describe("création partagée d’un nouveau devis", () => {
  afterEach(() => vi.useRealTimers());

  it("une demande pendant la création ou dans les 500 ms qui suivent reçoit le même devis", async () => {
    vi.useFakeTimers();
    let n = 0;
    const creer = () => Promise.resolve({ id: `d${++n}` } as Devis);
    const a = creationPartagee(creer);
    const b = creationPartagee(creer);
    expect(await a).toBe(await b);
    vi.advanceTimersByTime(400);
    expect((await creationPartagee(creer)).id).toBe("d1");
    vi.advanceTimersByTime(200);
    expect((await creationPartagee(creer)).id).toBe("d2");
  });
});
