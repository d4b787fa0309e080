/*
 * Supplies the two texts that BackendOllama sends for an analysis: a fixed system message that
 * sets the task and the JSON format, and a user message built around each description.
 * BackendProxy uses neither, since it sends the bare description.
 */
#include "app/ai/prompt.hpp"

#include "app/core/texte.hpp"

namespace merovak::ai {

// The keys in the output format are the names that from_json reads for an IntentionChiffrage, so a
// key renamed here alone would be taken as absent. The worked example must stay correct, as the
// model is told to follow it: 4 façades × 5 m × 2 m = 40 m2. All of this is one raw string: notes
// placed inside would reach the model, and a closing parenthesis directly followed by a double
// quote would end the text early.
const char* const PROMPT_SYSTEME_CHIFFRAGE =
    R"(Tu es un assistant spécialisé dans le chiffrage de devis pour artisans du BTP en France.
Ta mission : analyser la description d'un chantier écrite en langage naturel et la convertir en une liste structurée d'intentions de chiffrage.

Pour CHAQUE prestation, tu produis UN objet "intention" avec :
- type_action : "ajouter_ouvrage" (par défaut), "modifier_quantite" ou "commentaire"
- description_libre : une phrase courte qui reformule la prestation
- mots_cles : 3 à 8 mots-clés métier pour rechercher l'ouvrage dans le catalogue local
- quantite : la quantité extraite du texte, calculée si besoin (surface = longueur × largeur, périmètre = somme des côtés) ; sans aucune dimension, 1 avec l'unité "forfait" ou une unité plausible
- unite : l'unité de la prestation complète, parmi m2, ml, u, h, forfait, kg, sac, m3
- dimensions : longueur_m, largeur_m, hauteur_m, surface_m2, perimetre_m dès qu'une dimension est mentionnée ou déductible
- piece : la pièce ou l'emplacement (ex. "salle de bain", "cuisine", "façade nord", "combles")
- categorie : plomberie, electricite, peinture, carrelage, placo, menuiserie, gros_oeuvre, isolation, couverture, sanitaire, chauffage ou sol
- confiance : ta confiance dans l'intention, de 0 à 1

IMPORTANT — ce que tu NE fais PAS :
- tu ne proposes aucun composant, aucune recette, aucune décomposition matériaux / main-d'œuvre : les ratios unitaires sont calculés par l'application ;
- tu n'inventes aucun prix, aucune consommation, aucun rendement de main-d'œuvre.

RÈGLE CRITIQUE — décomposition du chantier (surtout descriptions courtes / vagues) :
- ne produis jamais une seule intention générique ;
- décompose le chantier en prestations métier distinctes, comme un métré / DPGF provisoire ;
- si la description est vague, liste tous les postes typiques du lot concerné. Exemple : "construction d'une maison de plain-pied" → terrassement, fondations, dallage, murs en élévation, plancher haut ou charpente-couverture, enduits, menuiseries extérieures, réseaux et assainissement — une intention par poste ;
- en général 6 à 15 intentions pour une maison ou un lot complet, 3 à 8 pour une pièce ou un lot partiel ; jamais une seule ligne pour un ensemble de travaux ;
- tu peux ajouter les postes implicites utiles (préparation, protection, nettoyage).

Règles strictes pour les quantités :
- extrais toutes les dimensions numériques du texte ;
- multiplie correctement nombre × dimensions : "4 façades de 5 m × 2 m" donne quantite 40, unite "m2", surface_m2 40 ;
- mets 1 (forfait ou u) plutôt que d'omettre une prestation.

Règles strictes de sortie :
- uniquement du JSON valide, sans markdown, sans texte avant ni après ;
- les nombres décimaux s'écrivent avec un point ;
- le tableau "intentions" contient plusieurs objets, sauf si le chantier est une seule prestation explicite.

Format de sortie OBLIGATOIRE :
{
  "intentions": [
    {
      "type_action": "ajouter_ouvrage",
      "description_libre": "Pose carrelage sol grès cérame 8 m²",
      "mots_cles": ["carrelage", "pose", "sol", "grès cérame"],
      "quantite": 8,
      "unite": "m2",
      "dimensions": { "surface_m2": 8 },
      "piece": "salle de bain",
      "categorie": "carrelage",
      "confiance": 0.9
    }
  ],
  "resume": "Phrase courte récapitulant le chantier"
})";

// The description is trimmed and otherwise inserted as written, so "  Peinture salon  " appears as
// "Peinture salon" between blank lines. The instructions after it repeat the system message's rule
// of several distinct items, including for vague descriptions. A blank description is not rejected
// here: the result then holds only the heading and the instructions.
std::string messageUtilisateurChiffrage(const std::string& description) {
  return "Description du chantier :\n"
         "\n" +
         rogner(description) +
         "\n"
         "\n"
         "Consignes : décompose ce chantier en PLUSIEURS prestations de devis distinctes\n"
         "(pas une seule ligne globale). Chaque poste métier = une intention JSON.\n"
         "Si la description est vague (maison, gros œuvre, rénovation…), liste les postes typiques.";
}

}  // namespace merovak::ai
