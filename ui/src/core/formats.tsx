// Money and percentage texts come from the host's formats; each distinct value is asked once.
import { useEffect, useState } from "react";
import { invoke } from "../bridge";

const textes = new Map<string, string>();
const demandes = new Map<string, Promise<string>>();

function formater(commande: "formaterMontant" | "formaterPourcentage" | "formaterNombre", args: Record<string, number>): Promise<string> {
  const cle = `${commande}:${JSON.stringify(args)}`;
  const connu = textes.get(cle);
  if (connu !== undefined) return Promise.resolve(connu);
  let demande = demandes.get(cle);
  if (!demande) {
    demande = invoke<string>(`pricing/${commande}`, args).then(
      (texte) => {
        textes.set(cle, texte);
        demandes.delete(cle);
        return texte;
      },
      (erreur: unknown) => {
        demandes.delete(cle);
        throw erreur;
      },
    );
    demandes.set(cle, demande);
  }
  return demande;
}

export const formaterMontant = (montant: number) => formater("formaterMontant", { montant });
export const formaterNombre = (nombre: number, decimales = 2) => formater("formaterNombre", { nombre, decimales });
export const formaterPourcentage = (nombre: number, decimales = 1) =>
  formater("formaterPourcentage", { nombre, decimales });

function useTexte(cle: string, demander: () => Promise<string>): string {
  const [texte, setTexte] = useState<{ cle: string; valeur: string } | null>(() => {
    const connu = textes.get(cle);
    return connu === undefined ? null : { cle, valeur: connu };
  });
  useEffect(() => {
    let actif = true;
    demander().then(
      (valeur) => actif && setTexte({ cle, valeur }),
      () => {},
    );
    return () => {
      actif = false;
    };
    // `cle` names the value completely.
  }, [cle]);
  return texte?.cle === cle ? texte.valeur : (textes.get(cle) ?? "");
}

/** An amount in the money format, e.g. "2 500,00 €". */
export function Montant({ valeur }: { valeur: number }) {
  return <>{useTexte(`formaterMontant:${JSON.stringify({ montant: valeur })}`, () => formaterMontant(valeur))}</>;
}

/** A percentage with a decimal point, e.g. "12.5%"; `signe` puts "+" before values ≥ 0. */
export function Pourcentage({ valeur, decimales = 1, signe = false }: { valeur: number; decimales?: number; signe?: boolean }) {
  const texte = useTexte(`formaterPourcentage:${JSON.stringify({ nombre: valeur, decimales })}`, () =>
    formaterPourcentage(valeur, decimales),
  );
  return <>{texte && signe && valeur >= 0 ? `+${texte}` : texte}</>;
}

/** A number in the French format, e.g. "1 234,5". */
export function Nombre({ valeur, decimales = 2 }: { valeur: number; decimales?: number }) {
  return <>{useTexte(`formaterNombre:${JSON.stringify({ nombre: valeur, decimales })}`, () => formaterNombre(valeur, decimales))}</>;
}
