/*
 * Expands two constant tables into catalogue records. Both functions walk their table in row order
 * and build a new vector on each call, so a caller may change the result without touching the
 * tables. A work package's flat figures become entries in its component list, while a material's
 * fields are carried over one for one. The functions share no mutable state and may be called in
 * any order.
 */
#include "app/catalogues/demarrage.hpp"

#include <initializer_list>
#include <string>

namespace merovak::catalogues {
namespace {

// The strings and `tags` are not owned. The array behind `tags` lives as long as the row it was
// brace-initialised in, which is why the rows sit in arrays at namespace scope; a row built in a
// function and returned would be left with a dangling list.
struct OuvrageType {
  const char* nom;
  const char* unite;
  // Labour for one `unite`, in decimal hours: 0.15 is 9 minutes.
  double heures;
  // Supplies cost for one `unite`; 0 means none, as in the "Dépose baignoire" row.
  double fournitures;
  std::initializer_list<const char*> tags;
};

struct MateriauType {
  const char* nom;
  const char* unite;
  double prix;
  const char* fournisseur;
  std::initializer_list<const char*> tags;
};

// Row order is the order of the returned records. The loop ranges over the array, so a new row
// needs no other code change, but the header's comment gives the row counts.
const OuvrageType kOuvrages[] = {
    {"Peinture acrylique murs (2 couches)", "m2", 0.15, 2.5, {"peinture", "mur", "finition"}},
    {"Peinture plafond (2 couches)", "m2", 0.2, 2.8, {"peinture", "plafond"}},
    {"Préparation des supports (rebouchage + ponçage)", "m2", 0.1, 1, {"peinture", "preparation", "enduit"}},
    {"Pose carrelage sol (grès cérame)", "m2", 0.8, 35, {"carrelage", "sol", "pose"}},
    {"Pose faïence murale (salle de bain / cuisine)", "m2", 1, 30, {"faience", "carrelage", "mur", "salle de bain"}},
    {"Réalisation joints carrelage", "m2", 0.15, 1.5, {"carrelage", "joints", "finition"}},
    {"Cloison placoplâtre BA13 simple peau", "m2", 0.6, 18, {"placo", "cloison", "placoplatre"}},
    {"Doublage thermique placo + isolant 100mm", "m2", 0.5, 25, {"placo", "isolation", "doublage"}},
    {"Faux plafond placo suspendu", "m2", 0.8, 22, {"placo", "plafond"}},
    {"Pose receveur de douche 120x90 (hors évacuation)", "u", 4, 280, {"plomberie", "douche", "salle de bain"}},
    {"Pose meuble vasque salle de bain", "u", 2.5, 320, {"plomberie", "meuble", "vasque", "salle de bain"}},
    {"Pose WC suspendu (bâti-support inclus)", "u", 4, 380, {"plomberie", "wc", "sanitaire"}},
    {"Création arrivée d’eau (cuivre ou PER, par ml)", "ml", 0.25, 8, {"plomberie", "eau", "tuyauterie"}},
    {"Pose prise de courant 2P+T (encastrée)", "u", 0.5, 12, {"electricite", "prise"}},
    {"Pose interrupteur va-et-vient", "u", 0.5, 11, {"electricite", "interrupteur"}},
    {"Pose point lumineux (DCL + suspension simple)", "u", 0.75, 15, {"electricite", "eclairage", "plafonnier"}},
    {"Pose parquet stratifié (clipsable)", "m2", 0.3, 22, {"sol", "parquet", "stratifie"}},
    {"Pose plinthes", "ml", 0.15, 4, {"sol", "plinthe", "finition"}},
    {"Dépose baignoire (évacuation incluse)", "u", 3, 0, {"demolition", "depose", "salle de bain", "baignoire"}},
    {"Démolition cloison non porteuse", "m2", 0.6, 0, {"demolition", "cloison"}},
    {"Protection chantier (bâche + ruban)", "m2", 0.05, 1, {"preparation", "protection"}},
    {"Évacuation gravats (forfait benne)", "forfait", 4, 250, {"demolition", "evacuation", "gravats"}},
    {"Nettoyage fin de chantier", "forfait", 3, 20, {"nettoyage", "finition"}},
};

// The price is for one whole `unite`: 75 buys a full 10L pot. The pack size appears only in the
// name, so no field allows a price per litre to be worked out.
const MateriauType kMateriaux[] = {
    {"Peinture acrylique blanche mate 10L", "pot", 75, "Castorama", {"peinture"}},
    {"Enduit de rebouchage 1.5kg", "sac", 6, "Castorama", {"enduit"}},
    {"Sous-couche universelle 5L", "pot", 35, "Castorama", {"peinture"}},
    {"Carrelage grès cérame 60x60 (gris)", "m2", 22, "Exemple", {"carrelage"}},
    {"Faïence salle de bain 25x40 (blanche)", "m2", 18, "Exemple", {"faience"}},
    {"Colle carrelage C2 (25kg)", "sac", 18, "Exemple", {"carrelage", "colle"}},
    {"Joint carrelage gris (5kg)", "sac", 12, "Exemple", {"carrelage", "joint"}},
    {"Plaque BA13 (2.5m × 1.2m)", "plaque", 8, "Exemple", {"placo"}},
    {"Rail métallique R48 (3m)", "u", 5, "Exemple", {"placo", "ossature"}},
    {"Laine de verre 100mm (R=2.8)", "m2", 7, "Exemple", {"isolation"}},
    {"Receveur douche 120x90 résine", "u", 240, "Cedeo", {"plomberie", "douche"}},
    {"WC suspendu complet + bâti", "u", 340, "Cedeo", {"plomberie", "wc"}},
    {"Meuble vasque 80cm + miroir", "u", 290, "Castorama", {"salle de bain"}},
    {"Prise 2P+T Legrand Niloé", "u", 9, "Rexel", {"electricite", "prise"}},
    {"Interrupteur va-et-vient Legrand", "u", 8, "Rexel", {"electricite"}},
    {"Parquet stratifié chêne clair 8mm", "m2", 18, "Leroy Merlin", {"parquet"}},
    {"Plinthe MDF blanche 12cm (2.4m)", "ml", 3.5, "Leroy Merlin", {"plinthe"}},
};

// Copies the tags into owned strings. The braces select the vector's iterator-range constructor,
// because a pointer to `const char*` does not convert to std::string.
std::vector<std::string> liste(std::initializer_list<const char*> tags) { return {tags.begin(), tags.end()}; }

}  // namespace

std::vector<Ouvrage> ouvragesDemarrage() {
  std::vector<Ouvrage> ouvrages;
  for (const OuvrageType& t : kOuvrages) {
    Ouvrage o;
    o.id = "";
    o.nom = t.nom;
    o.unite = t.unite;
    o.tags = liste(t.tags);
    // Only the hours are known here, so no price override is set, unlike for supplies. "Pose WC
    // suspendu" gets a quantity of 4 with unit "h".
    if (t.heures > 0) {
      Composant mo;
      mo.type = TypeComposant::main_oeuvre;
      mo.nom = "Main d’œuvre";
      mo.unite = "h";
      mo.quantite = t.heures;
      o.composants.push_back(std::move(mo));
    }
    // The cost is a lump sum, written as quantity 1 at an overridden unit price. "Pose carrelage
    // sol" gives 1 m2 at 35, and changing the 22 of the tile in the materials table leaves that 35
    // as it is.
    if (t.fournitures > 0) {
      Composant f;
      f.type = TypeComposant::materiau;
      f.nom = "Fournitures";
      f.unite = t.unite;
      f.quantite = 1;
      f.prix_unitaire_override = t.fournitures;
      o.composants.push_back(std::move(f));
    }
    ouvrages.push_back(std::move(o));
  }
  return ouvrages;
}

std::vector<Materiau> materiauxDemarrage() {
  std::vector<Materiau> materiaux;
  for (const MateriauType& t : kMateriaux) {
    Materiau m;
    m.id = "";
    m.nom = t.nom;
    m.unite = t.unite;
    // The target field is a price before tax, so the table's prices must be too.
    m.prix_achat_ht = t.prix;
    m.fournisseur = t.fournisseur;
    m.tags = liste(t.tags);
    materiaux.push_back(std::move(m));
  }
  return materiaux;
}

}  // namespace merovak::catalogues
