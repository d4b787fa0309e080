// Local backups: download, the latest internal backup, and restore.
#include "app/core/arguments.hpp"
#include "app/core/horloge.hpp"
#include "app/backup/sauvegardes.hpp"
#include "host/application.hpp"
#include "host/routes/routes.hpp"

namespace merovak::host {

using nlohmann::json;

namespace {

json comptes(const backup::ResultatRestauration& r) {
  return {{"triples", r.triples},     {"projets", r.projets},     {"clients", r.clients},
          {"materiaux", r.materiaux}, {"ouvrages", r.ouvrages}, {"warnings", r.warnings}};
}

const std::vector<std::string> kTablesRestaurees = {"drawing_blobs", "kv_settings", "local_backups", "app_meta"};

}  // namespace

void enregistrerRoutesSauvegardes(Application& app) {
  Pont& pont = app.pont();

  pont.enregistrer("backup/telechargerBackupLocal", [&app](const json&) -> Reponse {
    auto s = backup::construireSauvegardeInstantanee(app.base());
    return FichierReponse{std::move(s.texte), "text/turtle;charset=utf-8", backup::nomFichierSauvegarde(maintenant())};
  });

  pont.enregistrer("backup/dernierBackupInterne", [&app](const json&) -> Reponse {
    auto s = backup::dernierBackupInterne(app.base(), false);
    if (!s) return nullptr;
    return json{{"id", s->id}, {"cree_le", s->cree_le}, {"origine", s->origine}, {"triples", s->triples}};
  });

  // The text comes as JSON (`texte`) or as an uploaded file part of that name.
  pont.enregistrer(
      "backup/restaurerDepuisTurtle",
      [&app](const json& args) -> Reponse {
        auto it = args.find("texte");
        std::string texte;
        if (it != args.end() && it->is_string())
          texte = it->get<std::string>();
        else if (it != args.end() && it->is_binary())
          texte.assign(it->get_binary().begin(), it->get_binary().end());
        else
          throw Erreur("Argument manquant : « texte ».");
        auto r = backup::restaurerDepuisTurtle(app.graphe(), texte);
        // The open copies predate the restored quotes: their saves would overwrite them.
        app.sessions().terminerToutes();
        app.signalerTables(kTablesRestaurees);
        return comptes(r);
      },
      app.configuration().tailleMaxSauvegardeMo << 20);

  pont.enregistrer("backup/restaurerDernierBackupInterne", [&app](const json&) -> Reponse {
    auto r = backup::restaurerDernierBackupInterne(app.graphe());
    // The open copies predate the restored quotes: their saves would overwrite them.
    app.sessions().terminerToutes();
    app.signalerTables(kTablesRestaurees);
    return comptes(r);
  });
}

}  // namespace merovak::host
