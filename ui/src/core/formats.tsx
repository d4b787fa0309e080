// Money, number and percentage texts come from the host's formats. Texts the host already sent with
// the figures on screen (`poserTextesEnvoyes`) are shown as they are; the others one render asks for are
// gathered and asked in a single call (`pricing/formaterTextes`); the last TEXTES_GARDES texts are kept.
import { useEffect, useState } from "react";
import { invoke } from "../bridge";

type Format = "montant" | "nombre" | "pourcentage";
export interface Demande {
  format: Format;
  valeur: number;
  decimales?: number;
}
interface EnAttente {
  demande: Demande;
  promesse: Promise<string>;
  tenir: (texte: string) => void;
  rompre: (erreur: unknown) => void;
}

/** How many texts are kept; the least recently used goes first. */
export const TEXTES_GARDES = 2000;
/** The host's cap on one call. */
const DEMANDES_PAR_APPEL = 2000;

const textes = new Map<string, string>(); // in order of last use
// The texts that came with the figures shown (an open quote's totals), replaced as they are.
let envoyes = new Map<string, string>();
const enVol = new Map<string, EnAttente>();
let lot: EnAttente[] = [];

const cleDe = ({ format, valeur, decimales }: Demande) => `${format}:${valeur}:${decimales ?? ""}`;

/** The host's texts for figures shown now: asked by value, they are found without a request. */
export function poserTextesEnvoyes(entrees: Iterable<readonly [Demande, string | undefined]>): void {
  const suivants = new Map<string, string>();
  for (const [demande, texte] of entrees) if (typeof texte === "string") suivants.set(cleDe(demande), texte);
  envoyes = suivants;
}

function connu(cle: string): string | undefined {
  const envoye = envoyes.get(cle);
  if (envoye !== undefined) return envoye;
  const texte = textes.get(cle);
  if (texte !== undefined) {
    textes.delete(cle);
    textes.set(cle, texte);
  }
  return texte;
}

function garder(cle: string, texte: string): void {
  textes.delete(cle);
  textes.set(cle, texte);
  if (textes.size > TEXTES_GARDES) textes.delete(textes.keys().next().value as string);
}

function envoyer(): void {
  const partis = lot;
  lot = [];
  for (let debut = 0; debut < partis.length; debut += DEMANDES_PAR_APPEL) {
    const tranche = partis.slice(debut, debut + DEMANDES_PAR_APPEL);
    invoke<string[]>("pricing/formaterTextes", { demandes: tranche.map((a) => a.demande) }).then(
      (resultats) =>
        tranche.forEach((a, i) => {
          const cle = cleDe(a.demande);
          const texte = resultats[i] ?? "";
          garder(cle, texte);
          enVol.delete(cle);
          a.tenir(texte);
        }),
      (erreur: unknown) =>
        tranche.forEach((a) => {
          enVol.delete(cleDe(a.demande));
          a.rompre(erreur);
        }),
    );
  }
}

function formater(demande: Demande): Promise<string> {
  const cle = cleDe(demande);
  const texte = connu(cle);
  if (texte !== undefined) return Promise.resolve(texte);
  const attente = enVol.get(cle);
  if (attente) return attente.promesse;
  let tenir!: (texte: string) => void;
  let rompre!: (erreur: unknown) => void;
  const promesse = new Promise<string>((ok, echec) => {
    tenir = ok;
    rompre = echec;
  });
  const nouvelle = { demande, promesse, tenir, rompre };
  enVol.set(cle, nouvelle);
  // The components of one render ask during the same task: one call carries them all.
  if (lot.length === 0) setTimeout(envoyer, 0);
  lot.push(nouvelle);
  return promesse;
}

export const formaterMontant = (montant: number) => formater({ format: "montant", valeur: montant });
export const formaterNombre = (nombre: number, decimales = 2) => formater({ format: "nombre", valeur: nombre, decimales });
export const formaterPourcentage = (nombre: number, decimales = 1) =>
  formater({ format: "pourcentage", valeur: nombre, decimales });

function useTexte(demande: Demande): string {
  const cle = cleDe(demande);
  const [texte, setTexte] = useState<{ cle: string; valeur: string } | null>(() => {
    const valeur = connu(cle);
    return valeur === undefined ? null : { cle, valeur };
  });
  useEffect(() => {
    let actif = true;
    formater(demande).then(
      (valeur) => actif && setTexte({ cle, valeur }),
      () => {},
    );
    return () => {
      actif = false;
    };
    // `cle` names the demand completely.
  }, [cle]);
  return texte?.cle === cle ? texte.valeur : (envoyes.get(cle) ?? textes.get(cle) ?? "");
}

/** An amount in the money format, e.g. "2 500,00 €". */
export function Montant({ valeur }: { valeur: number }) {
  return <>{useTexte({ format: "montant", valeur })}</>;
}

/** A percentage with a decimal point, e.g. "12.5%"; `signe` puts "+" before values ≥ 0. */
export function Pourcentage({ valeur, decimales = 1, signe = false }: { valeur: number; decimales?: number; signe?: boolean }) {
  const texte = useTexte({ format: "pourcentage", valeur, decimales });
  return <>{texte && signe && valeur >= 0 ? `+${texte}` : texte}</>;
}

/** A number in the French format, e.g. "1 234,5". */
export function Nombre({ valeur, decimales = 2 }: { valeur: number; decimales?: number }) {
  return <>{useTexte({ format: "nombre", valeur, decimales })}</>;
}
