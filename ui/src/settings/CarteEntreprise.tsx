// The company's identity and the legal mentions printed on client quotes.
import { Building2 } from "lucide-react";
import { Link } from "react-router";
import type { Parametres } from "../core/records";
import { Carte } from "./Carte";
import { ChampTexte } from "./champs";

type Champ = [libelle: string, champ: string, options?: { multiligne?: boolean; type?: "email"; placeholder?: string }];

const IDENTITE: Champ[] = [
  ["Raison sociale", "nom_entreprise"],
  ["SIRET", "siret"],
  ["Téléphone", "telephone"],
  ["Adresse", "adresse", { multiligne: true }],
  ["Email", "email", { type: "email" }],
  ["IBAN (optionnel)", "iban"],
  ["Conditions de paiement", "conditions_paiement", { multiligne: true }],
];

const MENTIONS: Champ[] = [
  ["Forme juridique", "forme_juridique", { placeholder: "SARL, SAS…" }],
  ["Capital social", "capital_social", { placeholder: "10 000 €" }],
  ["RCS / greffe", "numero_rcs"],
  ["Code APE / NAF", "code_ape"],
  ["TVA intracommunautaire", "tva_intracom"],
  ["Assurance décennale", "assurance_decennale", { multiligne: true, placeholder: "Compagnie, n° police…" }],
  ["Mentions libres (pied de devis)", "mentions_legales_pdf", { multiligne: true }],
];

function Champs({ liste, parametres, modifier }: { liste: Champ[]; parametres: Parametres; modifier: (champ: string, valeur: unknown) => void }) {
  return (
    <div className="grid gap-4 sm:grid-cols-2">
      {liste.map(([libelle, champ, options]) => (
        <div key={champ} className={options?.multiligne ? "sm:col-span-2" : undefined}>
          <ChampTexte libelle={libelle} valeur={parametres[champ]} onChange={(v) => modifier(champ, v)} {...options} />
        </div>
      ))}
    </div>
  );
}

export function CarteEntreprise({ parametres, modifier }: { parametres: Parametres; modifier: (champ: string, valeur: unknown) => void }) {
  return (
    <Carte titre="Entreprise" icone={Building2}>
      <Champs liste={IDENTITE} parametres={parametres} modifier={modifier} />
      <h3 className="mb-2 mt-6 text-sm font-semibold text-slate-800">Mentions PDF client</h3>
      <p className="mb-3 text-xs text-slate-500">
        Affichées sur le devis PDF (identité légale, assurance, texte libre). Voir aussi{" "}
        <Link to="/legal#mentions" className="text-blue-700 hover:underline">
          Informations légales
        </Link>
        .
      </p>
      <Champs liste={MENTIONS} parametres={parametres} modifier={modifier} />
    </Carte>
  );
}
