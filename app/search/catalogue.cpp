/*
 * Searches an in-memory copy of the catalogue. Each kind has a text index, which turns a query
 * into ids and scores, and a map, which turns those ids into records; the two are rebuilt together
 * and must describe the same list. Search results point into the maps, so indexing a kind again
 * invalidates the results and pointers obtained from it earlier. Matching an intention reuses the
 * work package index with two sets of options, tried in turn.
 */
#include "app/search/catalogue.hpp"

#include "app/core/codes.hpp"
#include "app/core/texte.hpp"

namespace merovak::search {

namespace {

std::string joindre(const std::optional<std::vector<std::string>>& mots) {
  std::string r;
  if (!mots) return r;
  for (const auto& m : *mots) r += (r.empty() ? "" : " ") + m;
  return r;
}

// The view refers to the caller's string, so the argument must outlive it; passing a temporary
// would leave it dangling.
std::string_view ouVide(const std::optional<std::string>& t) { return t ? std::string_view(*t) : std::string_view(); }


template <class T>
std::vector<Trouve<T>> retrouver(const IndexTexte& index, const std::unordered_map<std::string, T>& parId,
                                 std::string_view texte, std::size_t limite, const OptionsRecherche& options) {
  std::vector<Trouve<T>> r;
  for (const auto& res : index.rechercher(texte, options, limite)) {
    // Keeps the answer within the limit even if the index returns more results than asked.
    if (r.size() >= limite) break;
    auto it = parId.find(res.id);
    // An id without a record is skipped. The pointer stays valid when the map grows, since
    // `unordered_map` does not move its elements, but not once the map is cleared.
    if (it != parId.end()) r.push_back({&it->second, res.score});
  }
  return r;
}

constexpr OptionsRecherche kParDefaut{0.2, true, false};

// The order of the fields matters in these four lists: the indexing methods pass their values to
// `ajouter` by position. Adding or moving a field here requires the same change there, or text
// would be indexed under the wrong field.
std::vector<ChampIndexe> champsOuvrages() {
  return {{"nom", 3}, {"description", 1}, {"code", 2}, {"tags", 2}, {"composants", 1}};
}
std::vector<ChampIndexe> champsMateriaux() {
  return {{"nom", 3}, {"description", 1}, {"ref", 2}, {"fournisseur", 1}, {"tags", 2}};
}
std::vector<ChampIndexe> champsEngins() { return {{"nom", 3}, {"description", 1}, {"famille", 2}, {"tags", 2}}; }
std::vector<ChampIndexe> champsMateriels() { return {{"nom", 3}, {"description", 1}, {"fournisseur", 1}, {"tags", 2}}; }

}  // namespace

void to_json(nlohmann::json& j, const CorrespondanceIntention& c) {
  // Without a match the key is still written, with a null value.
  j = {{"ouvrage", c.ouvrage ? nlohmann::json(*c.ouvrage) : nlohmann::json(nullptr)},
       {"score", c.score},
       {"candidats", c.candidats}};
}

IndexCatalogue::IndexCatalogue()
    : indexOuvrages_(champsOuvrages()),
      indexMateriaux_(champsMateriaux()),
      indexEngins_(champsEngins()),
      indexMateriels_(champsMateriels()) {}

void IndexCatalogue::indexer(const std::vector<Ouvrage>& ouvrages, const std::vector<Materiau>& materiaux,
                             const std::vector<Engin>& engins, const std::vector<MaterielReutilisable>& materiels) {
  indexerOuvrages(ouvrages);
  indexerMateriaux(materiaux);
  indexerEngins(engins);
  indexerMaterielsReutilisables(materiels);
}

void IndexCatalogue::indexerOuvrages(const std::vector<Ouvrage>& ouvrages) {
  // Starting from a new index and an empty map makes records that are no longer in the list
  // disappear from searches.
  indexOuvrages_ = IndexTexte(champsOuvrages());
  ouvrages_.clear();
  for (const auto& o : ouvrages) {
    std::string composants;
    for (const auto& c : o.composants) composants += (composants.empty() ? "" : " ") + c.nom;
    // Kept in a named variable because the call below may take it as a view, which needs the text
    // to live until the call ends.
    const std::string tags = joindre(o.tags);
    indexOuvrages_.ajouter(o.id, {o.nom, ouVide(o.description), ouVide(o.code), tags, composants});
    // If an id occurs twice in the list, the map keeps the last record.
    ouvrages_.insert_or_assign(o.id, o);
  }
}

void IndexCatalogue::indexerMateriaux(const std::vector<Materiau>& materiaux) {
  indexMateriaux_ = IndexTexte(champsMateriaux());
  materiaux_.clear();
  for (const auto& m : materiaux) {
    const std::string tags = joindre(m.tags);
    indexMateriaux_.ajouter(m.id, {m.nom, ouVide(m.description), ouVide(m.ref), ouVide(m.fournisseur), tags});
    materiaux_.insert_or_assign(m.id, m);
  }
}

void IndexCatalogue::indexerEngins(const std::vector<Engin>& engins) {
  indexEngins_ = IndexTexte(champsEngins());
  engins_.clear();
  for (const auto& e : engins) {
    const std::string tags = joindre(e.tags);
    indexEngins_.ajouter(e.id, {e.nom, ouVide(e.description), code(e.famille), tags});
    engins_.insert_or_assign(e.id, e);
  }
}

void IndexCatalogue::indexerMaterielsReutilisables(const std::vector<MaterielReutilisable>& materiels) {
  indexMateriels_ = IndexTexte(champsMateriels());
  materiels_.clear();
  for (const auto& m : materiels) {
    const std::string tags = joindre(m.tags);
    indexMateriels_.ajouter(m.id, {m.nom, ouVide(m.description), ouVide(m.fournisseur), tags});
    materiels_.insert_or_assign(m.id, m);
  }
}

std::vector<Trouve<Ouvrage>> IndexCatalogue::rechercherOuvrages(std::string_view texte, std::size_t limite) const {
  return retrouver(indexOuvrages_, ouvrages_, texte, limite, kParDefaut);
}
std::vector<Trouve<Materiau>> IndexCatalogue::rechercherMateriaux(std::string_view texte, std::size_t limite) const {
  return retrouver(indexMateriaux_, materiaux_, texte, limite, kParDefaut);
}
std::vector<Trouve<Engin>> IndexCatalogue::rechercherEngins(std::string_view texte, std::size_t limite) const {
  return retrouver(indexEngins_, engins_, texte, limite, kParDefaut);
}
std::vector<Trouve<MaterielReutilisable>> IndexCatalogue::rechercherMaterielsReutilisables(std::string_view texte,
                                                                                          std::size_t limite) const {
  return retrouver(indexMateriels_, materiels_, texte, limite, kParDefaut);
}

const Materiau* IndexCatalogue::getMateriauById(const std::string& id) const {
  auto it = materiaux_.find(id);
  // The pointer is null for an unknown id, and otherwise lasts until materials are indexed again.
  return it == materiaux_.end() ? nullptr : &it->second;
}

const Ouvrage* IndexCatalogue::getOuvrageById(const std::string& id) const {
  auto it = ouvrages_.find(id);
  return it == ouvrages_.end() ? nullptr : &it->second;
}

CorrespondanceIntention IndexCatalogue::associerIntention(std::string_view description,
                                                          const std::vector<std::string>& motsCles,
                                                          const std::optional<std::string>& categorie) const {
  std::string requete;
  auto ajouterMorceau = [&](std::string_view m) {
    // Blank pieces are dropped, so they add no stray spaces: "mur", the keywords "béton" and "",
    // and the category "maçonnerie" give "mur béton maçonnerie".
    if (rogner(m).empty()) return;
    if (!requete.empty()) requete += ' ';
    requete += m;
  };
  ajouterMorceau(description);
  for (const auto& m : motsCles) ajouterMorceau(m);
  if (categorie) ajouterMorceau(*categorie);
  CorrespondanceIntention r;
  // With nothing to search for, the answer has no work package and no candidates.
  if (requete.empty()) return r;

  // The second set of options is tried only when the first finds nothing, and the two result lists
  // are never mixed. Each pass asks for at most five candidates.
  for (const OptionsRecherche& passe : {OptionsRecherche{0.1, true, true}, OptionsRecherche{0.3, true, false}}) {
    auto trouves = retrouver(indexOuvrages_, ouvrages_, requete, 5, passe);
    if (trouves.empty()) continue;
    // Takes the first result as the match, relying on the order in which the index returns them.
    r.ouvrage = *trouves.front().record;
    r.score = trouves.front().score;
    r.candidats = records(trouves);
    return r;
  }
  return r;
}

}  // namespace merovak::search
