// Host commands on the line tree and on the pricing of single lines.
import { invoke } from "../../bridge";
import type { LigneDevis, Parametres } from "../../core/records";
import type { ContexteChiffrage } from "../projets";

export interface CategorieDevis {
  id: string;
  nom: string;
  couleur: string;
}

export interface RangeeAffichee {
  ligne: LigneDevis;
  profondeur: number;
  aEnfants: boolean;
  parentId: string | null;
  nbEnfants: number;
}

export interface SousTotaux {
  heuresTotal: number;
  sousTraitanceTotal: number;
  materielTotal: number;
  matieresTotal: number;
  mainOeuvreTotal: number;
  dsTotal: number;
  pvTotal: number;
}

type Lignes = LigneDevis[];

export const quotes = {
  renumeroter: (lignes: Lignes) => invoke<Lignes>("quotes/renumeroter", { lignes }),
  assurerLot: (lignes: Lignes, tva: number) =>
    invoke<{ lignes: Lignes; parentInsertion: string | null; lotCree: string | null }>("quotes/assurerLot", { lignes, tva }),
  numeroNouveauLot: (lignes: Lignes) => invoke<string>("quotes/numeroNouveauLot", { lignes }),
  numeroNouvelleSousPartie: (lignes: Lignes, id: string) => invoke<string>("quotes/numeroNouvelleSousPartie", { lignes, id }),
  numeroNouvelleLigne: (lignes: Lignes, id: string) => invoke<string>("quotes/numeroNouvelleLigne", { lignes, id }),
  ordreSuivant: (lignes: Lignes) => invoke<number>("quotes/ordreSuivant", { lignes }),
  deplacerLigne: (lignes: Lignes, id: string, sens: 1 | -1) => invoke<Lignes>("quotes/deplacerLigne", { lignes, id, sens }),
  peutMonter: (lignes: Lignes, id: string) => invoke<boolean>("quotes/peutMonter", { lignes, id }),
  peutDescendre: (lignes: Lignes, id: string) => invoke<boolean>("quotes/peutDescendre", { lignes, id }),
  deposerAvant: (lignes: Lignes, id: string, cible: string) => invoke<Lignes>("quotes/deposerAvant", { lignes, id, cible }),
  supprimerBranche: (lignes: Lignes, id: string) => invoke<Lignes>("quotes/supprimerBranche", { lignes, id }),
  nettoyerRegroupements: (lignes: Lignes) => invoke<Lignes>("quotes/nettoyerRegroupements", { lignes }),
  ajouterPhase: (lignes: Lignes, id: string) => invoke<{ lignes: Lignes; phase: string | null }>("quotes/ajouterPhase", { lignes, id }),
  lignesAffichees: (lignes: Lignes, ouvertes: string[]) => invoke<RangeeAffichee[]>("quotes/lignesAffichees", { lignes, ouvertes }),
  indentationLigne: (lignes: Lignes, ligne: LigneDevis, profondeur: number) =>
    invoke<number>("quotes/indentationLigne", { lignes, ligne, profondeur }),
  couleurLigne: (ligne: LigneDevis, lignes: Lignes, categories: CategorieDevis[]) =>
    invoke<string | null>("quotes/couleurLigne", { ligne, lignes, categories }),
  categoriesParDefaut: () => invoke<CategorieDevis[]>("quotes/categoriesParDefaut"),
  ajouterCategorie: (categories: CategorieDevis[]) => invoke<CategorieDevis[]>("quotes/ajouterCategorie", { categories }),
  supprimerCategorie: (categories: CategorieDevis[], id: string) =>
    invoke<CategorieDevis[]>("quotes/supprimerCategorie", { categories, id }),
};

export const pricingLigne = {
  rechiffrerLigne: (ligne: LigneDevis, parametres: Parametres, ctx: ContexteChiffrage) =>
    invoke<LigneDevis>("pricing/rechiffrerLigne", { ligne, parametres, ...ctx }),
  sousTotauxBranche: (lignes: Lignes, id: string, tauxHoraire: number) =>
    invoke<SousTotaux>("pricing/sousTotauxBranche", { lignes, id, tauxHoraire }),
  ouvrageCatalogueDeLigne: (ligne: LigneDevis) => invoke<string | null>("pricing/ouvrageCatalogueDeLigne", { ligne }),
};
