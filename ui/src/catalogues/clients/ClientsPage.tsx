// The client file: people and organisations the user quotes for.
import { useState } from "react";
import { Users } from "lucide-react";
import { useTable } from "../../core/useTable";
import { EmptyState } from "../../ui/EmptyState";
import { PageHeader } from "../../ui/PageHeader";
import { CLASSE_CELLULE } from "../../ui/styles";
import { ActionsLigne } from "../ActionsLigne";
import type { ClientCatalogue } from "../types";
import { ClientDialog } from "./ClientDialog";
import { enregistrerClient, listerClients, NOUVEAU_CLIENT, supprimerClient } from "./depot";
import { BoutonAjouter, CLASSE_RANGEE, TableauCatalogue } from "../edition";

export default function ClientsPage() {
  const clients = useTable("clients", listerClients).donnees;
  const [edite, setEdite] = useState<ClientCatalogue | null>(null);

  return (
    <div>
      <PageHeader
        title="Clients"
        actions={<BoutonAjouter libelle="Nouveau client" onClick={() => setEdite(NOUVEAU_CLIENT)} />}
      />

      {clients === undefined ? null : clients.length === 0 ? (
        <EmptyState icon={Users} title="Aucun client" description="Ajoutez vos clients pour les associer à vos devis." />
      ) : (
        <TableauCatalogue colonnes={["Nom", "Type", "Région", "Téléphone", "Email"]}>
          {clients.map((c) => (
            <tr key={c.id} className={CLASSE_RANGEE}>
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
        </TableauCatalogue>
      )}

      {edite && (
        <ClientDialog
          key={edite.id || "nouveau"}
          client={edite}
          onClose={() => setEdite(null)}
          onSave={enregistrerClient}
        />
      )}
    </div>
  );
}
