// The "Lignes" tab: the line table with its actions, then the totals area.
import type { Devis } from "../../core/records";
import type { SourceLignes, VuePage } from "../editeur/session";
import type { CycleDevis } from "../editeur/useCycleDevis";
import { ZoneTotaux } from "../totaux/ZoneTotaux";
import type { CategorieDevis } from "./commandes";
import { useCategories } from "./PanneauCategories";
import { TableLignes } from "./TableLignes";
import { useActionsLignes } from "./useActionsLignes";
import { ContexteRecette, useActionsCatalogue } from "../recette/useActionsCatalogue";

export function OngletLignes(props: {
  cycle: CycleDevis;
  projet: Devis;
  session: VuePage;
  source: SourceLignes;
  afficherMessage: (texte: string) => void;
  setTvaPct: (v: number | undefined) => void;
}) {
  const { cycle, projet, session } = props;
  const { actions, animations, recette, accueillir, setRecette } = useActionsLignes(cycle, props.afficherMessage);
  const actionsCatalogue = useActionsCatalogue({ cycle, accueillir, ouvrirRecette: setRecette, afficherMessage: props.afficherMessage });
  const categories = useCategories(projet.categories_devis as CategorieDevis[] | undefined);
  return (
    <ContexteRecette.Provider value={actionsCatalogue}>
      <TableLignes
        rangees={session.rangees}
        source={props.source}
        ouvertes={cycle.ouvertes}
        categories={categories}
        actions={actions}
        animations={animations}
        recette={recette}
      />
      <ZoneTotaux derives={session.derives} remisePct={projet.remise_globale_pct} tvaPct={projet.tva_pct} onTvaPct={props.setTvaPct} />
    </ContexteRecette.Provider>
  );
}
