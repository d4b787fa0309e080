// The client file: people and organisations the user quotes for.
import { useState } from "react";
import { Plus, Users } from "lucide-react";
import { invoke } from "../../bridge";
import { useTable } from "../../core/useTable";
import { EmptyState } from "../../ui/EmptyState";
import { PageHeader } from "../../ui/PageHeader";
import { CLASSE_BOUTON_PRINCIPAL, CLASSE_CELLULE, CLASSE_ENTETE_COLONNE, CLASSE_TABLEAU } from "../../ui/styles";
import { ActionsLigne } from "../ActionsLigne";
import type { ClientCatalogue } from "../types";
import { ClientDialog } from "./ClientDialog";

const NOUVEAU_CLIENT: ClientCatalogue = { id: "", nom: "", cree_le: 0 };

const listerClients = () => invoke<ClientCatalogue[]>("repo/clients/list");

/** A new client goes without `id` and `cree_le`, which the store assigns. */
function enregistrerClient(c: ClientCatalogue): Promise<ClientCatalogue> {
  const { id, cree_le, ...reste } = c;
  return invoke<ClientCatalogue>("repo/clients/upsert", { client: id ? { ...reste, id, cree_le } : reste });
}

function supprimerClient(c: ClientCatalogue): void {
  invoke("repo/clients/delete", { id: c.id }).catch((e: unknown) => console.error("[merovak] Échec suppression client", e));
}

export default function ClientsPage() {
  const clients = useTable("clients", listerClients).donnees;
  const [edite, setEdite] = useState<ClientCatalogue | null>(null);

  return (
    <div>
      <PageHeader
        title="Clients"
        actions={
          <button type="button" className={CLASSE_BOUTON_PRINCIPAL} onClick={() => setEdite(NOUVEAU_CLIENT)}>
            <Plus size={16} aria-hidden="true" />
            Nouveau client
          </button>
        }
      />

      {clients === undefined ? null : clients.length === 0 ? (
        <EmptyState icon={Users} title="Aucun client" description="Ajoutez vos clients pour les associer à vos devis." />
      ) : (
        <div className="overflow-x-auto rounded-xl border border-slate-200 bg-white shadow-sm">
          <table className={CLASSE_TABLEAU}>
            <thead className="border-b border-slate-200 bg-slate-50">
              <tr>
                <th className={CLASSE_ENTETE_COLONNE}>Nom</th>
                <th className={CLASSE_ENTETE_COLONNE}>Type</th>
                <th className={CLASSE_ENTETE_COLONNE}>Région</th>
                <th className={CLASSE_ENTETE_COLONNE}>Téléphone</th>
                <th className={CLASSE_ENTETE_COLONNE}>Email</th>
                <th className={CLASSE_ENTETE_COLONNE}>
                  <span className="sr-only">Actions</span>
                </th>
              </tr>
            </thead>
            <tbody>
              {clients.map((c) => (
                <tr key={c.id} className="border-b border-slate-100 last:border-0 hover:bg-slate-50">
                  <td className={`${CLASSE_CELLULE} font-medium text-slate-900`}>{c.nom}</td>
                  <td className={CLASSE_CELLULE}>{c.type_client || "—"}</td>
                  <td className={CLASSE_CELLULE}>{c.region || "—"}</td>
                  <td className={CLASSE_CELLULE}>{c.telephone || "—"}</td>
                  <td className={CLASSE_CELLULE}>{c.email || "—"}</td>
                  <td className={`${CLASSE_CELLULE} w-24`}>
                    <ActionsLigne onModifier={() => setEdite(c)} onSupprimer={() => supprimerClient(c)} />
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      )}

      {edite && (
        <ClientDialog
          key={edite.id || "nouveau"}
          client={edite}
          onClose={() => setEdite(null)}
          onSave={async (c) => {
            await enregistrerClient(c);
          }}
        />
      )}
    </div>
  );
}
