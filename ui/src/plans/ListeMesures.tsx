// The measurements of the current page: label, quantity, height, line link and deletion. Every
// change is a host command; the host recomputes quantities and feeds the quote's lines.
import { Trash2 } from "lucide-react";
import { useEffect, useState } from "react";
import { Nombre } from "../core/formats";
import type { LigneDevis } from "../core/records";
import { lireNombreSaisi } from "../ui/nombreSaisi";
import type { ChangementMesure, MesurePlan } from "./depot";
import { sorte } from "./sortes";

const CHAMP = "w-full rounded border border-slate-300 px-2 py-1 text-sm";

/** "{numero} · {designation}", "{designation}" without number, "Ligne" without designation. */
export function libelleLigne(l: LigneDevis): string {
  const designation = l.designation || "Ligne";
  return l.numero ? `${l.numero} · ${designation}` : designation;
}

function ChampTexte(props: { valeur: string; placeholder: string; label: string; onCommit: (texte: string) => void }) {
  const [texte, setTexte] = useState(props.valeur);
  useEffect(() => setTexte(props.valeur), [props.valeur]);
  return (
    <input
      className={CHAMP}
      value={texte}
      placeholder={props.placeholder}
      aria-label={props.label}
      onChange={(e) => setTexte(e.target.value)}
      onBlur={() => props.onCommit(texte)}
      onKeyDown={(e) => e.key === "Enter" && (e.target as HTMLInputElement).blur()}
    />
  );
}

export const QUESTION_PILOTER = "Laisser le plan piloter la quantité de cette ligne ?";

/** The link to line `id` (none: unlinked). A line whose quantity the user typed keeps it unless they
 * hand it back to the plan. */
export function lienVers(lignes: LigneDevis[], id: string): ChangementMesure {
  if (!id) return { feeds_ligne_id: null };
  const tapee = lignes.find((l) => l.id === id)?.quantite_pilotee_par_plan === false;
  return tapee && window.confirm(QUESTION_PILOTER) ? { feeds_ligne_id: id, piloter: true } : { feeds_ligne_id: id };
}

const LIBELLE_HAUTEUR: Partial<Record<MesurePlan["kind"], string>> = {
  length: "Hauteur (m) → m²",
  area: "Hauteur (m) → m³",
  volume: "Hauteur (m)",
};

function EntreeMesure(props: {
  mesure: MesurePlan;
  choisie: boolean;
  lignes: LigneDevis[];
  onChoisir: () => void;
  onModifier: (c: ChangementMesure) => void;
  onSupprimer: () => void;
}) {
  const m = props.mesure;
  const { libelle, couleur } = sorte(m.kind);
  const libelleHauteur = LIBELLE_HAUTEUR[m.kind];
  return (
    <li
      data-testid="mesure"
      onClick={props.onChoisir}
      className={`space-y-2 rounded-lg border p-2 text-sm ${props.choisie ? "border-blue-400 bg-blue-50" : "border-slate-200 bg-white"}`}
    >
      <div className="flex items-center gap-2">
        <span className="h-3 w-3 shrink-0 rounded-full" style={{ background: couleur }} aria-hidden="true" />
        <ChampTexte
          valeur={m.label ?? ""}
          placeholder={libelle}
          label="Nom de la mesure"
          onCommit={(texte) => {
            const nom = texte.trim();
            if (nom !== (m.label ?? "")) props.onModifier({ label: nom || null });
          }}
        />
        <span className="whitespace-nowrap tabular-nums" data-testid="quantite-mesure">
          <Nombre valeur={m.quantity} decimales={m.kind === "count" ? 0 : 2} /> {m.unit}
        </span>
        <button
          type="button"
          title="Supprimer la mesure"
          aria-label="Supprimer la mesure"
          className="rounded p-1 text-slate-500 hover:bg-red-50 hover:text-red-600"
          onClick={(e) => {
            e.stopPropagation();
            props.onSupprimer();
          }}
        >
          <Trash2 size={14} aria-hidden="true" />
        </button>
      </div>
      <span className="inline-block rounded bg-slate-100 px-1.5 py-0.5 text-xs text-slate-600">{libelle}</span>
      {libelleHauteur && (
        <label className="flex items-center gap-2 text-xs text-slate-600">
          {libelleHauteur}
          <ChampTexte
            valeur={m.height === undefined ? "" : String(m.height)}
            placeholder="0"
            label={libelleHauteur}
            onCommit={(texte) => {
              if (texte.trim() === "") return;
              const h = lireNombreSaisi(texte);
              if (Number.isFinite(h) && h !== m.height) props.onModifier({ height: h });
            }}
          />
        </label>
      )}
      <select
        className={CHAMP}
        aria-label="Ligne du devis alimentée"
        value={m.feeds_ligne_id ?? ""}
        onChange={(e) => props.onModifier(lienVers(props.lignes, e.target.value))}
      >
        <option value="">— Non liée —</option>
        {props.lignes.map((l) => (
          <option key={l.id} value={l.id}>
            {libelleLigne(l)}
          </option>
        ))}
      </select>
    </li>
  );
}

export function ListeMesures(props: {
  page: number;
  mesures: MesurePlan[];
  selection: string | null;
  lignes: LigneDevis[];
  onChoisir: (id: string) => void;
  onModifier: (id: string, c: ChangementMesure) => void;
  onSupprimer: (m: MesurePlan) => void;
}) {
  return (
    <section className="space-y-2">
      <h2 className="text-sm font-semibold text-slate-800">Mesures — page {props.page}</h2>
      {props.mesures.length === 0 ? (
        <p className="text-sm text-slate-500">Aucune mesure sur cette page. Choisissez un outil et tracez sur le plan.</p>
      ) : (
        <ul className="space-y-2">
          {props.mesures.map((m) => (
            <EntreeMesure
              key={m.id}
              mesure={m}
              choisie={props.selection === m.id}
              lignes={props.lignes}
              onChoisir={() => props.onChoisir(m.id)}
              onModifier={(c) => props.onModifier(m.id, c)}
              onSupprimer={() => props.onSupprimer(m)}
            />
          ))}
        </ul>
      )}
    </section>
  );
}
