/*
 * Turns checklist JSON into checked ListeConstats values, writes them back as JSON, and keeps one
 * parsed copy per annex. A request goes through listeConstats, which on an empty slot passes the
 * bytes from texteAnnexe to lireListe. That function reads the points one by one with lirePoint
 * and stops at the first fault. The helpers throw short messages, and lireListe adds the annex
 * name around them. A filled slot is not replaced, so the references handed out stay valid while
 * the process runs.
 */
#include "app/accessibility/listes.hpp"

#include <array>
#include <memory>
#include <mutex>
#include <set>

#include "app/core/erreurs.hpp"

namespace merovak::accessibilite {

std::string_view texteAnnexe(int n);  // donnees.cpp

using nlohmann::json;

void to_json(json& j, const PointListe& p) {
  // valeurs is left out when unset rather than written as null, since lirePoint refuses a null
  // there.
  j = {{"article", p.article}, {"numero", p.numero}, {"description", p.description}, {"type", code(p.type)}};
  if (p.valeurs) j["valeurs"] = *p.valeurs;
}

void to_json(json& j, const ListeConstats& l) {
  j = {{"accat", l.accat}, {"sheet", l.sheet}, {"count", l.points.size()}, {"points", l.points}};
}

namespace {

// "2", "2.5", "2.5.3" … up to six levels of digits.
bool numeroBienForme(std::string_view n) {
  // chiffre says whether the current level has a digit yet. "2..5" fails at the second dot, "2."
  // and "" fail at the end because chiffre is false.
  int niveaux = 1;
  bool chiffre = false;
  for (char c : n) {
    if (c >= '0' && c <= '9') {
      chiffre = true;
    } else if (c == '.' && chiffre) {
      chiffre = false;
      ++niveaux;
    } else {
      return false;
    }
  }
  return chiffre && niveaux <= 6;
}

std::string texteRequis(const json& j, const char* champ) {
  // The contains test must come first: operator[] on a const json needs the key to exist.
  if (!j.contains(champ) || !j[champ].is_string() || j[champ].get_ref<const std::string&>().empty())
    throw Erreur(std::string("champ « ") + champ + " » absent ou vide");
  return j[champ].get<std::string>();
}

PointListe lirePoint(const json& j) {
  if (!j.is_object()) throw Erreur("un point n'est pas un objet");
  PointListe p;
  p.numero = texteRequis(j, "numero");
  if (!numeroBienForme(p.numero)) throw Erreur("numéro « " + p.numero + " » mal formé");
  p.article = texteRequis(j, "article");
  p.description = texteRequis(j, "description");
  auto type = depuisCode<TypePointConformite>(texteRequis(j, "type"));
  if (!type) throw Erreur("point " + p.numero + " : type inconnu (Article ou Commentaire)");
  p.type = *type;
  // Optional, but once the key is there it must hold a non-empty text.
  if (j.contains("valeurs")) p.valeurs = texteRequis(j, "valeurs");
  return p;
}

}  // namespace

ListeConstats lireListe(std::string_view texteJson, std::string_view accatAttendu) {
  const std::string nom = "Liste de constats " + std::string(accatAttendu) + " illisible : ";
  const auto n = quotes::numeroAnnexe(accatAttendu);
  if (!n) throw Erreur("Annexe inconnue : « " + std::string(accatAttendu) + " » (ACCAT1 à ACCAT9).");
  // With exceptions off, malformed text gives a discarded value, which is not an object either, so
  // one test covers both cases.
  json j = json::parse(texteJson, nullptr, false);
  if (!j.is_object()) throw Erreur(nom + "JSON invalide.");
  try {
    ListeConstats l;
    l.accat = texteRequis(j, "accat");
    l.sheet = texteRequis(j, "sheet");
    if (l.accat != accatAttendu) throw Erreur("annexe « " + l.accat + " » au lieu de " + std::string(accatAttendu));
    if (l.sheet != "liste-constats-Annexe" + std::to_string(*n)) throw Erreur("feuille « " + l.sheet + " » inattendue");
    if (!j.contains("points") || !j["points"].is_array()) throw Erreur("liste « points » absente");
    std::set<std::string> vus;
    for (const auto& e : j["points"]) {
      auto p = lirePoint(e);
      // insert reports false in second when the number is already in the set.
      if (!vus.insert(p.numero).second) throw Erreur("numéro " + p.numero + " en double");
      l.points.push_back(std::move(p));
    }
    // is_number_unsigned refuses a negative count and also one written as 12.0.
    if (!j.contains("count") || !j["count"].is_number_unsigned() || j["count"].get<std::size_t>() != l.points.size())
      throw Erreur("« count » ne vaut pas le nombre de points");
    return l;
  } catch (const Erreur& e) {
    throw Erreur(nom + e.what() + ".");
  }
}

const ListeConstats& listeConstats(std::string_view accat) {
  const auto n = quotes::numeroAnnexe(accat);
  if (!n) throw Erreur("Annexe inconnue : « " + std::string(accat) + " » (ACCAT1 à ACCAT9).");
  static std::mutex verrou;
  static std::array<std::unique_ptr<const ListeConstats>, kNombreAnnexes> chargees;
  // Held during parsing as well, so two threads asking first for the same annex do not both load
  // it.
  std::lock_guard garde(verrou);
  auto& l = chargees[static_cast<std::size_t>(*n - 1)];
  // The slot is assigned only after lireListe returns; if it throws, the slot stays null and a
  // later call starts afresh.
  if (!l) l = std::make_unique<const ListeConstats>(lireListe(texteAnnexe(*n), accat));
  return *l;
}

}  // namespace merovak::accessibilite
