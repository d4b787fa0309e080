// What the host says about one displayed row: colour, indentation, move buttons, branch sums and
// catalogue link. Asked only for rendered rows, with the slice of the tree each answer depends on.
import { startTransition, useEffect, useState } from "react";
import { journaliserErreur } from "../../core/erreurs";
import type { LigneDevis } from "../../core/records";
import { avecAncetres, branche, freres, squelette, type Arbre } from "./arbre";
import { pricingLigne, quotes, type CategorieDevis, type SousTotaux } from "./commandes";

export interface InfosStructure {
  couleur: string | null;
  indentation: number;
  peutMonter: boolean;
  peutDescendre: boolean;
}

export interface InfosChiffrage {
  sommes: SousTotaux;
  ouvrageCatalogue: string | null;
}

/** Answers kept per tree version (an object identity), so scrolling back asks nothing again. */
function useReponse<T>(cache: WeakMap<object, Map<string, T>>, version: object | null, cle: string, demander: () => Promise<T>) {
  const connue = version ? cache.get(version)?.get(cle) : undefined;
  const [reponse, setReponse] = useState<T | undefined>(connue);
  useEffect(() => {
    if (!version) return;
    const deja = cache.get(version)?.get(cle);
    if (deja !== undefined) return setReponse(deja);
    let actif = true;
    demander().then(
      (r) => {
        let parVersion = cache.get(version);
        if (!parVersion) cache.set(version, (parVersion = new Map()));
        parVersion.set(cle, r);
        if (actif) startTransition(() => setReponse(r));
      },
      (e: unknown) => journaliserErreur(e),
    );
    return () => {
      actif = false;
    };
    // `version` and `cle` name the question completely.
  }, [version, cle]);
  return connue ?? reponse;
}

const cacheStructure = new WeakMap<object, Map<string, InfosStructure>>();
const cacheChiffrage = new WeakMap<object, Map<string, InfosChiffrage>>();

export function useInfosStructure(arbre: Arbre, categories: CategorieDevis[], id: string, profondeur: number) {
  return useReponse(cacheStructure, arbre, `${id}:${profondeur}`, async () => {
    const chaine = avecAncetres(arbre, id).map(squelette);
    const ligne = chaine[0]!;
    const voisins = freres(arbre, id).map(squelette);
    const [couleur, indentation, peutMonter, peutDescendre] = await Promise.all([
      quotes.couleurLigne(ligne, chaine, categories),
      quotes.indentationLigne(chaine, ligne, profondeur),
      quotes.peutMonter(voisins, id),
      quotes.peutDescendre(voisins, id),
    ]);
    return { couleur, indentation, peutMonter, peutDescendre };
  });
}

const chiffrages = new Map<string, Promise<InfosChiffrage>>();
const LIMITE_CHIFFRAGES = 2000;

/** Sums of the branch headed by the line, asked again only when that branch's lines change. */
const PETITE_BRANCHE = 50;

async function chiffrer(lignes: LigneDevis[], id: string, tauxHoraire: number): Promise<InfosChiffrage> {
  const tete = lignes[0];
  const [sommes, ouvrageCatalogue] = await Promise.all([
    pricingLigne.sousTotauxBranche(lignes, id, tauxHoraire),
    tete ? pricingLigne.ouvrageCatalogueDeLigne(tete) : Promise.resolve(null),
  ]);
  return { sommes, ouvrageCatalogue };
}

function demanderChiffrage(lignes: LigneDevis[], id: string, tauxHoraire: number): Promise<InfosChiffrage> {
  const cle = `${tauxHoraire}:${JSON.stringify(lignes)}`;
  let demande = chiffrages.get(cle);
  if (!demande) {
    demande = chiffrer(lignes, id, tauxHoraire);
    demande.catch(() => chiffrages.delete(cle));
    if (chiffrages.size >= LIMITE_CHIFFRAGES) chiffrages.clear();
    chiffrages.set(cle, demande);
  }
  return demande;
}

export function useInfosChiffrage(arbre: Arbre | null, ligne: LigneDevis | undefined, tauxHoraire: number) {
  const id = ligne?.id ?? "";
  return useReponse(cacheChiffrage, arbre, `${id}:${tauxHoraire}`, () => {
    const lignes = arbre ? branche(arbre, id) : [];
    // A big branch (a lot) changes with nearly every edit: its text would cost more than the question.
    return lignes.length <= PETITE_BRANCHE ? demanderChiffrage(lignes, id, tauxHoraire) : chiffrer(lignes, id, tauxHoraire);
  });
}
