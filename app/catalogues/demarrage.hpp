#pragma once
// The starter catalogue offered to a new user: 23 common work packages and 17 materials, as records
// without identifiers (the repository gives fresh ones, so loading twice adds them twice). Each work
// package carries a labour component for its hours and a "Fournitures" component for its supplies
// cost, when each is above 0; neither is linked to the starter materials. Pure.
#include <vector>

#include "app/core/records.hpp"

namespace merovak::catalogues {

std::vector<Ouvrage> ouvragesDemarrage();
std::vector<Materiau> materiauxDemarrage();

}  // namespace merovak::catalogues
