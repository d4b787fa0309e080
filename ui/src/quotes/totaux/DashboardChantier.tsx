// The "Dashboard chantier" tab: tiles, price structure, purchases by supplier, shopping list.
import { AlertTriangle } from "lucide-react";
import { type ReactNode, useEffect, useState } from "react";
import { journaliserErreur } from "../../core/erreurs";
import { Montant } from "../../core/formats";
import type { BesoinMateriau } from "../../core/records";
import { type Derives, lireBesoins } from "../editeur/session";
import { AchatsFournisseurs } from "./AchatsFournisseurs";
import { AnneauPrix } from "./AnneauPrix";
import { texteDecimales } from "../../ui/nombreSaisi";

const BADGE = {
  faible: "bg-red-100 text-red-800",
  moyenne: "bg-amber-100 text-amber-800",
  bonne: "bg-emerald-100 text-emerald-800",
};

function Tuile({ titre, valeur, children }: { titre: string; valeur: ReactNode; children: ReactNode }) {
  return (
    <div className="rounded-lg border border-slate-200 bg-white p-4" data-tuile={titre}>
      <p className="text-xs font-medium text-slate-500">{titre}</p>
      <p className="mt-1 text-xl font-semibold text-slate-900 tabular-nums">{valeur}</p>
      <div className="mt-1 text-xs text-slate-500">{children}</div>
    </div>
  );
}

function Carte({ titre, children }: { titre: string; children: ReactNode }) {
  return (
    <section className="rounded-lg border border-slate-200 bg-white p-4">
      <h3 className="mb-3 font-semibold text-slate-900">
        {titre} <span className="text-xs font-normal text-slate-500">HT</span>
      </h3>
      {children}
    </section>
  );
}

/** The session's bill of materials, asked of the host while shown and again when a patch announces a change. */
function useBesoins(sessionId: string, version: number): readonly BesoinMateriau[] {
  const [besoins, setBesoins] = useState<readonly BesoinMateriau[]>([]);
  useEffect(() => {
    let actif = true;
    lireBesoins(sessionId).then(
      (r) => actif && setBesoins(r.besoins),
      (e: unknown) => journaliserErreur(e),
    );
    return () => {
      actif = false;
    };
  }, [sessionId, version]);
  return besoins;
}

export function DashboardChantier({ derives, sessionId, besoinsVersion }: { derives: Derives; sessionId: string; besoinsVersion: number }) {
  const besoins = useBesoins(sessionId, besoinsVersion);
  const x = derives.textes;
  const niveau = derives.niveauMarge;
  const tauxHoraire = derives.tauxHoraire;
  return (
    <div className="space-y-4" data-testid="dashboard-chantier">
      <div className="grid grid-cols-1 gap-3 sm:grid-cols-2 xl:grid-cols-4">
        <Tuile titre="Prix client HT (facturé)" valeur={x.total_vente_ht}>
          Avant remise : {x.total_pv_ht} · TTC : {x.total_vente_ttc}
        </Tuile>
        <Tuile titre="Coût direct total" valeur={x.total_cout_ht}>
          dont matériaux : {x.cout_materiaux_ht}
        </Tuile>
        <Tuile titre="Marge brute HT" valeur={x.marge_brute_ht}>
          <span
            data-testid="badge-marge"
            data-niveau={niveau}
            title="Prix client HT − coût direct (hors TVA)"
            className={`inline-flex items-center gap-1 rounded-full px-2 py-0.5 font-medium ${BADGE[niveau]}`}
          >
            {niveau === "faible" && <AlertTriangle size={12} aria-hidden="true" />}
            {x.marge_pct} % du P.V. HT
          </span>
        </Tuile>
        <Tuile titre="Main d’œuvre" valeur={`${x.heures_main_oeuvre} h`}>
          @ {tauxHoraire} €/h interne
        </Tuile>
      </div>
      <div className="grid grid-cols-1 gap-4 lg:grid-cols-2">
        <Carte titre="Structure du prix client">
          <AnneauPrix segments={derives.anneau} textes={x.anneau} />
        </Carte>
        <Carte titre="Achats par fournisseur">
          <AchatsFournisseurs achats={derives.achats} textes={x.achats} />
        </Carte>
      </div>
      <ListeCourses besoins={besoins} />
    </div>
  );
}

function ListeCourses({ besoins }: { besoins: readonly BesoinMateriau[] }) {
  return (
    <section className="rounded-lg border border-slate-200 bg-white p-4">
      <h3 className="mb-3 font-semibold text-slate-900">Liste de courses estimée</h3>
      {besoins.length === 0 ? (
        <p className="text-sm text-slate-500">Ajoutez des ouvrages comportant des matériaux pour voir la liste des achats.</p>
      ) : (
        <table className="w-full text-sm" data-testid="liste-courses">
          <thead className="text-left text-xs uppercase tracking-wide text-slate-500">
            <tr>
              <th className="px-2 py-1">Matériau</th>
              <th className="px-2 py-1">Fournisseur</th>
              <th className="px-2 py-1 text-right">Quantité</th>
              <th className="px-2 py-1 text-right">PU HT</th>
              <th className="px-2 py-1 text-right">Total HT</th>
            </tr>
          </thead>
          <tbody className="divide-y divide-slate-100">
            {besoins.map((b, i) => (
              <tr key={`${b.materiau_id ?? b.nom}-${i}`}>
                <td className="px-2 py-1">{b.nom}</td>
                <td className="px-2 py-1">{b.fournisseur || "—"}</td>
                <td className="px-2 py-1 text-right tabular-nums">{texteDecimales(b.quantite, 2)} {b.unite}</td>
                <td className="px-2 py-1 text-right tabular-nums"><Montant valeur={b.prix_unitaire_ht} /></td>
                <td className="px-2 py-1 text-right tabular-nums"><Montant valeur={b.total_ht} /></td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
    </section>
  );
}
