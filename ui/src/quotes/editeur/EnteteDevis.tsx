// The header card: site name, client, region, client type, discount, the quote's own markup
// percentages and its status.
import { Plus } from "lucide-react";
import { memo } from "react";
import type { Client, Devis, ParametresMarge } from "../../core/records";
import { STATUTS_DEVIS, useListesDevis } from "../statuts";
import { CLASSE_CHAMP, ChampNombreValide } from "./champs";
import { ENTETE } from "./session";
import { useRefus } from "./refus";
import { Options, optionsTelles } from "../../ui/Options";

export interface ActionsEntete {
  setField: <K extends keyof Devis>(champ: K, valeur: Devis[K] | undefined) => void;
  setPricingPct: (champ: keyof ParametresMarge, valeur: number | undefined) => void;
  selectionnerClient: (client: Client | null) => void;
  creerClientRapide: () => void;
}

const POURCENTAGES: {
  champ: keyof ParametresMarge;
  libelle: string;
  note: string;
  titre: string;
}[] = [
  {
    champ: "frais_chantier_pct",
    libelle: "Frais de chantier %",
    note: "F.C — % du D.S",
    titre: "Encadrement, installation de chantier — % du déboursé sec",
  },
  {
    champ: "frais_generaux_pct",
    libelle: "Frais généraux %",
    note: "F.G — % du D.S",
    titre: "Siège, gestion — % du déboursé sec",
  },
  {
    champ: "frais_operation_pct",
    libelle: "Frais d'opération %",
    note: "F.op — % du D.S",
    titre: "Frais de marché, bureau de contrôle — % du déboursé sec",
  },
  {
    champ: "benefice_aleas_pct",
    libelle: "Marge & aléas %",
    note: "B&a — % du C.R",
    titre: "Bénéfice artisan + provisions — % du coût de revient",
  },
];

function Etiquette({ texte, children }: { texte: string; children: React.ReactNode }) {
  return (
    <label className="flex flex-col gap-1 text-xs font-medium text-slate-600">
      <span>{texte}</span>
      {children}
    </label>
  );
}

export const EnteteDevis = memo(function EnteteDevis({
  projet,
  pourcentages,
  clients,
  actions,
}: {
  projet: Devis;
  /** The quote's own percentages, else the company's: as the host prices the quote. */
  pourcentages: Record<string, number>;
  clients: Client[];
  actions: ActionsEntete;
}) {
  const { regions, typesClient } = useListesDevis();
  const refusRemise = useRefus(ENTETE, "remise_globale_pct");
  const refusPct: Record<string, ReturnType<typeof useRefus>> = {
    frais_chantier_pct: useRefus(ENTETE, "pricing.frais_chantier_pct"),
    frais_generaux_pct: useRefus(ENTETE, "pricing.frais_generaux_pct"),
    frais_operation_pct: useRefus(ENTETE, "pricing.frais_operation_pct"),
    benefice_aleas_pct: useRefus(ENTETE, "pricing.benefice_aleas_pct"),
  };
  return (
    <section id="guide-devis-entete" className="space-y-4 rounded-xl border border-slate-200 bg-white p-4 shadow-sm">
      <div className="grid gap-3 sm:grid-cols-2 lg:grid-cols-5">
        <div className="lg:col-span-2">
          <Etiquette texte="Nom du chantier">
            <input
              type="text"
              className={CLASSE_CHAMP}
              value={projet.nom_chantier}
              onChange={(e) => actions.setField("nom_chantier", e.target.value)}
            />
          </Etiquette>
        </div>
        <Etiquette texte="Client">
          <span className="flex gap-1">
            <select
              aria-label="Client"
              className={CLASSE_CHAMP}
              value={projet.client_id ?? ""}
              onChange={(e) => actions.selectionnerClient(clients.find((c) => c.id === e.target.value) ?? null)}
            >
              <option value="">— Aucun —</option>
              {clients.map((c) => (
                <option key={c.id} value={c.id}>
                  {c.nom}
                </option>
              ))}
              {projet.client_id && !clients.some((c) => c.id === projet.client_id) && (
                <option value={projet.client_id}>{projet.client_snapshot?.nom ?? "Client"}</option>
              )}
            </select>
            <button
              type="button"
              title="Créer rapidement"
              aria-label="Créer rapidement"
              onClick={actions.creerClientRapide}
              className="rounded-md border border-slate-300 px-2 text-slate-600 hover:bg-slate-50"
            >
              <Plus size={16} aria-hidden="true" />
            </button>
          </span>
        </Etiquette>
        <Etiquette texte="Région">
          <select
            className={CLASSE_CHAMP}
            value={projet.region ?? ""}
            onChange={(e) => actions.setField("region", e.target.value || undefined)}
          >
            <Options options={optionsTelles(regions)} vide="— Non spécifiée —" />
          </select>
        </Etiquette>
        <Etiquette texte="Type client">
          <select
            className={CLASSE_CHAMP}
            value={projet.type_client ?? ""}
            onChange={(e) => actions.setField("type_client", e.target.value || undefined)}
          >
            <Options options={typesClient.map((t) => ({ valeur: t.code, libelle: t.libelle }))} vide="—" />
          </select>
        </Etiquette>
      </div>

      <div className="grid gap-3 sm:grid-cols-3 lg:grid-cols-5">
        <Etiquette texte="Remise %">
          <ChampNombreValide
            className={CLASSE_CHAMP}
            valeur={projet.remise_globale_pct}
            onValider={(v) => actions.setField("remise_globale_pct", v ?? 0)}
            refus={refusRemise}
            aria-label="Remise %"
          />
        </Etiquette>
        {POURCENTAGES.map((p) => (
          <label key={p.champ} title={p.titre} className="flex flex-col gap-1 text-xs font-medium text-slate-600">
            <span>{p.libelle}</span>
            <ChampNombreValide
              className={CLASSE_CHAMP}
              valeur={pourcentages[p.champ]}
              onValider={(v) => actions.setPricingPct(p.champ, v)}
              refus={refusPct[p.champ]}
              aria-label={p.libelle}
            />
            <span className="text-[11px] font-normal text-slate-400">{p.note}</span>
          </label>
        ))}
      </div>

      <div className="flex flex-wrap items-center gap-2">
        <span className="text-sm font-medium text-slate-600">Statut :</span>
        {STATUTS_DEVIS.map((s) => {
          const choisi = s.code === projet.statut;
          return (
            <button
              key={s.code}
              type="button"
              aria-pressed={choisi}
              onClick={() => actions.setField("statut", s.code)}
              className={`rounded-full px-3 py-1 text-xs font-medium ${s.badge} ${choisi ? `ring-2 ${s.anneau}` : "opacity-50 hover:opacity-80"}`}
            >
              {s.libelle}
            </button>
          );
        })}
      </div>
    </section>
  );
});
