// Application updates (host modes only): check the maker's manifest, then download, verify and install.
#include <algorithm>
#include <cstdint>

#include "host/application.hpp"
#include "host/routes/routes.hpp"

namespace merovak::host {

using nlohmann::json;

void enregistrerRoutesMiseAJour(Application& app) {
  if (app.reglages().mode == Mode::Web) return;
  Pont& pont = app.pont();

  pont.enregistrer("miseajour/verifier", [&app](const json&) -> Reponse {
    auto offre = app.miseAJour().verifier();
    return offre ? miseajour::versJson(*offre) : json(nullptr);
  });

  // Answers once the new files are in place; the page then asks processus/redemarrer.
  pont.enregistrer("miseajour/installer", [&app](const json&) -> Reponse {
    auto publier = [&app](std::uint64_t recu, std::uint64_t total, const char* etape) {
      app.pont().evenements().publier("progress", {{"tache", "miseajour"},
                                                   {"etape", etape},
                                                   {"downloaded", recu},
                                                   {"total", total > 0 ? json(total) : json(nullptr)}});
    };
    // One event per 1/200 of the package or 256 KiB when its length is unknown, not one per chunk.
    std::uint64_t dernier = 0, annonce = 0, recuFinal = 0;
    bool debut = true;
    app.miseAJour().installer([&](std::uint64_t recu, std::uint64_t total) {
      annonce = total;
      recuFinal = recu;
      const std::uint64_t pas = total > 0 ? std::max<std::uint64_t>(total / 200, 1) : 256 * 1024;
      if (debut || recu - dernier >= pas || (total > 0 && recu == total && recu != dernier)) {
        publier(recu, total, debut ? "debut" : "progression");
        debut = false;
        dernier = recu;
      }
    });
    publier(recuFinal, annonce, "fin");
    return json{{"installee", true}};
  });
}

void enregistrerRoutesProcessus(Application& app) {
  if (app.reglages().mode == Mode::Web) return;
  Pont& pont = app.pont();
  pont.enregistrer("processus/redemarrer", [&app](const json&) -> Reponse {
    app.demanderSortie(true);
    return nullptr;
  });
  pont.enregistrer("processus/quitter", [&app](const json&) -> Reponse {
    app.demanderSortie(false);
    return nullptr;
  });
}

}  // namespace merovak::host
