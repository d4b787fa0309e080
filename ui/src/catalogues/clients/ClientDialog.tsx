// The client dialog: segment and region are optional, "—" removes them.
import { useRef, useState } from "react";
import { useEnregistrement } from "../../ui/useEnregistrement";
import { useListesDevis } from "../../quotes/statuts";
import { Champ } from "../../ui/Champ";
import { Dialogue } from "../../ui/Dialogue";
import { CLASSE_BOUTON_PRINCIPAL, CLASSE_BOUTON_SECONDAIRE, CLASSE_CHAMP } from "../../ui/styles";
import { avecChamp, type ClientCatalogue } from "../types";

type ChampTexte = "telephone" | "email" | "adresse" | "notes" | "type_client" | "region" | "siret";

/** An emptied optional field is removed rather than stored empty. */
function avecOptionnel(c: ClientCatalogue, champ: ChampTexte, texte: string): ClientCatalogue {
  return avecChamp(c, champ, texte === "" ? undefined : texte);
}

export function ClientDialog({
  client,
  onClose,
  onSave,
}: {
  client: ClientCatalogue;
  onClose: () => void;
  onSave: (client: ClientCatalogue) => Promise<void>;
}) {
  const [c, setC] = useState(client);
  const { regions, typesClient } = useListesDevis();
  const dernier = useRef(c);
  const changer = (suivant: ClientCatalogue) => {
    dernier.current = suivant;
    setC(suivant);
  };
  const { enregistrer, enCours, erreur } = useEnregistrement(async () => {
    if (dernier.current.nom === "") return;
    await onSave(dernier.current);
    onClose();
  });

  return (
    <Dialogue
      titre={client.id ? "Modifier le client" : "Nouveau client"}
      onFermer={onClose}
      erreur={erreur}
      pied={
        <>
          <button type="button" className={CLASSE_BOUTON_SECONDAIRE} onClick={onClose}>
            Annuler
          </button>
          <button type="button" className={CLASSE_BOUTON_PRINCIPAL} disabled={c.nom === "" || enCours} onClick={enregistrer}>
            Enregistrer
          </button>
        </>
      }
    >
      <div className="space-y-4">
        <Champ libelle="Nom">
          {(id) => <input id={id} className={CLASSE_CHAMP} value={c.nom} onChange={(e) => changer({ ...c, nom: e.target.value })} />}
        </Champ>
        <div className="grid grid-cols-2 gap-3">
          <Champ libelle="Type de client">
            {(id) => (
              <select id={id} className={CLASSE_CHAMP} value={c.type_client ?? ""} onChange={(e) => changer(avecOptionnel(c, "type_client", e.target.value))}>
                <option value="">—</option>
                {typesClient.map((t) => (
                  <option key={t.code} value={t.code}>
                    {t.libelle}
                  </option>
                ))}
              </select>
            )}
          </Champ>
          <Champ libelle="Région">
            {(id) => (
              <select id={id} className={CLASSE_CHAMP} value={c.region ?? ""} onChange={(e) => changer(avecOptionnel(c, "region", e.target.value))}>
                <option value="">—</option>
                {regions.map((r) => (
                  <option key={r} value={r}>
                    {r}
                  </option>
                ))}
              </select>
            )}
          </Champ>
        </div>
        <div className="grid grid-cols-2 gap-3">
          <Champ libelle="Téléphone">
            {(id) => (
              <input id={id} className={CLASSE_CHAMP} value={c.telephone ?? ""} onChange={(e) => changer(avecOptionnel(c, "telephone", e.target.value))} />
            )}
          </Champ>
          <Champ libelle="Email">
            {(id) => (
              <input id={id} className={CLASSE_CHAMP} value={c.email ?? ""} onChange={(e) => changer(avecOptionnel(c, "email", e.target.value))} />
            )}
          </Champ>
        </div>
        <Champ libelle="Adresse">
          {(id) => (
            <textarea id={id} rows={2} className={CLASSE_CHAMP} value={c.adresse ?? ""} onChange={(e) => changer(avecOptionnel(c, "adresse", e.target.value))} />
          )}
        </Champ>
        <Champ libelle="SIRET (obligatoire pour facturer une entreprise, une collectivité ou un syndic)">
          {(id) => (
            <input id={id} className={CLASSE_CHAMP} value={c.siret ?? ""} onChange={(e) => changer(avecOptionnel(c, "siret", e.target.value))} />
          )}
        </Champ>
        <Champ libelle="Notes">
          {(id) => (
            <textarea id={id} rows={3} className={CLASSE_CHAMP} value={c.notes ?? ""} onChange={(e) => changer(avecOptionnel(c, "notes", e.target.value))} />
          )}
        </Champ>
      </div>
    </Dialogue>
  );
}
