#pragma once
// The catalogue search index over the host's record tables, as the search and assistant commands use it.
#include "app/search/catalogue.hpp"

namespace merovak::host {

class Application;

search::IndexCatalogue indexCatalogue(Application& app);

}  // namespace merovak::host
