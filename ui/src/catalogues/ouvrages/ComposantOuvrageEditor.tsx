// One recipe component as an editable row, shared by the work-package dialog and the quote's recipe
// panel. Field writes only: every cost shown is the host's.
import { Trash2 } from "lucide-react";
import { useState, type ReactNode } from "react";
import { invoke } from "../../bridge";
import type { Composant } from "../../core/records";
import { Montant, Nombre } from "../../core/formats";
import { NumericInput } from "../../ui/NumericInput";
import { UniteSelect } from "../../ui/UniteSelect";
import { CLASSE_BOUTON_ICONE, CLASSE_BOUTON_PRINCIPAL, CLASSE_BOUTON_SECONDAIRE, CLASSE_CHAMP, CLASSE_LIBELLE } from "../../ui/styles";
import { CoutEngin } from "../engins/CoutEngin";
import { EnginForm } from "../engins/EnginForm";
import { MateriauEditorForm } from "../materiaux/MateriauEditorForm";
import { NOUVEAU_MATERIAU } from "../materiaux/depot";
import type { EnginCatalogue, MateriauCatalogue, MaterielCatalogue } from "../types";
import { BlocOutil, ConditionsEngin, SurchargesMateriau } from "./blocsComposant";
import { composantAvec, estLigneEngin } from "./composant";

export interface ComposantOuvrageEditorProps {
  composant: Composant;
  materiaux: readonly MateriauCatalogue[];
  engins: readonly EnginCatalogue[];
  materielsReutilisables: readonly MaterielCatalogue[];
  onChange: (c: Composant) => void;
  onRemove: () => void;
  onCreerMateriau?: (m: Omit<MateriauCatalogue, "id" | "cree_le">) => Promise<MateriauCatalogue>;
  onCreerEngin?: (e: Omit<EnginCatalogue, "id" | "cree_le">) => Promise<EnginCatalogue>;
  /** Quote editor only. */
  onOuvrirMateriau?: (id: string) => void;
  quantiteLigne?: number;
  uniteLigne?: string;
}

const BADGES: Record<string, string> = { materiau: "Matér.", main_oeuvre: "MO", engin: "Eng", materiel: "Mtl" };
const ROLES: [string, string][] = [["outil", "Outil"], ["location", "Location"], ["carburant", "Carburant / énergie"], ["autre", "Autre"]];

export function ComposantOuvrageEditor(p: ComposantOuvrageEditorProps) {
  const c = p.composant;
  const type = c.type ?? "materiau";
  const engin = estLigneEngin(c);
  const outil = type === "materiel" && !engin ? p.materielsReutilisables.find((m) => m.id === c.materiel_reutilisable_id) : undefined;
  const enginChoisi = engin ? p.engins.find((e) => e.id === c.engin_id) : undefined;
  const U = p.uniteLigne || "unité";
  const mo = type === "main_oeuvre";
  const set = (champs: Partial<Composant>) => p.onChange(composantAvec(c, champs));
  const lieCatalogue = (engin && !!enginChoisi) || !!outil;

  return (
    <div data-testid="composant" data-type={type} className="rounded-lg border border-slate-200 bg-white p-2">
      <div className="grid grid-cols-12 items-end gap-2">
        <span className="col-span-1 self-center rounded bg-slate-100 px-1.5 py-0.5 text-center text-xs font-semibold text-slate-700">
          {engin ? BADGES.engin : BADGES[type]}
        </span>
        <div className="col-span-3">
          <label className={CLASSE_LIBELLE}>Désignation</label>
          <Designation {...p} outil={outil} engin={engin} />
        </div>
        <div className="col-span-2" title={`Consommation pour 1 ${U} de la prestation`}>
          <label className={CLASSE_LIBELLE}>{mo ? `Heures / 1 ${U}` : `Qté / 1 ${U}`}</label>
          <NumericInput
            value={typeof c.quantite === "number" ? c.quantite : 0}
            min={0}
            aria-label={mo ? `Heures pour 1 ${U}` : `Quantité pour 1 ${U}`}
            title={mo ? `Nombre d'heures de main-d'œuvre pour 1 ${U} (ex. 0,5 h/m²)` : `Quantité de ce composant pour 1 ${U} (ex. pot qui couvre 10 m² → 0,1)`}
            onCommit={(quantite) => set({ quantite: Math.max(0, quantite) })}
          />
        </div>
        <div className="col-span-1">
          <label className={CLASSE_LIBELLE}>Unité</label>
          <UniteSelect value={c.unite ?? ""} mode="recette" aria-label="Unité du composant" onChange={(unite) => set({ unite })} className={CLASSE_CHAMP} />
        </div>
        <div className="col-span-2">
          {mo ? (
            <>
              <label className={CLASSE_LIBELLE} title="Nombre de personnes qui travaillent en parallèle">Effectif (pers.)</label>
              <NumericInput
                value={typeof c.effectif_travailleurs === "number" ? c.effectif_travailleurs : 1}
                min={1}
                aria-label="Nombre de travailleurs"
                title="Nombre de personnes — coût = (€/h) × heures × effectif"
                onCommit={(n) => set({ effectif_travailleurs: Number.isFinite(n) && n >= 1 ? Math.round(n) : 1 })}
              />
            </>
          ) : type === "materiel" || type === "engin" ? (
            <>
              <label className={CLASSE_LIBELLE} title="Type de matériel">Type</label>
              <select className={CLASSE_CHAMP} aria-label="Type de matériel" value={(c.materiel_role as string) ?? "autre"} onChange={(e) => set({ materiel_role: e.target.value })}>
                {ROLES.map(([v, l]) => <option key={v} value={v}>{l}</option>)}
              </select>
            </>
          ) : null}
        </div>
        <div className="col-span-2">
          {type !== "materiau" && (
            <>
              <label className={CLASSE_LIBELLE}>{mo ? "€/h (opt.)" : "€ / unité"}</label>
              <NumericInput
                value={typeof c.prix_unitaire_override === "number" ? c.prix_unitaire_override : 0}
                emptyOnZero
                min={0}
                disabled={lieCatalogue}
                placeholder={mo ? "Taux cat." : lieCatalogue ? "(catalogue)" : "€"}
                title={mo ? "Override du taux horaire (laissez vide = taux entreprise)" : "Prix unitaire HT"}
                aria-label={mo ? "Taux horaire" : "Prix unitaire HT"}
                onCommit={(v) => set({ prix_unitaire_override: v > 0 ? v : undefined })}
              />
            </>
          )}
        </div>
        <div className="col-span-1 flex justify-end">
          <button type="button" className={`${CLASSE_BOUTON_ICONE} hover:text-red-600`} title="Retirer le composant" aria-label="Retirer le composant" onClick={p.onRemove}>
            <Trash2 size={16} aria-hidden="true" />
          </button>
        </div>
      </div>
      <AideLecture composant={c} quantiteLigne={p.quantiteLigne} uniteLigne={p.uniteLigne} />
      {type === "materiau" && p.onCreerMateriau && <CreationMateriau creer={p.onCreerMateriau} onCree={(m) => set({ ref_id: m.id, nom: m.nom, unite: m.unite })} />}
      {outil && <BlocOutil composant={c} outil={outil} onChange={set} />}
      {engin && <ConditionsEngin composant={c} engin={enginChoisi} onChange={set} />}
      {engin && p.onCreerEngin && (
        <CreationEngin
          creer={p.onCreerEngin}
          onCree={(e) => set({ type: "engin", engin_id: e.id, nom: e.nom, unite: e.unite, ...(e.propriete === "location" ? { materiel_role: "location" } : {}) })}
        />
      )}
      {type === "materiau" && c.ref_id && <SurchargesMateriau composant={c} onChange={set} />}
    </div>
  );
}

function Designation(p: ComposantOuvrageEditorProps & { outil?: MaterielCatalogue; engin: boolean }) {
  const c = p.composant;
  const set = (champs: Partial<Composant>) => p.onChange(composantAvec(c, champs));
  if (c.type === "materiau" || c.type === undefined) {
    return (
      <>
        <select
          className={CLASSE_CHAMP}
          aria-label="Matériau"
          value={c.ref_id ?? ""}
          onChange={(e) => {
            const m = p.materiaux.find((x) => x.id === e.target.value);
            set(m ? { ref_id: m.id, nom: m.nom, unite: m.unite } : { ref_id: undefined });
          }}
        >
          <option value="">— Sélectionner un matériau —</option>
          {p.materiaux.map((m) => <option key={m.id} value={m.id}>{`${m.nom} (${m.unite})`}</option>)}
        </select>
        {!c.ref_id && c.nom && (
          <p className="mt-1 text-xs text-slate-600">
            {c.nom}
            {typeof c.prix_unitaire_override === "number" && (
              <>
                {" · "}
                <Montant valeur={c.prix_unitaire_override} /> / {c.unite || "u"}
              </>
            )}
          </p>
        )}
        {c.ref_id && p.onOuvrirMateriau && (
          <button type="button" className="mt-1 text-xs text-blue-700 underline" onClick={() => p.onOuvrirMateriau!(c.ref_id!)}>
            Ouvrir la fiche catalogue (ontologie / RDF)
          </button>
        )}
      </>
    );
  }
  if (p.engin) {
    const choisi = p.engins.find((e) => e.id === c.engin_id);
    return (
      <>
        <select
          className={CLASSE_CHAMP}
          aria-label="Engin / véhicule"
          value={(c.engin_id as string) ?? ""}
          onChange={(ev) => {
            const e = p.engins.find((x) => x.id === ev.target.value);
            if (!e) return set({ engin_id: undefined });
            set({ type: "engin", engin_id: e.id, nom: e.nom, unite: e.unite, materiel_role: e.propriete === "location" ? "location" : "autre", prix_unitaire_override: undefined });
          }}
        >
          <option value="">— Sélectionner un engin / véhicule —</option>
          {p.engins.map((e) => (
            <option key={e.id} value={e.id}>
              {`${e.nom} (${e.propriete === "location" ? "loc." : "ent."} — `}
              <CoutEngin engin={e} />
              {")"}
            </option>
          ))}
        </select>
        {choisi && (
          <p className="mt-1 text-xs text-slate-500">
            <CoutEngin engin={choisi} />
            {choisi.fournisseur_label ? ` · ${choisi.fournisseur_label}` : ""}
          </p>
        )}
      </>
    );
  }
  if (c.type === "materiel") {
    return (
      <>
        {p.materielsReutilisables.length > 0 && (
          <select
            className={CLASSE_CHAMP}
            title="Catalogue matériels réutilisables"
            aria-label="Matériel réutilisable"
            value={(c.materiel_reutilisable_id as string) ?? ""}
            onChange={(e) => {
              const o = p.materielsReutilisables.find((x) => x.id === e.target.value);
              if (!o) return set({ materiel_reutilisable_id: undefined, mode_calcul_materiel: undefined });
              void choisirOutil(o).then(set);
            }}
          >
            <option value="">Saisie libre ou catalogue…</option>
            {p.materielsReutilisables.map((o) => <option key={o.id} value={o.id}>{o.nom}</option>)}
          </select>
        )}
        {p.outil ? (
          <p className="mt-1 text-xs text-slate-600">{p.outil.nom}</p>
        ) : (
          <input className={CLASSE_CHAMP} value={c.nom ?? ""} placeholder="Désignation matériel (outil, location, carburant…)" aria-label="Désignation matériel" onChange={(e) => set({ nom: e.target.value })} />
        )}
      </>
    );
  }
  return <input className={CLASSE_CHAMP} value={c.nom ?? ""} placeholder="Désignation (ex: Pose)" aria-label="Désignation main-d'œuvre" onChange={(e) => set({ nom: e.target.value })} />;
}

async function choisirOutil(o: MaterielCatalogue): Promise<Partial<Composant>> {
  const mode = await invoke<string | null>("pricing/modeCalculParDefaut", { materielReutilisable: o });
  const champs: Partial<Composant> = { materiel_reutilisable_id: o.id, nom: o.nom, materiel_role: "outil", prix_unitaire_override: undefined };
  if (mode) {
    champs.mode_calcul_materiel = mode;
    champs.unite = await invoke<string>("pricing/uniteModeCalcul", { mode });
  } else {
    champs.mode_calcul_materiel = undefined;
  }
  return champs;
}

/** "Lecture :" sentence under a row of a quote line's recipe. */
function AideLecture({ composant: c, quantiteLigne: Q, uniteLigne }: { composant: Composant; quantiteLigne?: number; uniteLigne?: string }) {
  if (Q === undefined || !Number.isFinite(Q) || !(Q > 0)) return null;
  const U = uniteLigne || "unité";
  const X = typeof c.quantite === "number" && Number.isFinite(c.quantite) ? c.quantite : 0;
  const mo = c.type === "main_oeuvre";
  const P = mo && typeof c.effectif_travailleurs === "number" ? c.effectif_travailleurs : 1;
  const n = (v: number) => <Nombre valeur={v} decimales={2} />;
  const unite = c.unite || "u";
  const astuce = c.type === "materiau" && unite === "u" && (uniteLigne === "m2" || uniteLigne === "m²") && X === 1;
  return (
    <div data-testid="aide-lecture" className="mt-2 rounded border border-slate-200 bg-slate-50 px-2 py-1 text-xs text-slate-600">
      {mo ? (
        <p>
          Lecture : {n(X)}{"\u00a0"}h de main-d'œuvre pour 1 {U}
          {P > 1 && <> × {P} personne(s)</>} → sur la ligne ({n(Q)}{"\u00a0"}{U}) : {n(X)} × {n(Q)}
          {P > 1 && <> × {P}</>} = {n(X * Q * P)}{"\u00a0"}h au total.
        </p>
      ) : (
        <p>
          Lecture : {n(X)}{"\u00a0"}{unite} de ce composant pour 1 {U} → sur la ligne ({n(Q)}{"\u00a0"}{U}) : {n(X)} × {n(Q)} = {n(X * Q)}
          {"\u00a0"}{unite} consommés au total.
        </p>
      )}
      {astuce && <p>Astuce : un pot qui couvre 10 m² → saisir 0,1 (pas 1), sinon cela compte 1 pot par m².</p>}
    </div>
  );
}

/** Creates a catalogue record from a recipe row: a link, then the record's form and its two buttons. */
function CreationAuCatalogue<T extends { id: string; cree_le?: number; nom: string }>(props: {
  libelle: string;
  classeLien: string;
  vide: () => T | Promise<T>;
  creer: (sansId: Omit<T, "id" | "cree_le">) => Promise<T>;
  onCree: (cree: T) => void;
  formulaire: (brouillon: T, changer: (suivant: T) => void) => ReactNode;
}) {
  const [brouillon, setBrouillon] = useState<T | null>(null);
  if (!brouillon) {
    const ouvrir = () => {
      const vide = props.vide();
      if (vide instanceof Promise) void vide.then(setBrouillon);
      else setBrouillon(vide);
    };
    return (
      <button type="button" className={props.classeLien} onClick={ouvrir}>
        {props.libelle}
      </button>
    );
  }
  const enregistrer = () => {
    if (!brouillon.nom.trim()) return;
    const { id: _id, cree_le: _cree, ...sansId } = brouillon;
    void props.creer(sansId).then((cree) => {
      setBrouillon(null);
      props.onCree(cree);
    });
  };
  return (
    <div className="mt-2 space-y-2 rounded border border-blue-200 bg-blue-50/40 p-2">
      {props.formulaire(brouillon, setBrouillon)}
      <div className="flex gap-2">
        <button type="button" className={CLASSE_BOUTON_PRINCIPAL} onClick={enregistrer}>Enregistrer au catalogue</button>
        <button type="button" className={CLASSE_BOUTON_SECONDAIRE} onClick={() => setBrouillon(null)}>Annuler</button>
      </div>
    </div>
  );
}

function CreationMateriau({ creer, onCree }: { creer: NonNullable<ComposantOuvrageEditorProps["onCreerMateriau"]>; onCree: (m: MateriauCatalogue) => void }) {
  return (
    <CreationAuCatalogue<MateriauCatalogue>
      libelle="+ Nouveau matériau dans le catalogue"
      classeLien="mt-1 text-xs text-blue-700 underline"
      vide={() => ({ ...NOUVEAU_MATERIAU, frais_transport_pct: 0, frais_manutention_pct: 0, pertes_pct: 0 })}
      creer={creer}
      onCree={onCree}
      formulaire={(m, changer) => <MateriauEditorForm materiau={m} onChange={changer} showDescription={false} />}
    />
  );
}

function CreationEngin({ creer, onCree }: { creer: NonNullable<ComposantOuvrageEditorProps["onCreerEngin"]>; onCree: (e: EnginCatalogue) => void }) {
  return (
    <CreationAuCatalogue<EnginCatalogue>
      libelle="+ Nouvel engin / véhicule au catalogue"
      classeLien="mt-1 block text-xs text-blue-700 underline"
      vide={() => invoke<EnginCatalogue>("pricing/enginVide")}
      creer={creer}
      onCree={onCree}
      formulaire={(e, changer) => <EnginForm engin={e} onChange={changer} />}
    />
  );
}
