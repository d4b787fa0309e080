// The client file: people and organisations the user quotes for.
import { useState } from "react";
import { Plus, Users } from "lucide-react";
import { useTable } from "../../core/useTable";
import { EmptyState } from "../../ui/EmptyState";
import { PageHeader } from "../../ui/PageHeader";
import { CLASSE_BOUTON_PRINCIPAL, CLASSE_CELLULE, CLASSE_TABLEAU } from "../../ui/styles";
import { ActionsLigne } from "../ActionsLigne";
import type { ClientCatalogue } from "../types";
import { ClientDialog } from "./ClientDialog";
import { enregistrerClient, listerClients, NOUVEAU_CLIENT, supprimerClient } from "./depot";
import { EnteteTableau } from "../EnteteTableau";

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
            <EnteteTableau colonnes={["Nom", "Type", "Région", "Téléphone", "Email"]} />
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
