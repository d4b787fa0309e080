#pragma once
// The closed list of edits a page or a host command makes to a session's working copy. Each is one
// JSON object {"op": "<name>", …fields}; `lireOperation` decodes it and raises `Erreur` (French,
// naming the field) for an unknown name or a bad field. A new edit is a type here, a reader row in
// operations.cpp and a handler in execution.cpp; the compiler names a missing handler.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/core/records.hpp"

namespace merovak::sessions {

// "champDevis": one field of the quote record (not `id`, `numero`, `lignes` nor the dates the
// repository sets); a null `valeur` clears it.
struct ChampDevis {
  std::string champ;
  nlohmann::json valeur;
};
// "choisirClient": the client by id (null: none); copies its region and type where the quote has none.
struct ChoisirClient {
  std::optional<std::string> clientId;
};
// "pourcentageMarge": one of the quote's four markup percentages (absent: the company default).
struct PourcentageMarge {
  std::string champ;
  std::optional<double> valeur;
};
// "champsLigne": fields merged into a line; a quantity also clears the plan flag and goes to its phases.
struct ChampsLigne {
  std::string id;
  nlohmann::json champs;
};
// "saisieMontant": direct entry of one per-unit amount (`poste` one of the four cost buckets).
struct SaisieMontant {
  std::string id;
  std::string poste;
  double valeur = 0;
};
// "saisieHeures": direct entry of hours per unit; labour = hours × the hourly rate.
struct SaisieHeures {
  std::string id;
  double heures = 0;
};
// "ajouterLot": a new empty lot at the end.
struct AjouterLot {};
// "ajouterSousLigne": under a lot a sub-part, under a sub-part a price line, under a price line a phase.
struct AjouterSousLigne {
  std::string id;
};
// "ajouterLigne": an empty price line under `parentId`, else at the insertion point (a lot is created
// when there is none).
struct AjouterLigne {
  std::optional<std::string> parentId;
};
// "deplacer": `sens` −1 up, +1 down.
struct Deplacer {
  std::string id;
  int sens = 1;
};
// "deposer": the dragged line just before `cible`.
struct Deposer {
  std::string id;
  std::string cible;
};
// "supprimer": the line and its descendants.
struct Supprimer {
  std::string id;
};
struct Renumeroter {};
// "categories": the quote's category list.
struct Categories {
  std::vector<CategorieDevis> categories;
};
// "insererLignes": lines made elsewhere (assistant, catalogue, plan), appended as price lines under
// `parentId`, else each at the insertion point; fresh ids for ids already used; priced; renumbered.
struct InsererLignes {
  std::vector<LigneDevis> lignes;
  std::optional<std::string> parentId;
};
// "remplacerLigne": the line with that id replaced, keeping its id, parent, number, `ordre` and kind.
struct RemplacerLigne {
  LigneDevis ligne;
};
// "remplacerLignes": every line replaced (workbook import), normalised and priced.
struct RemplacerLignes {
  std::vector<LigneDevis> lignes;
};
// "ajouterOuvrage": a line frozen on the catalogue work package, at the insertion point, quantity 1.
struct AjouterOuvrage {
  std::string ouvrageId;
};
// "rattacherOuvrage": the line rebuilt on the catalogue work package, keeping its place and quantity.
struct RattacherOuvrage {
  std::string id;
  std::string ouvrageId;
};

// Host only (a plan edit while the quote is open): the lines the plan drives follow its measurements,
// on the working copy, so a quantity the user has just taken back stays theirs, unless `rendue` names
// the line they hand back to the plan.
struct QuantitesPlan {
  Plan plan;
  std::optional<std::string> rendue;
};
// "recetteLigne": the line's recipe (its frozen work package's components, else its own) replaced;
// direct entry stops.
struct RecetteLigne {
  std::string id;
  std::vector<Composant> composants;
};
// "ajouterComposant": a blank component of `type`, as `pricing::nouveauComposant` makes it, appended to
// the line's recipe (as `recetteLigne` with one more); each click is its own operation, so two quick
// ones both land.
struct AjouterComposant {
  std::string id;
  TypeComposant type = TypeComposant::materiau;
};
// The catalogue links of a line. Those that write the catalogue store the work package first, through
// the session's `BibliothequeOuvrages`, then rebuild the line on the stored record.
// "creerOuvrageDepuisLigne": a line without frozen work package saved as a new one, then frozen on it.
struct CreerOuvrageDepuisLigne {
  std::string id;
};
// "dupliquerOuvrage": "{nom} (copie)" of the line's frozen work package stored, the line frozen on it.
struct DupliquerOuvrage {
  std::string id;
};
// "detacherOuvrage": the frozen components become the line's own recipe; the catalogue is not touched.
struct DetacherOuvrage {
  std::string id;
};
// "mettreAJourOuvrage": the catalogue entry the line is linked to takes the line's frozen content and
// the line is frozen on it as read back; nothing happens when the entry has vanished.
struct MettreAJourOuvrage {
  std::string id;
};

// The quote's conformity points (rules of `quotes::attacherPoints` and its neighbours):
// "attacherPoints": the points not attached yet added, each "à vérifier";
struct AttacherPoints {
  std::vector<PointConformite> points;
};
// "retirerPoint": the point (annex, number) detached;
struct RetirerPoint {
  std::string accat;
  std::string numero;
};
// "verdictPoint": the verdict of an attached point.
struct VerdictPoint {
  std::string accat;
  std::string numero;
  EvaluationConformite evaluation = EvaluationConformite::a_verifier;
};

using Operation = std::variant<ChampDevis, ChoisirClient, PourcentageMarge, ChampsLigne, SaisieMontant, SaisieHeures,
                               AjouterLot, AjouterSousLigne, AjouterLigne, Deplacer, Deposer, Supprimer, Renumeroter,
                               Categories, InsererLignes, RemplacerLigne, RemplacerLignes, AjouterOuvrage,
                               RattacherOuvrage, QuantitesPlan, RecetteLigne, AjouterComposant, CreerOuvrageDepuisLigne,
                               DupliquerOuvrage, DetacherOuvrage, MettreAJourOuvrage, AttacherPoints, RetirerPoint,
                               VerdictPoint>;

Operation lireOperation(const nlohmann::json& j);

// Whether the operation changes the tree's shape (and so ends with a renumbering).
bool changeStructure(const Operation& op);

}  // namespace merovak::sessions
