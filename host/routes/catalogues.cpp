// Catalogue data shared by the screens: the glossary of pricing terms, the materials import template,
// the imports of materials and work packages from the user's files, the starter catalogue, and the work-package rules the catalogue page and the pickers ask for. Prices
// are computed on the host's own records: the page never sends a catalogue.
#include "app/catalogues/demarrage.hpp"
#include "app/catalogues/glossaire.hpp"
#include "app/catalogues/imports.hpp"
#include "app/catalogues/ouvrages.hpp"
#include "app/core/arguments.hpp"
#include "app/pricing/chaine.hpp"
#include "app/pricing/ouvrages.hpp"
#include "app/repo/depots.hpp"
#include "app/repo/parametres.hpp"
#include "host/application.hpp"
#include "host/nombres_finis.hpp"
#include "host/routes/fichier_televerse.hpp"
#include "host/routes/routes.hpp"

namespace merovak::host {

using nlohmann::json;

namespace {

// The host's materials, machines and tools, indexed, with the company settings.
struct Catalogue {
  pricing::IndexMateriaux materiaux;
  pricing::IndexEngins engins;
  pricing::IndexMaterielsReutilisables outils;
  Parametres parametres;
  explicit Catalogue(db::Database& db)
      : materiaux(pricing::indexer(repo::lister<Materiau>(db))),
        engins(pricing::indexer(repo::lister<Engin>(db))),
        outils(pricing::indexer(repo::lister<MaterielReutilisable>(db))),
        parametres(repo::lireParametres(db)) {}
  pricing::ContexteChiffrage contexte() const {
    pricing::ContexteChiffrage c;
    c.enginsIndex = &engins;
    c.materielsReutilisablesIndex = &outils;
    return c;
  }
  PrixDecompose prix(const Ouvrage& o) const {
    return pricing::prixDecomposeOuvrage(o, materiaux, parametres, std::nullopt, contexte());
  }
};

json etapesJson(const std::vector<pricing::EtapeCalcul>& etapes) {
  json r = json::array();
  for (const auto& e : etapes) {
    json j{{"id", e.id}, {"label", e.label}, {"formule", e.formule}, {"montant", e.montant}};
    if (e.relation) j["relation"] = *e.relation;
    r.push_back(std::move(j));
  }
  return r;
}

}  // namespace

void enregistrerRoutesCatalogues(Application& app) {
  Pont& pont = app.pont();
  pont.enregistrer("catalogues/glossaire", [](const json&) -> Reponse { return json(catalogues::glossaire()); });

  // The materials import template: byte-order mark, three lines, no final line feed.
  pont.enregistrer("catalogues/modeleImportMateriaux", [](const json&) -> Reponse {
    return FichierReponse{"\xEF\xBB\xBF"
                          "nom,unite,prix_achat_ht,fournisseur,ref\n"
                          "Ciment CPJ 45 sac 35 kg,sac,6.50,Négociant,CIM-35\n"
                          "Placo BA13 2.5m,u,4.20,Négociant,BA13",
                          "text/csv;charset=utf-8;", "modele-import-materiaux.csv"};
  });

  // Batches of 120, one commit each; after each, a `progress` event {tache, idImport, percent}.
  app.pont().enregistrer("catalogues/importerMateriaux", [&app](const json& args) -> Reponse {
    const auto fichier = lireFichierTeleverse(args);
    const auto idImport = Arguments(args).ou<std::string>("idImport", "");
    const auto r = catalogues::importerMateriaux(
        fichier.octets, fichier.nom, [&app](std::vector<Materiau> lot) { repo::enregistrerTous(app.graphe(), std::move(lot)); },
        [&app, &idImport](int pourcent) {
          app.pont().evenements().publier("progress",
                                          {{"tache", "import-materiaux"}, {"idImport", idImport}, {"percent", pourcent}});
        });
    return json{{"importes", r.importes}, {"rejets", r.rejets}};
  });

  // Fresh identifiers every time: importing a file twice adds its work packages twice.
  app.pont().enregistrer("catalogues/importerOuvrages", [&app](const json& args) -> Reponse {
    const auto fichier = lireFichierTeleverse(args);
    auto conversion = catalogues::lireOuvragesAplat(fichier.octets);
    const auto n = conversion.ouvrages.size();
    if (n > 0) repo::enregistrerTous(app.graphe(), std::move(conversion.ouvrages));
    return json{{"importes", n}, {"rejets", conversion.rejets}};
  });

  // Materials first, then work packages, each list in one commit with fresh identifiers.
  pont.enregistrer("catalogues/chargerCatalogueDemarrage", [&app](const json&) -> Reponse {
    const auto materiaux = repo::enregistrerTous(app.graphe(), catalogues::materiauxDemarrage());
    const auto ouvrages = repo::enregistrerTous(app.graphe(), catalogues::ouvragesDemarrage());
    return json{{"ouvrages", ouvrages.size()}, {"materiaux", materiaux.size()}};
  });

  pont.enregistrer("catalogues/utilisationsOuvrage", [&app](const json& a) -> Reponse {
    return json(catalogues::utilisationsOuvrage(repo::listerDevis(app.base()), Arguments(a).requis<std::string>("id")));
  });

  // The ten work packages last used in the 40 most recently changed quotes, still in the catalogue.
  pont.enregistrer("catalogues/ouvragesRecents", [&app](const json&) -> Reponse {
    const auto ids = catalogues::ouvragesRecents(repo::listerDevisRecents(app.base(), 40), 10);
    json r = json::array();
    for (const auto& id : ids)
      if (auto o = repo::obtenir<Ouvrage>(app.base(), id)) r.push_back(*o);
    return r;
  });

  pont.enregistrer("catalogues/filtrerOuvrages", [&app](const json& a) -> Reponse {
    return json(catalogues::filtrerOuvrages(repo::lister<Ouvrage>(app.base()),
                                            Arguments(a).ou<std::string>("texte", "")));
  });

  // Direct cost and suggested price of every catalogue package, machines and tools included.
  pont.enregistrer("catalogues/prixOuvrages", [&app](const json&) -> Reponse {
    const Catalogue c(app.base());
    json r = json::array();
    // A package whose figures overflow (stored before its bounds were checked) is left out, not the list.
    for (const auto& o : repo::lister<Ouvrage>(app.base())) {
      json prix;
      try {
        prix = c.prix(o);
      } catch (const Erreur&) {
        continue;
      }
      if (nombresFinis(prix)) r.push_back({{"id", o.id}, {"prixDecompose", std::move(prix)}});
    }
    return r;
  });

  // The decomposition panel of one package being edited: figures, steps and labour hours.
  pont.enregistrer("catalogues/decomposerOuvrage", [&app](const json& a) -> Reponse {
    const Catalogue c(app.base());
    const auto ouvrage = Arguments(a).requis<Ouvrage>("ouvrage");
    const PrixDecompose d = c.prix(ouvrage);
    const auto s = pricing::sommesParPoste(ouvrage, c.materiaux, c.parametres, c.contexte());
    const auto etapes = pricing::decomposerPrix({s.matieres, s.mainOeuvre, s.materiel, 0},
                                                ouvrage.pricing.value_or(ParametresMarge{}), c.parametres)
                            .etapes;
    json r{{"prixDecompose", d}, {"etapes", etapesJson(etapes)}};
    if (c.parametres.taux_horaire_moyen > 0) r["heures"] = d.cout_main_oeuvre_ht / c.parametres.taux_horaire_moyen;
    return r;
  });

  // One markup override of a package set or removed against the company defaults.
  pont.enregistrer("catalogues/fixerSurchargeOuvrage", [&app](const json& a) -> Reponse {
    const Arguments args(a);
    auto ouvrage = args.requis<Ouvrage>("ouvrage");
    const auto cle = catalogues::cleMarge(args.requis<std::string>("cle"));
    if (!cle) throw Erreur("Argument « cle » invalide : pourcentage de marge inconnu.");
    std::optional<double> valeur;
    if (args.present("valeur") && args.brut("valeur").is_number()) valeur = args.brut("valeur").get<double>();
    ouvrage.pricing = catalogues::fixerSurchargeMarge(ouvrage.pricing, *cle, valeur, repo::lireParametres(app.base()));
    return json(ouvrage);
  });
}

}  // namespace merovak::host
