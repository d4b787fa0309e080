#include "app/analytics/lecture.hpp"

#include <nlohmann/json.hpp>
#include <string_view>
#include <unordered_map>

#include "app/store/tables.hpp"

namespace merovak::analytics {
namespace {

template <class T>
std::int64_t compterLignes(store::Connexion& cx) {
  // The table name is a constant of the record kind, never outside text.
  auto requete = cx.prepare("SELECT COUNT(*) FROM " + std::string(store::Table<T>::nom));
  requete.step();
  return requete.int64(0);
}

}  // namespace

CompteursCatalogue compterCatalogue(store::Database& base) {
  return base.lire([](store::Connexion& cx) {
    return CompteursCatalogue{compterLignes<Ouvrage>(cx), compterLignes<Materiau>(cx), compterLignes<Engin>(cx),
                              compterLignes<MaterielReutilisable>(cx), compterLignes<Client>(cx)};
  });
}

std::shared_ptr<const std::vector<Devis>> DevisLus::lire(store::Database& base) {
  std::lock_guard verrou(mutex_);
  return base.lire([&](store::Connexion& cx) {
    // `total_changes` counts this connection's writes; `data_version` moves when another one commits.
    auto version = cx.prepare("PRAGMA data_version");
    version.step();
    const sqlite3_int64 versionDonnees = version.int64(0);
    const sqlite3_int64 changements = sqlite3_total_changes64(cx.handle());
    if (cx.handle() == connexion_ && changements == changements_ && versionDonnees == versionDonnees_)
      return devis_;

    std::vector<std::string> textes;
    auto requete = cx.prepare("SELECT doc FROM " + std::string(store::Table<Devis>::nom) +
                              " ORDER BY modifie_le DESC, id DESC");
    while (requete.step()) textes.push_back(requete.text(0));
    if (textes != textes_) {
      std::unordered_map<std::string_view, std::size_t> connus;
      for (std::size_t i = 0; i < textes_.size(); ++i) connus.emplace(textes_[i], i);
      auto devis = std::make_shared<std::vector<Devis>>();
      devis->reserve(textes.size());
      for (const std::string& texte : textes) {
        const auto it = connus.find(texte);
        if (it != connus.end())
          devis->push_back((*devis_)[it->second]);
        else
          devis->push_back(nlohmann::json::parse(texte).get<Devis>());
      }
      textes_ = std::move(textes);
      devis_ = std::move(devis);
    }
    connexion_ = cx.handle();
    changements_ = changements;
    versionDonnees_ = versionDonnees;
    return devis_;
  });
}

}  // namespace merovak::analytics
