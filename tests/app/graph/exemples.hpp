#pragma once
// Small records that fill most fields, for the graph suites.
#include "app/core/records.hpp"

namespace merovak::test {

Parametres parametresExemple();
Client clientExemple(std::string id = "c1");
Materiau materiauExemple(std::string id = "m1");
Engin enginExemple(std::string id = "e1");
MaterielReutilisable outilExemple(std::string id = "t1");
// Components of every kind: linked material, labour, linked machine, linked tool, free equipment.
Ouvrage ouvrageExemple(std::string id = "w1");
// Two lines (one with recipe, cost nodes and frozen work package), a zone, two bundles.
Devis devisExemple(std::string id = "q1");
Plan planExemple(std::string devisId = "q1");

}  // namespace merovak::test
