// "Suivi & écarts": actual invoiced price, hours and material cost against the estimate, key dates
// and site notes.
import { Montant, Nombre } from "../../core/formats";
import type { Devis, TotauxDevis } from "../../core/records";
import type { ActionsEntete } from "./EnteteDevis";
import { CLASSE_CHAMP, ChampNombre } from "./champs";
import { useRefus } from "./refus";
import { ENTETE } from "./session";
import { couleurEcartSuivi, texteEcart, useEcartSuivi } from "./suivi";

type ChampReel = "prix_facture_ht" | "heures_reelles" | "cout_materiaux_reel_ht";
type ChampDate = "date_envoi" | "date_acceptation" | "date_facturation";

/** Each figure followed after the works: what the quote planned, and the field of what it really was. */
const CARTES: { titre: string; libellePrevu: string; prevu: "total_vente_ht" | "heures_main_oeuvre" | "cout_materiaux_ht"; libelleReel: string; unite: "€" | "h"; champ: ChampReel }[] = [
  { titre: "Prix devis (HT)", libellePrevu: "Devis envoyé", prevu: "total_vente_ht", libelleReel: "Facturé HT", unite: "€", champ: "prix_facture_ht" },
  { titre: "Heures M.O.", libellePrevu: "Prévues", prevu: "heures_main_oeuvre", libelleReel: "Réelles", unite: "h", champ: "heures_reelles" },
  { titre: "Coût matériaux", libellePrevu: "Estimé", prevu: "cout_materiaux_ht", libelleReel: "Réel HT", unite: "€", champ: "cout_materiaux_reel_ht" },
];

function Carte(props: {
  titre: string;
  libellePrevu: string;
  valeurPrevue: number;
  libelleReel: string;
  unite: "€" | "h";
  champ: ChampReel;
  projet: Devis;
  setField: ActionsEntete["setField"];
}) {
  const reel = props.projet[props.champ];
  const ecart = useEcartSuivi(reel, props.valeurPrevue);
  const refus = useRefus(ENTETE, props.champ);
  return (
    <div className="space-y-3 rounded-xl border border-slate-200 bg-white p-4 shadow-sm">
      <h3 className="text-sm font-semibold text-slate-900">{props.titre}</h3>
      <p className="flex justify-between text-sm">
        <span className="text-slate-500">{props.libellePrevu}</span>
        <span className="font-medium tabular-nums">
          {props.unite === "€" ? (
            <Montant valeur={props.valeurPrevue} />
          ) : (
            <>
              <Nombre valeur={props.valeurPrevue} decimales={1} /> h
            </>
          )}
        </span>
      </p>
      <label className="flex items-center justify-between gap-2 text-sm">
        <span className="whitespace-nowrap text-slate-500">{props.libelleReel}</span>
        <span className="flex items-center gap-1">
          <ChampNombre
            className={`${CLASSE_CHAMP} w-32 text-right`}
            step={0.01}
            valeur={reel}
            onValeur={(v) => props.setField(props.champ, v)}
            refus={refus}
          />
          <span className="text-slate-500">{props.unite}</span>
        </span>
      </label>
      <p className="text-sm" data-ecart={props.champ}>
        {ecart === null ? (
          "—"
        ) : (
          <span className={couleurEcartSuivi(ecart)}>Écart : {texteEcart(ecart)}</span>
        )}
      </p>
    </div>
  );
}

const versJour = (ms: number | undefined) => (ms === undefined ? "" : new Date(ms).toISOString().slice(0, 10));

export function OngletSuivi({
  projet,
  totaux,
  setField,
}: {
  projet: Devis;
  totaux: TotauxDevis | null;
  setField: ActionsEntete["setField"];
}) {
  const dates: [ChampDate, string][] = [
    ["date_envoi", "Envoi du devis"],
    ["date_acceptation", "Acceptation client"],
    ["date_facturation", "Facturation"],
  ];
  return (
    <div className="space-y-6">
      <div>
        <h2 className="text-lg font-semibold text-slate-900">Suivi du chantier (post-travaux)</h2>
        <p className="text-sm text-slate-500">
          Renseignez les prix réels après facturation pour alimenter vos tendances et identifier les écarts entre
          prévisions et réalité.
        </p>
      </div>
      <div className="grid gap-4 md:grid-cols-3">
        {CARTES.map((c) => (
          <Carte key={c.champ} {...c} valeurPrevue={totaux?.[c.prevu] ?? 0} projet={projet} setField={setField} />
        ))}
      </div>

      <section className="space-y-3">
        <h3 className="text-sm font-semibold text-slate-900">Dates clés</h3>
        <div className="grid gap-3 sm:grid-cols-3">
          {dates.map(([champ, libelle]) => (
            <label key={champ} className="flex flex-col gap-1 text-xs font-medium text-slate-600">
              <span>{libelle}</span>
              <input
                type="date"
                className={CLASSE_CHAMP}
                value={versJour(projet[champ])}
                onChange={(e) => setField(champ, e.target.value ? Date.parse(`${e.target.value}T00:00:00Z`) : undefined)}
              />
            </label>
          ))}
        </div>
      </section>

      <label className="flex flex-col gap-1 text-sm font-semibold text-slate-900">
        <span>Notes de chantier</span>
        <textarea
          rows={4}
          className={`${CLASSE_CHAMP} font-normal`}
          placeholder="Difficultés rencontrées, ajustements, leçons à retenir…"
          value={projet.notes ?? ""}
          onChange={(e) => setField("notes", e.target.value || undefined)}
        />
      </label>
    </div>
  );
}
