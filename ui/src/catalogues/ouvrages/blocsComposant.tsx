// The blocks under a component row: tool costing, machine site conditions, material overrides.
import { useEffect, useState } from "react";
import { invoke } from "../../bridge";
import { journaliserErreur } from "../../core/erreurs";
import type { Composant } from "../../core/records";
import { CLASSE_CHAMP, CLASSE_LIBELLE } from "../../ui/styles";
import type { EnginCatalogue, MaterielCatalogue } from "../types";

type Changer = (champs: Partial<Composant>) => void;

/** A number field where empty means "no value". */
function ChampOptionnel(p: { libelle: string; valeur: unknown; step: number; min?: number; placeholder?: string; onChange: (v: number | undefined) => void }) {
  const [texte, setTexte] = useState<string | null>(null);
  const affiche = texte ?? (typeof p.valeur === "number" ? String(p.valeur) : "");
  const valider = () => {
    if (texte === null) return;
    setTexte(null);
    const t = texte.trim().replace(",", ".");
    if (t === "") return p.onChange(undefined);
    const n = Number(t);
    if (!Number.isFinite(n)) return p.onChange(undefined);
    p.onChange(p.min !== undefined ? Math.max(p.min, n) : n);
  };
  return (
    <label className="block">
      <span className={CLASSE_LIBELLE}>{p.libelle}</span>
      <input
        type="number"
        step={p.step}
        min={p.min}
        className={CLASSE_CHAMP}
        placeholder={p.placeholder}
        value={affiche}
        onChange={(e) => setTexte(e.target.value)}
        onBlur={valider}
        onKeyDown={(e) => e.key === "Enter" && e.currentTarget.blur()}
      />
    </label>
  );
}

function useHote<T>(commande: string, args: Record<string, unknown>, actif = true): T | undefined {
  const [valeur, setValeur] = useState<T>();
  const cle = JSON.stringify(args);
  useEffect(() => {
    if (!actif) return;
    let vivant = true;
    invoke<T>(commande, args).then((v) => vivant && setValeur(v), (e: unknown) => journaliserErreur(e));
    return () => {
      vivant = false;
    };
    // `cle` names the arguments completely.
  }, [commande, cle, actif]);
  return valeur;
}

export function BlocOutil({ composant: c, outil, onChange }: { composant: Composant; outil: MaterielCatalogue; onChange: Changer }) {
  const modes = useHote<string[]>("pricing/modesCalculDisponibles", { materielReutilisable: outil }) ?? [];
  const mode = c.mode_calcul_materiel as string | undefined;
  const marge = typeof c.marge_materiel_pct === "number" ? c.marge_materiel_pct : 0;
  const texte = useHote<string>("pricing/texteCoutOutil", { materielReutilisable: outil, mode, marge }, !!mode);
  const changerMode = (m: string) =>
    void invoke<string>("pricing/uniteModeCalcul", { mode: m }).then((unite) => onChange({ mode_calcul_materiel: m, unite, prix_unitaire_override: undefined }));
  return (
    <div className="mt-2 grid grid-cols-3 gap-2 rounded border border-slate-200 p-2 text-xs">
      <p className="col-span-3 font-semibold text-slate-700">Calcul depuis le catalogue</p>
      <label className="block">
        <span className={CLASSE_LIBELLE}>Mode de calcul</span>
        <select className={CLASSE_CHAMP} value={mode ?? ""} onChange={(e) => changerMode(e.target.value)}>
          {!mode && <option value="">—</option>}
          {modes.map((m) => <LibelleMode key={m} mode={m} />)}
        </select>
      </label>
      <ChampOptionnel
        libelle="Marge (%)"
        valeur={c.marge_materiel_pct}
        step={0.5}
        min={0}
        placeholder="0"
        onChange={(v) => onChange({ marge_materiel_pct: v, prix_unitaire_override: undefined })}
      />
      <div>
        <span className={CLASSE_LIBELLE}>Coût unitaire appliqué</span>
        <span>{mode ? (texte ?? "") : "—"}</span>
      </div>
      <p className="col-span-3 text-slate-500">
        {mode === "amortissement_annuel"
          ? "Quantité = fraction d'année (ex. 1 = année complète, 0,5 = 6 mois). Coût ligne = coût unitaire × quantité."
          : "Quantité = nombre d'utilisations sur ce chantier. Coût ligne = coût unitaire × quantité."}
      </p>
    </div>
  );
}

function LibelleMode({ mode }: { mode: string }) {
  const libelle = useHote<string>("pricing/libelleModeCalcul", { mode });
  return <option value={mode}>{libelle ?? mode}</option>;
}

export function ConditionsEngin({ composant: c, engin, onChange }: { composant: Composant; engin?: EnginCatalogue; onChange: Changer }) {
  // Without a machine chosen, the truck's fields.
  const applicables = useHote<string[]>("pricing/conditionsApplicables", { famille: engin?.famille ?? "camion" });
  const conditions = (c.conditions_engin ?? {}) as Record<string, unknown>;
  const fusionner = (champ: string, valeur: unknown) => {
    const suivant: Record<string, unknown> = { ...conditions };
    if (valeur === undefined) delete suivant[champ];
    else suivant[champ] = valeur;
    onChange({ conditions_engin: Object.keys(suivant).length ? suivant : undefined });
  };
  const voir = (cle: string) => (applicables ? applicables.includes(cle) : cle !== "accessibilite");
  return (
    <div className="mt-2 grid grid-cols-3 gap-2 rounded border border-slate-200 p-2 text-xs">
      <p className="col-span-3 font-semibold text-slate-700">Conditions sur ce chantier</p>
      {voir("distance") && (
        <ChampOptionnel libelle="Distance décharge (km)" valeur={conditions.distance_decharge_km} step={1} min={0} placeholder="ex. 25" onChange={(v) => fusionner("distance_decharge_km", v)} />
      )}
      {voir("rotations") && (
        <ChampOptionnel
          libelle="Rotations / jour estimées"
          valeur={conditions.rotations_jour_estimees}
          step={1}
          min={1}
          placeholder={engin?.rotations_jour_reference !== undefined ? `réf. ${engin.rotations_jour_reference}` : "ex. 8"}
          onChange={(v) => fusionner("rotations_jour_estimees", v)}
        />
      )}
      {voir("accessibilite") && (
        <label className="block">
          <span className={CLASSE_LIBELLE}>Accessibilité chantier</span>
          <select className={CLASSE_CHAMP} value={(conditions.accessibilite as string) ?? ""} onChange={(e) => fusionner("accessibilite", e.target.value || undefined)}>
            <option value="">—</option>
            <option value="facile">Facile</option>
            <option value="moyenne">Moyenne (+10 %)</option>
            <option value="difficile">Difficile (+25 %)</option>
          </select>
        </label>
      )}
    </div>
  );
}

const SURCHARGES: [string, string, number][] = [
  ["prix_achat_ht_override", "Prix achat HT", 0.01],
  ["frais_transport_pct_override", "% transport", 0.1],
  ["frais_manutention_pct_override", "% manutention", 0.1],
  ["pertes_pct_override", "% pertes", 0.1],
];

export function SurchargesMateriau({ composant: c, onChange }: { composant: Composant; onChange: Changer }) {
  const une = SURCHARGES.some(([cle]) => c[cle] !== undefined);
  return (
    <div className="mt-2 rounded border border-slate-200 p-2 text-xs">
      <div className="flex items-center justify-between">
        <p className="font-semibold text-slate-700">Surcharges (cette ligne uniquement)</p>
        {une && (
          <button type="button" className="text-blue-700 underline" onClick={() => onChange(Object.fromEntries(SURCHARGES.map(([cle]) => [cle, undefined])))}>
            Réinitialiser
          </button>
        )}
      </div>
      <div className="mt-1 grid grid-cols-4 gap-2">
        {SURCHARGES.map(([cle, libelle, step]) => (
          <ChampOptionnel key={cle} libelle={libelle} valeur={c[cle]} step={step} placeholder="(catalogue)" onChange={(v) => onChange({ [cle]: v })} />
        ))}
      </div>
    </div>
  );
}
