// Pricing terms with their explanation as a tooltip; the glossary itself is the host's.
import { useEffect, useState, type CSSProperties } from "react";
import { CircleHelp } from "lucide-react";
import { invoke } from "../bridge";
import { journaliserErreur } from "../core/erreurs";

export type CleTerme =
  | "ds" | "ds_unitaire" | "ds_total" | "pv" | "pv_ht" | "fc" | "overhead" | "structure" | "ba"
  | "marge_aleas" | "k" | "coefficient" | "remise" | "tva" | "cout_production" | "cout_revient"
  | "ligne_cout" | "devis_prix" | "marge_brute";

export interface EntreeGlossaire {
  cle: CleTerme;
  libelle: string;
  abreviation?: string;
  aide: string;
}

let glossaire: Map<string, EntreeGlossaire> | null = null;
let demande: Promise<Map<string, EntreeGlossaire>> | null = null;

function chargerGlossaire(): Promise<Map<string, EntreeGlossaire>> {
  if (!demande) {
    demande = invoke<EntreeGlossaire[]>("catalogues/glossaire").then(
      (entrees) => (glossaire = new Map(entrees.map((e) => [e.cle, e]))),
      (erreur: unknown) => {
        demande = null;
        throw erreur;
      },
    );
  }
  return demande;
}

function useEntree(cle: CleTerme): EntreeGlossaire | undefined {
  const [entree, setEntree] = useState(() => glossaire?.get(cle));
  useEffect(() => {
    let actif = true;
    chargerGlossaire().then(
      (g) => actif && setEntree(g.get(cle)),
      (e: unknown) => journaliserErreur(e, "glossaire"),
    );
    return () => {
      actif = false;
    };
  }, [cle]);
  return entree;
}

/** The question-mark icon carrying a help text, for any text. */
export function AideTerme({ texte }: { texte: string }) {
  return (
    <span role="img" aria-label={texte} title={texte} className="ml-1 inline-flex cursor-help align-middle text-slate-400">
      <CircleHelp size={14} aria-hidden="true" />
    </span>
  );
}

export interface TermeBtpProps {
  cle: CleTerme;
  abrege?: boolean;
  aide?: boolean;
  className?: string;
  style?: CSSProperties;
}

export function TermeBtp({ cle, abrege = false, aide = false, className, style }: TermeBtpProps) {
  const entree = useEntree(cle);
  if (!entree) return null;
  const texte = abrege && entree.abreviation ? entree.abreviation : entree.libelle;
  if (!aide) {
    return (
      <span title={entree.aide} className={className} style={style}>
        {texte}
      </span>
    );
  }
  return (
    <span className={className} style={style}>
      {texte}
      <AideTerme texte={entree.aide} />
    </span>
  );
}
