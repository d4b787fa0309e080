#pragma once
// The four catalogue indexes the quote assistant matches against (work packages, materials,
// machines, reusable tools), with the records found again by id. Built in memory from a catalogue
// snapshot; nothing is stored.
//
// Documents and boosts:
//   work packages  nom ×3, description, code ×2, tags ×2 (joined by blanks), composants (names)
//   materials      nom ×3, description, ref ×2, fournisseur, tags ×2
//   machines       nom ×3, description, famille ×2 (its code), tags ×2
//   reusable tools nom ×3, description, fournisseur, tags ×2
// Every `rechercher…` uses fuzziness 0.2, prefix on and any term, keeps the first `limite` results.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/core/records.hpp"
#include "app/search/index_texte.hpp"

namespace merovak::search {

struct CorrespondanceIntention {
  std::optional<Ouvrage> ouvrage;
  double score = 0;
  std::vector<Ouvrage> candidats;  // at most five, best first
};
void to_json(nlohmann::json& j, const CorrespondanceIntention& c);

template <class T>
struct Trouve {
  const T* record;
  double score;
};

class IndexCatalogue {
 public:
  IndexCatalogue();

  // Replaces everything with these records.
  void indexer(const std::vector<Ouvrage>& ouvrages, const std::vector<Materiau>& materiaux,
               const std::vector<Engin>& engins = {}, const std::vector<MaterielReutilisable>& materiels = {});
  // Replace one kind, leaving the others as they are.
  void indexerOuvrages(const std::vector<Ouvrage>& ouvrages);
  void indexerMateriaux(const std::vector<Materiau>& materiaux);
  void indexerEngins(const std::vector<Engin>& engins);
  void indexerMaterielsReutilisables(const std::vector<MaterielReutilisable>& materiels);

  std::vector<Trouve<Ouvrage>> rechercherOuvrages(std::string_view texte, std::size_t limite = 8) const;
  std::vector<Trouve<Materiau>> rechercherMateriaux(std::string_view texte, std::size_t limite = 8) const;
  std::vector<Trouve<Engin>> rechercherEngins(std::string_view texte, std::size_t limite = 5) const;
  std::vector<Trouve<MaterielReutilisable>> rechercherMaterielsReutilisables(std::string_view texte,
                                                                             std::size_t limite = 5) const;

  // The query is the description, each keyword and the category, blanks dropped, joined by blanks;
  // a blank query answers score 0 without searching. First pass: every term required, fuzziness 0.1;
  // when it finds nothing, second pass: any term, fuzziness 0.3. Prefix on in both.
  CorrespondanceIntention associerIntention(std::string_view description, const std::vector<std::string>& motsCles,
                                            const std::optional<std::string>& categorie) const;

  const std::unordered_map<std::string, Materiau>& materiauxParId() const { return materiaux_; }
  const std::unordered_map<std::string, Engin>& enginsParId() const { return engins_; }
  const std::unordered_map<std::string, MaterielReutilisable>& materielsParId() const { return materiels_; }
  const Materiau* getMateriauById(const std::string& id) const;
  const Ouvrage* getOuvrageById(const std::string& id) const;

 private:
  IndexTexte indexOuvrages_, indexMateriaux_, indexEngins_, indexMateriels_;
  std::unordered_map<std::string, Ouvrage> ouvrages_;
  std::unordered_map<std::string, Materiau> materiaux_;
  std::unordered_map<std::string, Engin> engins_;
  std::unordered_map<std::string, MaterielReutilisable> materiels_;
};

// Records as answers: the found records, best first.
template <class T>
std::vector<T> records(const std::vector<Trouve<T>>& trouves) {
  std::vector<T> r;
  r.reserve(trouves.size());
  for (const auto& t : trouves) r.push_back(*t.record);
  return r;
}

}  // namespace merovak::search
