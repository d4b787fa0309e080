// The editor tour's nine steps: fixed data. Each names the page element it highlights and, where
// needed, the editor tab to show first.

export type OngletGuide = "editeur";

export interface EtapeGuide {
  id: string;
  titre: string;
  contenu: string;
  cibleId: string;
  onglet?: OngletGuide;
}

export const CLE_GUIDE_VU = "merovak-guide-devis-v2-seen";

export const ETAPES_GUIDE: readonly EtapeGuide[] = [
  {
    id: "bienvenue",
    titre: "Bienvenue dans votre devis",
    contenu:
      "Commencez par renseigner le nom du chantier et, si besoin, le client. Ces informations apparaîtront sur le PDF client.",
    cibleId: "guide-devis-entete",
  },
  {
    id: "assistant-ia",
    titre: "Décrire le chantier à l'assistant",
    contenu:
      "Décrivez le chantier en langage naturel : l'assistant propose des lignes avec une quantité chantier et une recette. Ajustez les quantités et les ratios, puis « Ajouter au devis ».",
    cibleId: "guide-devis-assistant",
    onglet: "editeur",
  },
  {
    id: "structure",
    titre: "Organisation en lots",
    contenu:
      "Un lot (niveau 1) regroupe votre chantier. Ajoutez des sous-parties (1.1) puis des lignes de prix (1.1.1). La numérotation se met à jour automatiquement.",
    cibleId: "guide-devis-classeur",
    onglet: "editeur",
  },
  {
    id: "ajout-lignes",
    titre: "Ajouter du contenu",
    contenu:
      "La barre au-dessus du classeur regroupe les ajouts : « Nouveau lot », « Ligne de prix » et « Depuis le catalogue ». Le basculement « Simple » / « Détail coûts » contrôle l'affichage des colonnes de chiffrage.",
    cibleId: "guide-devis-classeur-ajout",
    onglet: "editeur",
  },
  {
    id: "base-prix",
    titre: "Base de prix → devis",
    contenu:
      "Vos Matériaux et vos Ouvrages forment votre base de prix. « Depuis le catalogue » insère un ouvrage déjà chiffré dans le devis. Et l'inverse fonctionne : une ligne que vous chiffrez à la main peut être enregistrée dans votre base pour la réutiliser.",
    cibleId: "guide-devis-classeur-ajout",
    onglet: "editeur",
  },
  {
    id: "flux-ligne",
    titre: "Le parcours d'une ligne",
    contenu:
      "Pour chaque ligne, avancez de gauche à droite : Désignation, puis Quantité et Unité, puis la colonne Synthèse vous dit si la ligne est chiffrée. Le bouton « Chiffrer » à droite ouvre le détail du coût juste en dessous.",
    cibleId: "guide-devis-classeur",
    onglet: "editeur",
  },
  {
    id: "recette",
    titre: "Chiffrer une ligne",
    contenu:
      "Le bouton « Chiffrer » ouvre la recette sous la ligne : ajoutez matériaux, main-d'œuvre, matériel. Le coût direct (D.S) et le prix de vente se calculent automatiquement et remontent dans la colonne Synthèse.",
    cibleId: "guide-devis-classeur",
    onglet: "editeur",
  },
  {
    id: "totaux",
    titre: "Prix client du chantier",
    contenu:
      "Le déboursé sec total se cumule ici. Les frais de chantier, frais généraux et marge s'appliquent sur l'ensemble du devis — pas ligne par ligne.",
    cibleId: "guide-devis-totaux",
    onglet: "editeur",
  },
  {
    id: "finaliser",
    titre: "Enregistrer et exporter",
    contenu:
      "Enregistrez souvent. Exportez le devis PDF pour le client ou le classeur Excel pour retravailler le chiffrage.",
    cibleId: "guide-devis-actions",
  },
];
