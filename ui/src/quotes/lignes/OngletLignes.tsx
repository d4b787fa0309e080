// The "Lignes" tab: the line table with its actions, then the totals area.
import type { Devis } from "../../core/records";
import type { CycleDevis } from "../editeur/useCycleDevis";
import { ZoneTotaux } from "../totaux/ZoneTotaux";
import { useTauxTva } from "../totaux/useTauxTva";
import type { CategorieDevis } from "./commandes";
import { useCategories } from "./PanneauCategories";
import { TableLignes } from "./TableLignes";
import { useActionsLignes } from "./useActionsLignes";
import { ContexteRecette, useActionsCatalogue } from "../recette/useActionsCatalogue";

export function OngletLignes(props: {
  cycle: CycleDevis;
  projet: Devis;
  afficherMessage: (texte: string) => void;
  setTvaPct: (v: number | undefined) => void;
}) {
  const { cycle, projet } = props;
  const { actions, animations, recette, enFile, setRecette, ouvrir } = useActionsLignes(cycle, props.afficherMessage);
  const actionsCatalogue = useActionsCatalogue({ cycle, enFile, ouvrirRecette: setRecette, deplier: ouvrir, afficherMessage: props.afficherMessage });
  const categories = useCategories(projet.categories_devis as CategorieDevis[] | undefined);
  const params = cycle.catalogue.params!;
  const tauxTva = useTauxTva(projet, params);
  const tauxHoraire = cycle.derives?.parametresEffectifs.taux_horaire_moyen ?? params.taux_horaire_moyen ?? 0;
  return (
    <ContexteRecette.Provider value={actionsCatalogue}>
      <TableLignes
        lignes={projet.lignes}
        lignesChiffrees={cycle.derives?.lignesChiffrees ?? null}
        ouvertes={cycle.ouvertes}
        categories={categories}
        tauxHoraire={tauxHoraire}
        actions={actions}
        animations={animations}
        recette={recette}
      />
      <ZoneTotaux
        totaux={cycle.derives?.totaux ?? null}
        remisePct={projet.remise_globale_pct}
        tauxTva={tauxTva}
        tvaPct={projet.tva_pct}
        onTvaPct={props.setTvaPct}
      />
    </ContexteRecette.Provider>
  );
}
