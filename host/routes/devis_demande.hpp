#pragma once
// What a command that prices or prints a quote works on: the quote, materials and settings sent with
// it, or the host's own when the page names the quote by `projetId` and sends nothing else.
#include <memory>

#include "app/core/arguments.hpp"
#include "app/core/records.hpp"
#include "app/pricing/composants.hpp"
#include "host/application.hpp"

namespace merovak::host {

// `devis` as sent, else `projetId`: the open editor's working copy when there is one, else the stored
// quote.
Devis devisDemande(Application& app, const Arguments& a);
// `materiaux` as sent, else the host's catalogue snapshot (shared, not copied).
std::shared_ptr<const pricing::IndexMateriaux> materiauxDemandes(Application& app, const Arguments& a);
Parametres parametresDemandes(Application& app, const Arguments& a);

}  // namespace merovak::host
