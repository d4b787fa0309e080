// Invoice defaults: payment terms, late-payment penalties, retention of guarantee, discount text.
import { Receipt } from "lucide-react";
import type { Parametres } from "../core/records";
import { Carte } from "./Carte";
import { ChampNombre, ChampTexte } from "./champs";

export function CarteFacturation({ parametres, modifier }: { parametres: Parametres; modifier: (champ: string, valeur: unknown) => void }) {
  return (
    <Carte titre="Facturation" icone={Receipt}>
      <div className="grid gap-4 sm:grid-cols-2">
        <ChampNombre
          libelle="Délai de paiement (jours)"
          valeur={parametres.delai_paiement_jours ?? 30}
          onChange={(v) => modifier("delai_paiement_jours", Math.round(v))}
        />
        <ChampNombre
          libelle="Pénalités de retard (% par an)"
          valeur={parametres.taux_penalites_retard}
          indication="vide : trois fois le taux d'intérêt légal"
          onChange={(v) => modifier("taux_penalites_retard", v)}
        />
        <ChampNombre
          libelle="Retenue de garantie par défaut (%)"
          valeur={parametres.retenue_garantie_pct_defaut ?? 0}
          indication="0 à 5 % du TTC des travaux"
          onChange={(v) => modifier("retenue_garantie_pct_defaut", v)}
        />
        <ChampTexte
          libelle="Escompte"
          valeur={parametres.texte_escompte}
          placeholder="Pas d'escompte pour paiement anticipé."
          onChange={(v) => modifier("texte_escompte", v === "" ? undefined : v)}
        />
      </div>
    </Carte>
  );
}
