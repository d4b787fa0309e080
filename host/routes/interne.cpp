// Internal tools: the synthetic corpus lab. Generated, read back and summarised in memory on each
// call; nothing touches the store.
#include "app/core/arguments.hpp"
#include "app/corpus/generateur.hpp"
#include "app/corpus/json.hpp"
#include "host/application.hpp"
#include "host/routes/routes.hpp"

namespace merovak::host {

using nlohmann::json;

void enregistrerRoutesInterne(Application& app) {
  app.pont().enregistrer("interne/genererCorpus", [](const json& args) -> Reponse {
    return json(corpus::laboratoire(Arguments(args).ou<double>("seed", corpus::kGraineParDefaut)));
  });
}

}  // namespace merovak::host
