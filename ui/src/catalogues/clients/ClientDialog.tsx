// The client dialog: segment and region are optional, "—" removes them.
import { useEnregistrement } from "../../ui/useEnregistrement";
import { useListesDevis } from "../../quotes/statuts";
import { ChampChoix, ChampTexte } from "../../ui/Champ";
import { optionsTelles } from "../../ui/Options";
import { DialogueEdition, useBrouillon } from "../edition";
import { avecChamp, type ClientCatalogue } from "../types";

type ChampOptionnel = "telephone" | "email" | "adresse" | "notes" | "type_client" | "region" | "siret";

/** An emptied optional field is removed rather than stored empty. */
function avecOptionnel(c: ClientCatalogue, champ: ChampOptionnel, texte: string): ClientCatalogue {
  return avecChamp(c, champ, texte === "" ? undefined : texte);
}

export function ClientDialog({
  client,
  onClose,
  onSave,
}: {
  client: ClientCatalogue;
  onClose: () => void;
  onSave: (client: ClientCatalogue) => Promise<unknown>;
}) {
  const { valeur: c, dernier, changer } = useBrouillon(client);
  const { regions, typesClient } = useListesDevis();
  const texte = (libelle: string, champ: ChampOptionnel, lignes?: number) => (
    <ChampTexte libelle={libelle} lignes={lignes} valeur={c[champ] ?? ""} onChange={(t) => changer(avecOptionnel(c, champ, t))} />
  );
  const { enregistrer, enCours, erreur } = useEnregistrement(async () => {
    if (dernier.current.nom === "") return;
    await onSave(dernier.current);
    onClose();
  });

  return (
    <DialogueEdition
      titre={client.id ? "Modifier le client" : "Nouveau client"}
      onFermer={onClose}
      onEnregistrer={enregistrer}
      erreur={erreur}
      enCours={enCours}
      incomplet={c.nom === ""}
    >
      <div className="space-y-4">
        <ChampTexte libelle="Nom" valeur={c.nom} onChange={(nom) => changer({ ...c, nom })} />
        <div className="grid grid-cols-2 gap-3">
          <ChampChoix
            libelle="Type de client"
            valeur={c.type_client ?? ""}
            vide="—"
            options={typesClient.map((t) => ({ valeur: t.code, libelle: t.libelle }))}
            onChange={(t) => changer(avecOptionnel(c, "type_client", t))}
          />
          <ChampChoix
            libelle="Région"
            valeur={c.region ?? ""}
            vide="—"
            options={optionsTelles(regions)}
            onChange={(r) => changer(avecOptionnel(c, "region", r))}
          />
        </div>
        <div className="grid grid-cols-2 gap-3">
          {texte("Téléphone", "telephone")}
          {texte("Email", "email")}
        </div>
        {texte("Adresse", "adresse", 2)}
        {texte("SIRET (obligatoire pour facturer une entreprise, une collectivité ou un syndic)", "siret")}
        {texte("Notes", "notes", 3)}
      </div>
    </DialogueEdition>
  );
}
