// The two things one does to an issued invoice: record a payment, draw up a credit note. Each dialog
// sends one small command; the host checks the amounts and its French refusal stays in the dialog,
// which closes only once the host has stored the payment or the draft credit note.
import { useState, type ReactNode } from "react";
import { Montant } from "../core/formats";
import { texteErreur } from "../core/erreurs";
import { Champ } from "../ui/Champ";
import { Dialogue } from "../ui/Dialogue";
import { lireNombreOuRefuser, texteNombre } from "../ui/nombreSaisi";
import { CLASSE_BOUTON_PRINCIPAL, CLASSE_BOUTON_SECONDAIRE, CLASSE_CELLULE, CLASSE_CHAMP, CLASSE_ENTETE_COLONNE, CLASSE_TABLEAU } from "../ui/styles";
import { creerAvoir, enregistrerPaiement, type Facture } from "./depot";

// An empty text is 0 (the host says what it makes of it); an unreadable one is refused here, unsent.
const lireMontant = (texte: string): number => lireNombreOuRefuser(texte) ?? 0;

const aujourdhui = () => {
  const d = new Date();
  return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, "0")}-${String(d.getDate()).padStart(2, "0")}`;
};

// Noon local time, so that the day shown back is the day typed in any time zone; 0 when empty.
function dateSaisie(texte: string): number {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(texte);
  return m ? new Date(Number(m[1]), Number(m[2]) - 1, Number(m[3]), 12).getTime() : 0;
}

function useEnvoi(action: () => Promise<unknown>, fini: () => void) {
  const [enCours, setEnCours] = useState(false);
  const [erreur, setErreur] = useState<string | null>(null);
  const envoyer = () => {
    setErreur(null);
    setEnCours(true);
    void (async () => {
      try {
        await action();
        fini();
      } catch (e) {
        setErreur(texteErreur(e));
      } finally {
        setEnCours(false);
      }
    })();
  };
  return { enCours, erreur, envoyer };
}

function Cadre({ titre, fermer, envoi, libelle, children }: { titre: string; fermer: () => void; envoi: ReturnType<typeof useEnvoi>; libelle: string; children: ReactNode }) {
  return (
    <Dialogue
      titre={titre}
      onFermer={fermer}
      largeur="max-w-lg"
      pied={
        <>
          <button type="button" className={CLASSE_BOUTON_SECONDAIRE} onClick={fermer}>
            Annuler
          </button>
          <button type="button" className={CLASSE_BOUTON_PRINCIPAL} disabled={envoi.enCours} onClick={envoi.envoyer}>
            {libelle}
          </button>
        </>
      }
    >
      <div className="space-y-4">
        {children}
        {envoi.erreur && (
          <p role="alert" className="whitespace-pre-line rounded-lg bg-red-50 p-3 text-sm text-red-700">
            {envoi.erreur}
          </p>
        )}
      </div>
    </Dialogue>
  );
}

export function DialoguePaiement({ facture, fermer, enregistre }: { facture: Facture; fermer: () => void; enregistre: (f: Facture) => void }) {
  const [date, setDate] = useState(aujourdhui);
  const [montant, setMontant] = useState(texteNombre(facture.reste_a_payer));
  const envoi = useEnvoi(async () => enregistre(await enregistrerPaiement(facture.id, dateSaisie(date), lireMontant(montant))), fermer);
  return (
    <Cadre titre={`Paiement de la facture ${facture.numero ?? ""}`} fermer={fermer} envoi={envoi} libelle="Enregistrer le paiement">
      <p className="text-sm text-slate-600">
        Reste à payer : <strong><Montant valeur={facture.reste_a_payer} /></strong>
      </p>
      <div className="grid gap-4 sm:grid-cols-2">
        <Champ libelle="Date du paiement">{(id) => <input id={id} type="date" className={CLASSE_CHAMP} value={date} onChange={(e) => setDate(e.target.value)} />}</Champ>
        <Champ libelle="Montant reçu (€)">
          {(id) => (
            <input id={id} inputMode="decimal" className={`${CLASSE_CHAMP} text-right`} aria-invalid={envoi.erreur !== null || undefined} value={montant} onChange={(e) => setMontant(e.target.value)} />
          )}
        </Champ>
      </div>
    </Cadre>
  );
}

export function DialogueAvoir({ facture, fermer, cree }: { facture: Facture; fermer: () => void; cree: (f: Facture) => void }) {
  const [motif, setMotif] = useState("");
  const [montants, setMontants] = useState<Record<string, string>>({});
  const envoi = useEnvoi(async () => {
    const lignes = Object.entries(montants)
      .filter(([, texte]) => texte.trim() !== "")
      .map(([ligneId, texte]) => ({ ligneId, montantHt: lireMontant(texte) }));
    cree(await creerAvoir(facture.id, motif, lignes.length > 0 ? lignes : undefined));
  }, fermer);
  return (
    <Cadre titre={`Avoir sur la facture ${facture.numero ?? ""}`} fermer={fermer} envoi={envoi} libelle="Créer l'avoir">
      <Champ libelle="Motif de l'avoir">{(id) => <input id={id} className={CLASSE_CHAMP} value={motif} onChange={(e) => setMotif(e.target.value)} />}</Champ>
      <p className="text-sm text-slate-600">Laissez les montants vides pour annuler toute la facture.</p>
      <table className={CLASSE_TABLEAU}>
        <thead>
          <tr>
            <th className={CLASSE_ENTETE_COLONNE}>Ligne</th>
            <th className={`${CLASSE_ENTETE_COLONNE} text-right`}>Facturé HT</th>
            <th className={`${CLASSE_ENTETE_COLONNE} text-right`}>À créditer HT</th>
          </tr>
        </thead>
        <tbody>
          {facture.lignes.map((l) => (
            <tr key={l.id} className="border-t border-slate-100">
              <td className={CLASSE_CELLULE}>{l.designation}</td>
              <td className={`${CLASSE_CELLULE} text-right tabular-nums`}>
                <Montant valeur={l.montant_ht} />
              </td>
              <td className={`${CLASSE_CELLULE} text-right`}>
                <input
                  className={`${CLASSE_CHAMP} w-28 text-right`}
                  inputMode="decimal"
                  aria-label={`Montant à créditer de ${l.designation}`}
                  value={montants[l.id] ?? ""}
                  onChange={(e) => setMontants((m) => ({ ...m, [l.id]: e.target.value }))}
                />
              </td>
            </tr>
          ))}
        </tbody>
      </table>
    </Cadre>
  );
}

/** Which dialog is open, and the actions that open them, for a list of invoices. */
export function useDialoguesFacture(afficherMessage: (m: string) => void) {
  const [ouvert, setOuvert] = useState<{ genre: "paiement" | "avoir"; facture: Facture } | null>(null);
  const fermer = () => setOuvert(null);
  const dialogue =
    ouvert?.genre === "paiement" ? (
      <DialoguePaiement facture={ouvert.facture} fermer={fermer} enregistre={(f) => afficherMessage(`Paiement enregistré sur la facture ${f.numero ?? ""}.`)} />
    ) : ouvert?.genre === "avoir" ? (
      <DialogueAvoir facture={ouvert.facture} fermer={fermer} cree={() => afficherMessage("Avoir créé en brouillon : émettez-le pour qu'il prenne effet.")} />
    ) : null;
  return {
    dialogue,
    payer: (facture: Facture) => setOuvert({ genre: "paiement", facture }),
    crediter: (facture: Facture) => setOuvert({ genre: "avoir", facture }),
  };
}
