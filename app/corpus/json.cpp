/*
 * Converts the lab's figures to JSON through to_json overloads that nlohmann::json finds by
 * argument type. Assigning a nested struct, or a vector of them, calls the matching overload, so
 * Laboratoire pulls in the others by itself.
 */
#include "app/corpus/json.hpp"

namespace merovak::corpus {

using nlohmann::json;

void to_json(json& j, const StatistiquesCorpus& s) {
  // A braced list becomes an object only if every entry is a pair whose first element is a string;
  // one entry of another shape would turn the whole value into an array.
  j = {{"tripleCount", s.tripleCount},
       {"companySettingsSubjectCount", s.companySettingsSubjectCount},
       {"issuedByCompanyCount", s.issuedByCompanyCount}};
}

void to_json(json& j, const GroupeTravaux& g) {
  j = {{"designation", g.designation}, {"occurrences", g.occurrences}, {"sumQuantite", g.sumQuantite},
       {"minPuHt", g.minPuHt},         {"maxPuHt", g.maxPuHt},         {"avgPuHt", g.avgPuHt},
       {"sumVenteHt", g.sumVenteHt},   {"avecRecette", g.avecRecette}};
}

void to_json(json& j, const EcartPvDs& e) {
  j = {{"devisId", e.devisId},         {"numero", e.numero},         {"ligneId", e.ligneId},
       {"designation", e.designation}, {"unite", e.unite},           {"quantite", e.quantite},
       {"dsUnitaire", e.dsUnitaire},   {"puVenteHt", e.puVenteHt},   {"ecartPuVsDs", e.ecartPuVsDs}};
  // Optional keys come after the assignment above, which replaces the whole of j.
  if (e.ratioPvSurDs) j["ratioPvSurDs"] = *e.ratioPvSurDs;
}

void to_json(json& j, const Indicateurs& i) {
  j = {{"prixAchatMoyen", i.prixAchatMoyen}, {"puLigneMoyen", i.puLigneMoyen},
       {"lignesAvecRecette", i.lignesAvecRecette}, {"venteTotale", i.venteTotale},
       {"nbLignes", i.nbLignes}};
  if (i.ratioMoyen) j["ratioMoyen"] = *i.ratioMoyen;
}

void to_json(json& j, const ResumeInstance& r) {
  j = {{"instance", r.instance}, {"entreprise", r.entreprise}, {"devis", r.devis},
       {"lignes", r.lignes},     {"materiaux", r.materiaux},   {"clients", r.clients},
       {"avecRecette", r.avecRecette}, {"vente_ht", r.vente_ht}};
  if (r.fc_pct) j["fc_pct"] = *r.fc_pct;
}

void to_json(json& j, const Selection& s) {
  j = {{"indicateurs", s.indicateurs}, {"catalogueTravaux", s.catalogueTravaux}, {"ecartsPvDs", s.ecartsPvDs}};
}

void to_json(json& j, const Laboratoire& l) {
  // Starts as an explicit array so that a lab without materials gives [] and not null.
  json materiaux = json::array();
  for (const Materiau& m : l.materiaux) {
    json r = m;
    // Needs the material's own JSON to be an object, since a string key on another kind throws. An
    // id without an instance number gives -1.
    r["instance"] = instanceDeId(m.id).value_or(-1);
    materiaux.push_back(std::move(r));
  }
  j = {{"seed", l.seed},
       {"statistiques", l.statistiques},
       {"instances", l.instances},
       {"totaux",
        {{"devis", l.nbDevis},
         {"lignes", l.nbLignes},
         {"materiaux", l.materiaux.size()},
         {"libellesUniques", l.global.catalogueTravaux.size()}}},
       {"avertissements", l.avertissements},
       {"materiaux", std::move(materiaux)},
       {"global", l.global},
       {"parInstance", l.parInstance}};
}

}  // namespace merovak::corpus
