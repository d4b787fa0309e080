/*
 * Extracts the JSON from a model's free-form answer and turns it into an AnalyseChantier with
 * defaults filled in. extraireJson finds and parses the value, then normaliserAnalyse builds one
 * intention per object in the list. Unreadable optional fields are dropped or given a default,
 * whereas an answer without usable JSON, or one that is not an object, raises Erreur. For each
 * intention the outsized dimensions are removed before the surface is compared with the quantity.
 * The to_json functions write the result out.
 */
#include "app/ai/analyse.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "app/core/erreurs.hpp"
#include "app/core/texte.hpp"

namespace merovak::ai {

using nlohmann::json;

void to_json(json& j, const ComposantSuggere& c) {
  j = json{{"type", c.type},
           {"designation", c.designation},
           {"mots_cles", c.mots_cles},
           {"quantite", c.quantite},
           {"unite", c.unite}};
}

void to_json(json& j, const IntentionChiffrage& i) {
  j = json{
      {"type_action", i.type_action}, {"description_libre", i.description_libre}, {"mots_cles", i.mots_cles}};
  // Unset options leave their key out instead of writing null.
  if (i.quantite) j["quantite"] = *i.quantite;
  if (i.unite) j["unite"] = *i.unite;
  if (i.dimensions) j["dimensions"] = *i.dimensions;
  if (i.piece) j["piece"] = *i.piece;
  if (i.categorie) j["categorie"] = *i.categorie;
  j["confiance"] = i.confiance;
  if (i.composants_suggeres) j["composants_suggeres"] = *i.composants_suggeres;
  if (!i.avertissements.empty()) j["avertissements"] = i.avertissements;
}

void to_json(json& j, const AnalyseChantier& a) {
  j = json{{"intentions", a.intentions}, {"resume", a.resume}};
}

namespace {

// A model may write a number no double holds ("quantite": 1e400); the JSON reader refuses the whole
// text for it. Such numbers become null, which the readers below take as an absent field.
std::string sansNombresDebordants(std::string_view texte) {
  std::string sortie;
  sortie.reserve(texte.size());
  bool chaine = false;
  for (std::size_t i = 0; i < texte.size();) {
    const char c = texte[i];
    if (chaine) {
      sortie += c;
      // The escaped character is copied along with its backslash, so \" inside a text does not end
      // the text.
      if (c == '\\' && i + 1 < texte.size()) sortie += texte[++i];
      else if (c == '"') chaine = false;
      ++i;
    } else if (c == '"') {
      chaine = true;
      sortie += c;
      ++i;
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      // Takes the whole run of characters a number may contain, without checking its form; the
      // JSON parser judges that later.
      std::size_t fin = i + 1;
      while (fin < texte.size() && std::strchr("0123456789.eE+-", texte[fin]) != nullptr) ++fin;
      const std::string nombre(texte.substr(i, fin - i));
      // strtod gives infinity on overflow, so 1e400 becomes null, while a number too small for a
      // double stays finite and is copied as written.
      const double valeur = std::strtod(nombre.c_str(), nullptr);
      sortie += std::isfinite(valeur) ? nombre : "null";
      i = fin;
    } else {
      sortie += c;
      ++i;
    }
  }
  return sortie;
}

json analyser(const std::string& texte) {
  try {
    // The byte position in the error counts from the start of the extracted, cleaned piece, not of
    // the model's full answer.
    return json::parse(sansNombresDebordants(texte));
  } catch (const json::parse_error& e) {
    // The reader's own text is English and quotes what it read; the position says enough.
    throw Erreur("JSON mal formé à l’octet " + std::to_string(e.byte) + ".");
  }
}

// A present value as text: texts as they are, numbers and booleans written out, nothing else.
std::optional<std::string> texte(const json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number() || v.is_boolean()) return v.dump();
  return std::nullopt;
}

// The first of `cles` that is present (not absent, not null).
const json* premierPresent(const json& objet, std::initializer_list<const char*> cles) {
  for (const char* cle : cles) {
    auto it = objet.find(cle);
    // A null is passed over so that a later synonym can still supply the value. The pointer refers
    // into objet and lives no longer than it does.
    if (it != objet.end() && !it->is_null()) return &*it;
  }
  return nullptr;
}

std::vector<std::string> listeTextes(const json& v) {
  std::vector<std::string> r;
  if (!v.is_array()) return r;
  // Trimming only serves the emptiness test; a kept text retains its outer blanks. Nested lists
  // and objects give no text and are dropped.
  for (const auto& e : v)
    if (auto t = texte(e); t && !rogner(*t).empty()) r.push_back(*t);
  return r;
}

std::optional<std::string> membreTexte(const json& objet, const char* cle) {
  auto it = objet.find(cle);
  return it == objet.end() ? std::nullopt : texte(*it);
}

}  // namespace

json extraireJson(const std::string& brut) {
  std::string t = rogner(brut);
  // Any valid JSON is accepted here, even a bare number; normaliserAnalyse is what insists on an
  // object.
  if (json j = json::parse(sansNombresDebordants(t), nullptr, false); !j.is_discarded()) return j;

  // Once a closed fence is found, its content must parse: an error there is raised without trying
  // the braces. A fence that is never closed falls through to the brace search.
  if (auto ouverture = t.find("```"); ouverture != std::string::npos) {
    size_t debut = ouverture + 3;
    if (minuscules(t.substr(debut, 4)) == "json") debut += 4;
    auto fermeture = t.find("```", debut);
    if (fermeture != std::string::npos) return analyser(rogner(t.substr(debut, fermeture - debut)));
  }
  // The outermost braces drop any prose around the object and keep nested objects whole.
  auto accolade = t.find('{');
  auto derniere = t.rfind('}');
  if (accolade != std::string::npos && derniere != std::string::npos && derniere > accolade)
    return analyser(t.substr(accolade, derniere - accolade + 1));
  throw Erreur("Réponse Ollama non JSON.");
}

std::optional<double> nombreSouple(const json& v) {
  if (v.is_number()) return v.get<double>();
  if (!v.is_string()) return std::nullopt;
  std::string s = rogner(v.get<std::string>());
  // "12,5" becomes "12.5". In "1,234,5" the second comma remains, from_chars stops there, and the
  // text is refused.
  if (auto virgule = s.find(','); virgule != std::string::npos) s[virgule] = '.';
  // from_chars does not accept a leading plus sign.
  if (!s.empty() && s[0] == '+') s.erase(0, 1);
  if (s.empty()) return std::nullopt;
  double d = 0;
  auto [fin, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
  // The whole text must be consumed, so "12 m2" gives nothing. from_chars also reads "inf" and
  // "nan", which the last test refuses.
  if (ec != std::errc() || fin != s.data() + s.size() || !std::isfinite(d)) return std::nullopt;
  return d;
}

std::optional<ComposantSuggere> normaliserComposantIa(const json& c) {
  if (!c.is_object()) return std::nullopt;
  const json* brutType = premierPresent(c, {"type"});
  // A missing or null type means "materiau", but a type that is a list or an object becomes empty
  // and rejects the component.
  std::string type = brutType ? texte(*brutType).value_or("") : "materiau";
  type = minuscules(type);
  // "Main-Oeuvre" becomes "main_oeuvre" and so finds its entry in the table.
  std::replace(type.begin(), type.end(), '-', '_');
  type = rogner(type);
  static const std::vector<std::pair<std::vector<std::string>, const char*>> synonymes = {
      {{"materiau", "material", "matiere"}, "materiau"},
      {{"main_oeuvre", "mainoeuvre", "mo", "labor", "labour"}, "main_oeuvre"},
      {{"engin", "machine", "vehicule"}, "engin"},
      {{"materiel", "outil", "equipement"}, "materiel"},
  };
  ComposantSuggere r;
  for (const auto& [noms, canonique] : synonymes)
    if (std::find(noms.begin(), noms.end(), type) != noms.end()) r.type = canonique;
  if (r.type.empty()) return std::nullopt;

  const json* nom = premierPresent(c, {"designation", "nom", "name"});
  r.designation = nom ? rogner(texte(*nom).value_or("")) : "";
  if (r.designation.empty()) return std::nullopt;

  // The first key that holds a list wins, even an empty one; a key with any other value is passed
  // over.
  for (const char* cle : {"mots_cles", "mots_cle", "keywords"}) {
    if (auto it = c.find(cle); it != c.end() && it->is_array()) {
      r.mots_cles = listeTextes(*it);
      break;
    }
  }
  const json* quantite = premierPresent(c, {"quantite", "qty", "quantity"});
  // A quantity that is absent or cannot be read counts as 1.
  r.quantite = (quantite ? nombreSouple(*quantite) : std::nullopt).value_or(1);
  if (const json* unite = premierPresent(c, {"unite", "unit"})) r.unite = texte(*unite).value_or("u");
  return r;
}

void ecarterDimensionsAberrantes(IntentionChiffrage& intention) {
  if (!intention.dimensions || !intention.dimensions->is_object()) return;
  json& d = *intention.dimensions;
  for (auto it = d.begin(); it != d.end();) {
    const auto v = nombreSouple(*it);
    // The absolute value also catches large negatives. Entries that do not read as a number stay
    // in place, and ajusterQuantiteSurface treats them as absent.
    if (v && (!std::isfinite(*v) || std::abs(*v) > kDimensionMax)) {
      // The key must be read before the erase, which invalidates the iterator.
      intention.avertissements.push_back("Dimension « " + it.key() +
                                         " » ignorée : valeur infinie ou hors limites, à vérifier.");
      it = d.erase(it);
    } else {
      ++it;
    }
  }
}

std::optional<double> ajusterQuantiteSurface(std::optional<double> q, const std::optional<std::string>& unite,
                                             const std::optional<json>& dimensions) {
  if (!dimensions || !dimensions->is_object()) return q;
  std::string u = minuscules(unite.value_or(""));
  // The superscript takes two bytes in UTF-8, hence the computed length; "m²" then compares equal
  // to "m2".
  if (auto carre = u.find("²"); carre != std::string::npos) u.replace(carre, std::string("²").size(), "2");

  auto dimension = [&](const char* cle) -> std::optional<double> {
    auto it = dimensions->find(cle);
    return it == dimensions->end() ? std::nullopt : nombreSouple(*it);
  };
  auto longueur = dimension("longueur_m"), largeur = dimension("largeur_m"), hauteur = dimension("hauteur_m");
  auto surface = dimension("surface_m2");
  double s = surface.value_or(0);
  // A stated positive surface comes first, then length × height, width × height and length ×
  // width. The form !(s > 0) also lets a NaN fall through to the next product.
  if (!(s > 0) && longueur && hauteur) s = *longueur * *hauteur;
  if (!(s > 0) && largeur && hauteur) s = *largeur * *hauteur;
  if (!(s > 0) && longueur && largeur) s = *longueur * *largeur;
  if (!std::isfinite(s)) s = 0;  // 1e200 × 1e200: no surface rather than an infinite quantity

  if ((u.empty() || u == "m2") && s > 0) {
    // A missing or non-positive quantity takes the surface, and so does one far too small: 10
    // stated against 15 gives 15.
    if (!q || *q <= 0 || s >= 1.5 * *q) return s;
    // A quantity well above a stated surface counts several faces or layers: keep it.
    if (*q >= 1.5 * s && surface) return q;
    // Exactly 20 % counts as above: 12 m² stated against 15 m² measured takes the surface.
    if (std::abs(*q - s) / s > 0.2 - 1e-9 && s > *q) return s;
  }
  // Other units end here, as do small gaps: 13 stated against 15 measured differs by 2/15, about
  // 13 %, and keeps 13.
  return q;
}

AnalyseChantier normaliserAnalyse(const json& brut) {
  if (!brut.is_object()) throw Erreur("la réponse n’est pas un objet JSON.");
  AnalyseChantier a;
  a.resume = membreTexte(brut, "resume").value_or("");
  auto intentions = brut.find("intentions");
  // An answer without a list of intentions is not an error; its summary is still returned.
  if (intentions == brut.end() || !intentions->is_array()) return a;

  for (const json& it : *intentions) {
    if (!it.is_object()) continue;
    IntentionChiffrage i;
    for (const char* cle : {"composants_suggeres", "composants_suggestes", "composants", "recette",
                            "decomposition", "components"}) {
      auto liste = it.find(cle);
      // An empty list lets the next spelling be tried. The first non-empty one settles the matter,
      // even if none of its components is usable, and the field then stays unset.
      if (liste == it.end() || !liste->is_array() || liste->empty()) continue;
      std::vector<ComposantSuggere> composants;
      for (const json& c : *liste)
        if (auto n = normaliserComposantIa(c)) composants.push_back(std::move(*n));
      if (!composants.empty()) i.composants_suggeres = std::move(composants);
      break;
    }
    i.unite = membreTexte(it, "unite");
    if (auto d = it.find("dimensions"); d != it.end() && d->is_object()) i.dimensions = *d;
    // Must run before the quantity is adjusted, or a length such as 1e9 would be multiplied into
    // the surface.
    ecarterDimensionsAberrantes(i);
    auto q = it.find("quantite");
    i.quantite =
        ajusterQuantiteSurface(q == it.end() ? std::nullopt : nombreSouple(*q), i.unite, i.dimensions);
    auto confiance = it.find("confiance");
    // A confidence written "0,8" reads as 0.8; an absent or unreadable one gives 0.5.
    i.confiance = (confiance == it.end() ? std::nullopt : nombreSouple(*confiance)).value_or(0.5);

    // An absent or empty action keeps the default set in IntentionChiffrage.
    if (auto t = membreTexte(it, "type_action"); t && !t->empty()) i.type_action = *t;
    i.description_libre = membreTexte(it, "description_libre").value_or("");
    if (auto m = it.find("mots_cles"); m != it.end()) i.mots_cles = listeTextes(*m);
    i.piece = membreTexte(it, "piece");
    i.categorie = membreTexte(it, "categorie");
    a.intentions.push_back(std::move(i));
  }
  return a;
}

}  // namespace merovak::ai
