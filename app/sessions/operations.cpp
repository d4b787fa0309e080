/*
 * Turns one JSON edit into a typed `Operation` and sorts the operation types by whether they
 * reshape the tree of lines. `lireOperation` wraps the object in `Arguments`, looks up the `op`
 * name in a table of readers and hands over to the matching one, which builds the struct from its
 * fields. The alternative held by the resulting variant is what later selects a handler and what
 * `changeStructure` looks at. Nothing is applied to a session here and no mutable state is kept,
 * so calls do not depend on one another.
 */
#include "app/sessions/operations.hpp"

#include "app/core/arguments.hpp"

namespace merovak::sessions {

namespace {

using Lecteur = Operation (*)(const Arguments&, const nlohmann::json&);

// `T` appears only in the return type and cannot be deduced, so each reader names it at the call.
template <class T>
std::optional<T> ouNull(const Arguments& a, const char* nom) {
  return a.optionnel<T>(nom);
}

// The lambdas capture nothing, which lets them convert to the plain function pointer `Lecteur`.
// The structs are filled by position, so the order of arguments must follow the order of fields:
// swapping two strings still compiles. `QuantitesPlan` has no row and cannot be requested by name,
// and a forgotten row shows up only at run time, as an unknown operation.
const std::pair<const char*, Lecteur> kLecteurs[] = {
    {"champDevis",
     [](const Arguments& a, const nlohmann::json& j) -> Operation {
       // A missing `valeur` becomes a JSON null, the same as an explicit one. The `contains` test
       // must come first, because `[]` on a const JSON object requires the key to exist.
       return ChampDevis{a.requis<std::string>("champ"), j.contains("valeur") ? j["valeur"] : nlohmann::json()};
     }},
    {"choisirClient",
     [](const Arguments& a, const nlohmann::json&) -> Operation { return ChoisirClient{ouNull<std::string>(a, "clientId")}; }},
    {"pourcentageMarge",
     [](const Arguments& a, const nlohmann::json&) -> Operation {
       return PourcentageMarge{a.requis<std::string>("champ"), ouNull<double>(a, "valeur")};
     }},
    {"champsLigne",
     [](const Arguments& a, const nlohmann::json& j) -> Operation {
       // An array, a string or null is refused, while an empty object passes.
       if (!j.contains("champs") || !j["champs"].is_object())
         throw Erreur("Argument « champs » invalide : un objet est attendu.");
       // The object is copied into the operation, which therefore does not depend on `j` staying
       // alive.
       return ChampsLigne{a.requis<std::string>("id"), j["champs"]};
     }},
    {"saisieMontant",
     [](const Arguments& a, const nlohmann::json&) -> Operation {
       return SaisieMontant{a.requis<std::string>("id"), a.requis<std::string>("poste"), a.requis<double>("valeur")};
     }},
    {"saisieHeures",
     [](const Arguments& a, const nlohmann::json&) -> Operation {
       return SaisieHeures{a.requis<std::string>("id"), a.requis<double>("heures")};
     }},
    {"ajouterLot", [](const Arguments&, const nlohmann::json&) -> Operation { return AjouterLot{}; }},
    {"ajouterSousLigne",
     [](const Arguments& a, const nlohmann::json&) -> Operation { return AjouterSousLigne{a.requis<std::string>("id")}; }},
    {"ajouterLigne",
     [](const Arguments& a, const nlohmann::json&) -> Operation { return AjouterLigne{ouNull<std::string>(a, "parentId")}; }},
    {"deplacer",
     [](const Arguments& a, const nlohmann::json&) -> Operation {
       const auto sens = a.requis<std::int64_t>("sens");
       // The test runs on the 64-bit value, before the cast: 4294967297 narrowed first would
       // typically become 1 and pass as a move down.
       if (sens != 1 && sens != -1) throw Erreur("L'argument sens doit valoir 1 ou -1.");
       return Deplacer{a.requis<std::string>("id"), static_cast<int>(sens)};
     }},
    {"deposer",
     [](const Arguments& a, const nlohmann::json&) -> Operation {
       return Deposer{a.requis<std::string>("id"), a.requis<std::string>("cible")};
     }},
    {"supprimer", [](const Arguments& a, const nlohmann::json&) -> Operation { return Supprimer{a.requis<std::string>("id")}; }},
    {"renumeroter", [](const Arguments&, const nlohmann::json&) -> Operation { return Renumeroter{}; }},
    {"categories",
     [](const Arguments& a, const nlohmann::json&) -> Operation {
       return Categories{a.requis<std::vector<CategorieDevis>>("categories")};
     }},
    {"insererLignes",
     [](const Arguments& a, const nlohmann::json&) -> Operation {
       // Braced initialisers are evaluated left to right, so `lignes` is decoded before
       // `parentId`.
       return InsererLignes{a.requis<std::vector<LigneDevis>>("lignes"), ouNull<std::string>(a, "parentId")};
     }},
    {"remplacerLigne",
     [](const Arguments& a, const nlohmann::json&) -> Operation { return RemplacerLigne{a.requis<LigneDevis>("ligne")}; }},
    {"remplacerLignes",
     [](const Arguments& a, const nlohmann::json&) -> Operation {
       return RemplacerLignes{a.requis<std::vector<LigneDevis>>("lignes")};
     }},
    {"ajouterOuvrage",
     [](const Arguments& a, const nlohmann::json&) -> Operation { return AjouterOuvrage{a.requis<std::string>("ouvrageId")}; }},
    {"rattacherOuvrage",
     [](const Arguments& a, const nlohmann::json&) -> Operation {
       return RattacherOuvrage{a.requis<std::string>("id"), a.requis<std::string>("ouvrageId")};
     }},
    {"recetteLigne",
     [](const Arguments& a, const nlohmann::json&) -> Operation {
       return RecetteLigne{a.requis<std::string>("id"), a.requis<std::vector<Composant>>("composants")};
     }},
    {"ajouterComposant",
     [](const Arguments& a, const nlohmann::json&) -> Operation {
       // The type is read from the request, so the struct's default `materiau` plays no part here.
       return AjouterComposant{a.requis<std::string>("id"), a.requis<TypeComposant>("type")};
     }},
    {"creerOuvrageDepuisLigne",
     [](const Arguments& a, const nlohmann::json&) -> Operation { return CreerOuvrageDepuisLigne{a.requis<std::string>("id")}; }},
    {"dupliquerOuvrage",
     [](const Arguments& a, const nlohmann::json&) -> Operation { return DupliquerOuvrage{a.requis<std::string>("id")}; }},
    {"detacherOuvrage",
     [](const Arguments& a, const nlohmann::json&) -> Operation { return DetacherOuvrage{a.requis<std::string>("id")}; }},
    {"mettreAJourOuvrage",
     [](const Arguments& a, const nlohmann::json&) -> Operation { return MettreAJourOuvrage{a.requis<std::string>("id")}; }},
    {"attacherPoints",
     [](const Arguments& a, const nlohmann::json&) -> Operation {
       return AttacherPoints{a.requis<std::vector<PointConformite>>("points")};
     }},
    {"retirerPoint",
     [](const Arguments& a, const nlohmann::json&) -> Operation {
       return RetirerPoint{a.requis<std::string>("accat"), a.requis<std::string>("numero")};
     }},
    {"verdictPoint",
     [](const Arguments& a, const nlohmann::json&) -> Operation {
       return VerdictPoint{a.requis<std::string>("accat"), a.requis<std::string>("numero"),
                           a.requis<EvaluationConformite>("evaluation")};
     }},
};

}  // namespace

Operation lireOperation(const nlohmann::json& j) {
  if (!j.is_object()) throw Erreur("Opération invalide : un objet est attendu.");
  const Arguments a(j);
  const auto nom = a.requis<std::string>("op");
  // The comparison is exact and case-sensitive: "deplacer" finds its row, "Deplacer" falls through
  // to the error below.
  for (const auto& [n, lire] : kLecteurs)
    if (nom == n) return lire(a, j);
  throw Erreur("Opération inconnue : « " + nom + " ».");
}

// The answer depends on the type alone, not on its fields: `Supprimer` gives true even if its id
// matches no line, `SaisieHeures` gives false. The list names the types that leave the shape
// alone, so a new type counts as structural until it is added there.
bool changeStructure(const Operation& op) {
  return std::visit(
      [](const auto& o) {
        using T = std::decay_t<decltype(o)>;
        // `o` is a const reference, so without `std::decay_t` above no `is_same_v` would match and
        // every operation would count as structural.
        return !(std::is_same_v<T, ChampDevis> || std::is_same_v<T, ChoisirClient> ||
                 std::is_same_v<T, PourcentageMarge> || std::is_same_v<T, ChampsLigne> ||
                 std::is_same_v<T, SaisieMontant> || std::is_same_v<T, SaisieHeures> ||
                 std::is_same_v<T, Categories> || std::is_same_v<T, RemplacerLigne> ||
                 std::is_same_v<T, RattacherOuvrage> || std::is_same_v<T, QuantitesPlan> ||
                 std::is_same_v<T, RecetteLigne> || std::is_same_v<T, AjouterComposant> ||
                 std::is_same_v<T, CreerOuvrageDepuisLigne> ||
                 std::is_same_v<T, DupliquerOuvrage> || std::is_same_v<T, DetacherOuvrage> ||
                 std::is_same_v<T, MettreAJourOuvrage> || std::is_same_v<T, AttacherPoints> ||
                 std::is_same_v<T, RetirerPoint> || std::is_same_v<T, VerdictPoint>);
      },
      op);
}

}  // namespace merovak::sessions
