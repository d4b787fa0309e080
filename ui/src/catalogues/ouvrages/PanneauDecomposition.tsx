// The unit price of a work package from direct cost to selling price, as the host decomposes it, with
// the package's own markup percentages; a percentage typed back to the company default is dropped by
// the host.
import { useEffect, useState } from "react";
import { Montant, Nombre } from "../../core/formats";
import { journaliserErreur } from "../../core/erreurs";
import type { Parametres } from "../../core/records";
import { TermeBtp } from "../../ui/TermeBtp";
import { decomposerOuvrage, fixerSurchargeOuvrage, type CleMarge, type Decomposition, type OuvrageCatalogue } from "./depot";
import { texteDecimales, texteNombre } from "../../ui/nombreSaisi";

const DEFAUTS: Record<CleMarge, keyof Parametres> = {
  frais_chantier_pct: "frais_chantier_pct_defaut",
  frais_operation_pct: "frais_operation_pct_defaut",
  frais_generaux_pct: "frais_generaux_pct_defaut",
  benefice_aleas_pct: "benefice_aleas_pct_defaut",
};

function Ligne({ libelle, sous, montant, gras = false }: { libelle: string; sous?: React.ReactNode; montant: number; gras?: boolean }) {
  return (
    <div className={`flex items-start justify-between gap-3 py-1 ${gras ? "border-t border-slate-200 font-semibold" : ""}`}>
      <div>
        <p>{libelle}</p>
        {sous && <p className="text-xs text-slate-500">{sous}</p>}
      </div>
      <span className="tabular-nums"><Montant valeur={montant} /></span>
    </div>
  );
}

export function PanneauDecomposition({ ouvrage, params, onChange }: { ouvrage: OuvrageCatalogue; params: Parametres; onChange: (o: OuvrageCatalogue) => void }) {
  const [d, setD] = useState<Decomposition | null>(null);
  const cle = JSON.stringify(ouvrage);
  useEffect(() => {
    let actif = true;
    decomposerOuvrage(ouvrage).then((r) => actif && setD(r), (e: unknown) => journaliserErreur(e));
    return () => {
      actif = false;
    };
    // `cle` stands for the whole package.
  }, [cle]);
  const pricing = ouvrage.pricing ?? {};
  const surcharges = Object.keys(pricing).length > 0;
  const fixer = (c: CleMarge, valeur: number | null) => void fixerSurchargeOuvrage(ouvrage, c, valeur).then(onChange, (e: unknown) => journaliserErreur(e));

  const pct = (c: CleMarge, libelle: string) => {
    const defaut = Number(params[DEFAUTS[c]] ?? 0);
    const valeur = pricing[c] ?? d?.prixDecompose[c] ?? defaut;
    return (
      <div className="flex items-center justify-between gap-2 py-1">
        <span>{libelle}</span>
        <span className="flex items-center gap-1">
          <input
            key={`${c}:${valeur}`}
            type="number"
            step={0.5}
            aria-label={libelle}
            defaultValue={valeur}
            className="w-20 rounded border border-slate-300 px-1.5 py-0.5 text-right"
            onBlur={(e) => {
              const t = e.currentTarget.value.trim();
              const n = t === "" ? 0 : Number(t);
              if (n !== valeur) fixer(c, Number.isFinite(n) ? n : null);
            }}
            onKeyDown={(e) => e.key === "Enter" && e.currentTarget.blur()}
          />
          %
          {pricing[c] !== undefined && (
            <button type="button" title={`Valeur par défaut: ${defaut}%`} aria-label={`Valeur par défaut: ${defaut}%`} className="px-1 text-blue-700" onClick={() => fixer(c, null)}>
              ⤺
            </button>
          )}
        </span>
      </div>
    );
  };

  if (!d) return null;
  const p = d.prixDecompose;
  const taux = params.taux_horaire_moyen ?? 0;
  return (
    <section data-testid="decomposition" className="space-y-3 text-sm">
      <div className="flex items-center justify-between">
        <h3 className="font-semibold text-slate-900">Décomposition du prix unitaire</h3>
        {surcharges && (
          <button type="button" className="text-xs text-blue-700 underline" title="Réinitialiser aux valeurs par défaut de l'entreprise" onClick={() => onChange({ ...ouvrage, pricing: undefined })}>
            Réinitialiser
          </button>
        )}
      </div>
      <div className="rounded border border-slate-200 p-2">
        <p className="font-semibold">Déboursé Sec (D.S) <span className="text-xs font-normal text-slate-500">Coûts directs</span></p>
        <Ligne libelle="Matériaux" sous="prix achat + transport + manutention + pertes" montant={p.cout_matieres_ht ?? 0} />
        <Ligne
          libelle="Main d'œuvre"
          sous={taux > 0 ? `${texteDecimales(d.heures ?? 0, 2)} h × ${texteNombre(taux)} €/h` : "dérivé de la recette ouvrage"}
          montant={p.cout_main_oeuvre_ht ?? 0}
        />
        {(p.cout_materiel_ht ?? 0) > 0 && <Ligne libelle="Matériel" sous="engins, outils" montant={p.cout_materiel_ht!} />}
        {(p.cout_sous_traitance_ht ?? 0) > 0 && <Ligne libelle="Sous-traitance" sous="sous-traitant" montant={p.cout_sous_traitance_ht!} />}
        <Ligne libelle="Total D.S" montant={p["deboursé_sec"] ?? 0} gras />
      </div>
      <div className="rounded border border-slate-200 p-2">
        <p className="font-semibold">Frais de Chantier (F.C) <span className="text-xs font-normal text-slate-500">encadrement, installation/repliement, frais non affectables</span></p>
        {pct("frais_chantier_pct", "% du D.S")}
        <Ligne libelle="= Coût de Production" montant={p.cout_production ?? 0} gras />
      </div>
      <div className="rounded border border-slate-200 p-2">
        <p className="font-semibold">Overhead <span className="text-xs font-normal text-slate-500">frais d'opération + frais généraux entreprise</span></p>
        {pct("frais_operation_pct", "F.op (% D.S) — frais marché, bureau contrôle")}
        {pct("frais_generaux_pct", "F.G (% D.S) — siège, gestion")}
        <p className="text-xs text-slate-500">= <Montant valeur={p.overhead_ht ?? 0} /> (F.op + F.G sur D.S)</p>
        <Ligne libelle="= Coût de Revient" montant={p.cout_revient ?? 0} gras />
      </div>
      <div className="rounded border border-slate-200 p-2">
        <p className="font-semibold">Bénéfice &amp; Aléas (B&amp;a) <span className="text-xs font-normal text-slate-500">marge artisan + provisions imprévus</span></p>
        {pct("benefice_aleas_pct", "% du Coût de Revient")}
        <Ligne libelle="Bénéfice & Aléas" montant={p.benefice_aleas_ht ?? 0} />
      </div>
      <div className="flex items-end justify-between rounded bg-blue-50 p-2">
        <div>
          <p className="font-semibold text-blue-900">Prix de Vente HT</p>
          <p className="text-xs text-blue-800" data-testid="coefficient-k">Coefficient K = {texteDecimales(p.coefficient_k ?? 0, 3)}</p>
        </div>
        <p className="text-lg font-bold text-blue-900">
          <Montant valeur={p.prix_vente_ht ?? 0} /> <span className="text-sm font-normal">/ {ouvrage.unite}</span>
        </p>
      </div>
      <div className="rounded border border-slate-200 p-2">
        <p className="font-semibold">Détail du calcul</p>
        <p className="text-xs text-slate-500">Du coût direct au prix de vente unitaire (catalogue ouvrage).</p>
        <ol className="mt-1 space-y-1">
          {d.etapes.map((e) => (
            <li key={e.id} className={`flex items-center justify-between gap-2 ${e.relation ? "pl-4" : ""}`}>
              <span>
                {e.label}
                {e.relation && (
                  <span className="ml-2 rounded bg-slate-100 px-1 text-xs text-slate-600">{e.relation === "EstLaSommeDe" ? "somme des postes" : "inclut"}</span>
                )}
                <span className="ml-2 text-xs text-slate-500">{e.formule}</span>
              </span>
              <span className="tabular-nums"><Montant valeur={e.montant} /></span>
            </li>
          ))}
        </ol>
        <p className="mt-1 text-xs">
          <TermeBtp cle="coefficient" aide /> <Nombre valeur={p.coefficient_k ?? 0} decimales={3} />
        </p>
      </div>
    </section>
  );
}
