#pragma once
// A fresh catalogue search index read now from the record tables: the assistant builds one per analysis.
#include "app/search/catalogue.hpp"

namespace merovak::host {

class Application;

search::IndexCatalogue indexCatalogue(Application& app);

}  // namespace merovak::host
