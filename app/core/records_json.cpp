// JSON form of the records: one generic encoder and one generic decoder walk the field lists of
// records_champs.hpp.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <nlohmann/json.hpp>

#include "app/core/base64.hpp"
#include "app/core/erreurs.hpp"
#include "app/core/records.hpp"
#include "app/core/records_champs.hpp"

namespace merovak {

namespace {

using champs_json::champs;
using nlohmann::json;

// Lets encoder tell a list from a record at compile time: the general case answers false, and only
// the std::vector specialisation answers true.
template <class T>
struct EstListe : std::false_type {};
template <class T>
struct EstListe<std::vector<T>> : std::true_type {};

// ---- Encoding -------------------------------------------------------------------------------------

template <class T>
json encoder(const T& valeur, bool stocke);

// The visitor that champs calls once per field while encoding. It writes straight into the object
// held by reference, so it must not outlive the encoder call that made it.
struct Ecrivain {
  json& objet;
  bool stocke;  // stored form: transient fields left out

  template <class T>
  void operator()(const char* cle, const T& valeur) {
    // The same flag goes down into nested values, so the stored form drops transient fields at
    // each depth.
    objet[cle] = encoder(valeur, stocke);
  }
  template <class T>
  void operator()(const char* cle, const std::optional<T>& valeur) {
    // An empty optional writes no key at all instead of null. Lecteur reads both as absent.
    if (valeur) objet[cle] = encoder(*valeur, stocke);
  }
  template <class T>
  void transitoire(const char* cle, const std::optional<T>& valeur) {
    if (!stocke) (*this)(cle, valeur);
  }
  void octets(const char* cle, const std::vector<std::uint8_t>& valeur) {
    objet[cle] = encoderBase64({reinterpret_cast<const char*>(valeur.data()), valeur.size()});
  }
  // When decoding met a code outside the list, the value is inconnu and texte holds the original.
  // Writing that text back keeps the unknown code through a read and a write.
  template <class E>
  void codeOuvert(const char* cle, const E& valeur, const std::optional<std::string>& texte) {
    objet[cle] = valeur == E::inconnu && texte ? *texte : std::string(code(valeur));
  }
};

// The type picks the branch at compile time. Whatever is not an enum, list, number, bool or string
// is taken for a record and needs a champs overload.
template <class T>
json encoder(const T& valeur, bool stocke) {
  if constexpr (std::is_enum_v<T>) {
    return std::string(code(valeur));
  } else if constexpr (EstListe<T>::value) {
    // A default json is null, so starting from an explicit array makes an empty list come out as
    // [] rather than null.
    json liste = json::array();
    for (const auto& e : valeur) liste.push_back(encoder(e, stocke));
    return liste;
  } else if constexpr (std::is_arithmetic_v<T> || std::is_same_v<T, std::string>) {
    return json(valeur);
  } else {
    json objet = json::object();
    Ecrivain ecrivain{objet, stocke};
    champs(ecrivain, valeur);
    return objet;
  }
}

// ---- Decoding -------------------------------------------------------------------------------------

// Where a value sits, for error messages: the record's name and the path inside it.
struct Position {
  // A Position points at its parent instead of copying it, so it can be used only while the
  // decoding calls that built the chain are still running.
  std::string_view enregistrement;
  // The path is built only when an error names it: a chain of keys and list indexes.
  const Position* parent = nullptr;
  const char* cle = nullptr;
  std::ptrdiff_t indice = -1;

  // Recurses to the root, then appends on the way back. Item 2 of list "a", field "b", gives "a",
  // then "a[2]", then "a[2].b". The root has neither key nor index and yields an empty text.
  std::string chemin() const {
    std::string c = parent ? parent->chemin() : std::string();
    if (cle) c += (c.empty() ? "" : ".") + std::string(cle);
    if (indice >= 0) c += "[" + std::to_string(indice) + "]";
    return c;
  }
};

// An empty path means the document itself has the wrong kind, so the message names only the
// record. The function always throws, which lets callers go on without an else.
[[noreturn]] void invalide(const Position& p, std::string_view attendu) {
  if (p.chemin().empty())
    throw Erreur(std::string(p.enregistrement) + " : " + std::string(attendu) + " est attendu.");
  throw Erreur(std::string(p.enregistrement) + " : le champ « " + p.chemin() + " » doit être " +
               std::string(attendu) + ".");
}

// A code outside its list reads as the record's read default, as absent, or is refused.
template <class E>
constexpr std::optional<E> valeurSiInconnu() {
  return std::nullopt;
}
// The specialisations from here on replace an unknown text by a fixed value. decoderCode asks for
// it before looking at absentSiInconnu, so an enum with such a value never reaches the refusal.
template <>
constexpr std::optional<StatutDevis> valeurSiInconnu() {
  return StatutDevis::brouillon;
}
template <>
constexpr std::optional<Propriete> valeurSiInconnu() {
  return Propriete::entreprise;
}
template <>
constexpr std::optional<FamilleEngin> valeurSiInconnu() {
  return FamilleEngin::autre;
}
template <>
constexpr std::optional<ModeFacturation> valeurSiInconnu() {
  return ModeFacturation::jour;
}
template <>
constexpr std::optional<ModeOrdonnancement> valeurSiInconnu() {
  return ModeOrdonnancement::independent;
}
template <>
constexpr std::optional<TypeMesure> valeurSiInconnu() {
  return TypeMesure::length;
}
template <>
constexpr std::optional<UniteMesure> valeurSiInconnu() {
  return UniteMesure::m;
}
template <>
constexpr std::optional<UniteCalibration> valeurSiInconnu() {
  return UniteCalibration::m;
}
// For these enums an unknown text yields nothing: a plain field keeps its default, an optional
// stays empty, and a list drops the item.
template <class E>
constexpr bool absentSiInconnu =
    std::is_same_v<E, Region> || std::is_same_v<E, TypeClient> || std::is_same_v<E, Saison>;

template <class E>
std::optional<E> decoderCode(const json& j, const Position& p) {
  // The leniency covers unknown texts only. A number or an object is refused even for an enum that
  // has a fallback value.
  if (!j.is_string()) invalide(p, "un texte");
  const auto& texte = j.get_ref<const std::string&>();
  if (auto v = depuisCode<E>(texte)) return v;
  if (auto v = valeurSiInconnu<E>()) return v;
  if (absentSiInconnu<E>) return std::nullopt;
  std::string possibles;
  for (const auto& c : listeCodes(E{})) possibles += (possibles.empty() ? "" : ", ") + std::string(c.code);
  throw Erreur(std::string(p.enregistrement) + " : le champ « " + p.chemin() + " » vaut « " + texte +
               " » ; valeurs possibles : " + possibles + ".");
}

// decoder builds a Lecteur and Lecteur calls decoder, hence the declarations ahead of both. An
// exact non-template overload wins over the record template, so a field of another arithmetic
// type, such as int, would be taken for a record.
void decoder(const json& j, std::string& valeur, const Position& p);
void decoder(const json& j, bool& valeur, const Position& p);
void decoder(const json& j, double& valeur, const Position& p);
void decoder(const json& j, std::int64_t& valeur, const Position& p);
template <class T>
void decoder(const json& j, std::vector<T>& valeur, const Position& p);
template <class T>
void decoder(const json& j, T& valeur, const Position& p);

// The keys of a record's fields in byte order, each with its rank in the field list: a record's
// object is matched against them in one walk of both sorted lists, rather than one search per field
// (most fields are absent from a given object).
struct CleRang {
  // A view on the key handed over by champs. The sorted list is static, so the keys must live as
  // long as the program, as string literals do.
  std::string_view cle;
  std::size_t rang;
};
// Size of the array in Lecteur. A record with more fields needs a larger value here, and
// clesTriees checks it.
constexpr std::size_t kChampsMax = 48;

// Has the same methods as Lecteur, so champs can walk a record with either. Each method takes
// exactly one rank, and Lecteur must use up exactly one per call for the two to stay aligned.
struct Collecteur {
  std::vector<CleRang> cles;
  template <class T>
  void operator()(const char* cle, T&) {
    // The rank is the number of keys already gathered: 0 for the first field, 1 for the second.
    cles.push_back({cle, cles.size()});
  }
  template <class T>
  void transitoire(const char* cle, T& valeur) {
    (*this)(cle, valeur);
  }
  void octets(const char* cle, std::vector<std::uint8_t>& valeur) { (*this)(cle, valeur); }
  template <class E>
  void codeOuvert(const char* cle, E& valeur, std::optional<std::string>&) {
    (*this)(cle, valeur);
  }
};

template <class T>
const std::vector<CleRang>& clesTriees() {
  // Built once per record type, on the first decode. Initialisation of a local static is also safe
  // when several threads arrive together.
  static const std::vector<CleRang> cles = [] {
    T exemple{};
    Collecteur c;
    champs(c, exemple);
    // Stops before a Lecteur could write beyond its fixed array.
    if (c.cles.size() > kChampsMax) throw std::logic_error("trop de champs dans un enregistrement");
    // The order must be the one in which the JSON object keeps its own keys, byte by byte, or the
    // merge in Lecteur would miss fields.
    std::sort(c.cles.begin(), c.cles.end(), [](const CleRang& a, const CleRang& b) { return a.cle < b.cle; });
    return c.cles;
  }();
  return cles;
}

struct Lecteur {
  const Position& position;
  // The object's value for each field, by rank; null for a field absent or null (null counts as absent).
  std::array<const json*, kChampsMax> valeurs{};
  std::size_t rang = 0;

  // The last parameter is there only for its type, since a constructor's template arguments cannot
  // be written out by the caller.
  template <class T>
  Lecteur(const json& objet, const Position& p, const T*) : position(p) {
    const auto& cles = clesTriees<T>();
    auto c = cles.begin();
    const auto& membres = objet.get_ref<const json::object_t&>();
    // With fields "a", "c" and members "b", "c": "b" is after "a", so field "a" is passed over as
    // absent; "b" is before "c", so that unknown member is ignored; "c" matches and is kept.
    for (auto m = membres.begin(); m != membres.end() && c != cles.end();) {
      const int ordre = std::string_view(m->first).compare(c->cle);
      if (ordre < 0) {
        ++m;
      } else if (ordre > 0) {
        ++c;
      } else {
        if (!m->second.is_null()) valeurs[c->rang] = &m->second;
        ++m;
        ++c;
      }
    }
  }

  template <class T>
  void operator()(const char* cle, T& valeur) {
    // An absent field leaves the value alone, which is the record's default because the record
    // decoder has just assigned T{}.
    if (const json* j = suivant()) {
      if constexpr (std::is_enum_v<T>) {
        if (auto v = decoderCode<T>(*j, sous(cle))) valeur = *v;
      } else {
        decoder(*j, valeur, sous(cle));
      }
    }
  }
  template <class T>
  void operator()(const char* cle, std::optional<T>& valeur) {
    // Clears even a value given by the record's own initialiser, so an absent key always reads as
    // empty.
    valeur.reset();
    if (const json* j = suivant()) {
      if constexpr (std::is_enum_v<T>) {
        valeur = decoderCode<T>(*j, sous(cle));
      } else {
        decoder(*j, valeur.emplace(), sous(cle));
      }
    }
  }
  template <class T>
  void transitoire(const char* cle, std::optional<T>& valeur) {
    (*this)(cle, valeur);
  }
  template <class E>
  void codeOuvert(const char* cle, E& valeur, std::optional<std::string>& texte) {
    texte.reset();
    const json* j = suivant();
    if (!j) return;
    // Checked first so that a wrong kind gives this message with its path, not the library's own
    // type exception.
    if (!j->is_string()) invalide(sous(cle), "un texte");
    if (auto v = depuisCode<E>(j->get_ref<const std::string&>())) {
      valeur = *v;
    } else {
      valeur = E::inconnu;
      texte = j->get<std::string>();
    }
  }
  void octets(const char* cle, std::vector<std::uint8_t>& valeur) {
    const json* j = suivant();
    if (!j) return;
    std::optional<std::string> brut =
        j->is_string() ? decoderBase64(j->get_ref<const std::string&>()) : std::nullopt;
    // Reached both for a value that is not a string and for one that decoderBase64 gave no result
    // for.
    if (!brut) invalide(sous(cle), "un texte en base64");
    valeur.assign(brut->begin(), brut->end());
  }

 private:
  // The fields are visited in the order their ranks were taken.
  const json* suivant() { return valeurs[rang++]; }
  Position sous(const char* cle) const {
    return {position.enregistrement, &position, cle};
  }
};

void decoder(const json& j, std::string& valeur, const Position& p) {
  if (!j.is_string()) invalide(p, "un texte");
  valeur = j.get_ref<const std::string&>();
}

void decoder(const json& j, bool& valeur, const Position& p) {
  if (!j.is_boolean()) invalide(p, "un booléen (true ou false)");
  valeur = j.get<bool>();
}

void decoder(const json& j, double& valeur, const Position& p) {
  // Integers pass too, so 3 reads as 3.0.
  if (!j.is_number()) invalide(p, "un nombre");
  valeur = j.get<double>();
}

void decoder(const json& j, std::int64_t& valeur, const Position& p) {
  // The library also answers true to is_number_integer for unsigned values, so this case comes
  // first. It refuses 9223372036854775808, one more than the target can hold.
  if (j.is_number_unsigned()) {
    if (j.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      invalide(p, "un nombre entier");
    valeur = j.get<std::int64_t>();
  } else if (j.is_number_integer()) {
    valeur = j.get<std::int64_t>();
  } else if (j.is_number_float() && std::trunc(j.get<double>()) == j.get<double>() &&
             std::fabs(j.get<double>()) < 9.2e18) {
    // JavaScript writes integers held as doubles without a fraction, but other writers may add ".0".
    valeur = static_cast<std::int64_t>(j.get<double>());
  } else {
    invalide(p, "un nombre entier");
  }
}

template <class T>
void decoder(const json& j, std::vector<T>& valeur, const Position& p) {
  if (!j.is_array()) invalide(p, "une liste");
  valeur.clear();
  valeur.reserve(j.size());
  for (size_t i = 0; i < j.size(); ++i) {
    // The index is that of the input, so an error names the right item even after unknown codes
    // were dropped.
    Position q{p.enregistrement, &p, nullptr, static_cast<std::ptrdiff_t>(i)};
    if constexpr (std::is_enum_v<T>) {
      if (auto v = decoderCode<T>(j[i], q)) valeur.push_back(*v);
    } else {
      decoder(j[i], valeur.emplace_back(), q);
    }
  }
}

template <class T>
void decoder(const json& j, T& valeur, const Position& p) {
  if (!j.is_object()) invalide(p, "un objet");
  // Starting from defaults keeps values of an earlier use from showing through absent fields.
  valeur = T{};
  Lecteur lecteur(j, p, &valeur);
  champs(lecteur, valeur);
}

// Decodes into a fresh record first, so a refused document leaves the target as it was.
template <class T>
void decoderEnregistrement(const json& j, T& valeur) {
  T lu;
  decoder(j, lu, Position{champs_json::nomEnregistrement(&lu)});
  valeur = std::move(lu);
}

}  // namespace

// The JSON library finds to_json and from_json by argument type, so they stand outside the unnamed
// namespace. to_json keeps transient fields and jsonStocke leaves them out.
#define MEROVAK_JSON_ENREGISTREMENT(T)                                 \
  void to_json(json& j, const T& r) { j = encoder(r, false); }         \
  void from_json(const json& j, T& r) { decoderEnregistrement(j, r); } \
  json jsonStocke(const T& r) { return encoder(r, true); }
// Each type listed needs champs and nomEnregistrement for the templates to compile.
MEROVAK_JSON_ENREGISTREMENT(ParametresMarge)
MEROVAK_JSON_ENREGISTREMENT(PrixDecompose)
MEROVAK_JSON_ENREGISTREMENT(Parametres)
MEROVAK_JSON_ENREGISTREMENT(Client)
MEROVAK_JSON_ENREGISTREMENT(Materiau)
MEROVAK_JSON_ENREGISTREMENT(Engin)
MEROVAK_JSON_ENREGISTREMENT(MaterielReutilisable)
MEROVAK_JSON_ENREGISTREMENT(ConditionsEngin)
MEROVAK_JSON_ENREGISTREMENT(Composant)
MEROVAK_JSON_ENREGISTREMENT(Ouvrage)
MEROVAK_JSON_ENREGISTREMENT(DebourseSecManuel)
MEROVAK_JSON_ENREGISTREMENT(LigneDevis)
MEROVAK_JSON_ENREGISTREMENT(ConditionsChantier)
MEROVAK_JSON_ENREGISTREMENT(CategorieDevis)
MEROVAK_JSON_ENREGISTREMENT(ZoneChantier)
MEROVAK_JSON_ENREGISTREMENT(LotTravaux)
MEROVAK_JSON_ENREGISTREMENT(PointConformite)
MEROVAK_JSON_ENREGISTREMENT(Devis)
MEROVAK_JSON_ENREGISTREMENT(MesurePlan)
MEROVAK_JSON_ENREGISTREMENT(PagePlan)
MEROVAK_JSON_ENREGISTREMENT(Plan)
MEROVAK_JSON_ENREGISTREMENT(FichierPlan)
MEROVAK_JSON_ENREGISTREMENT(EntrepriseFacture)
MEROVAK_JSON_ENREGISTREMENT(LigneFacture)
MEROVAK_JSON_ENREGISTREMENT(TotalTva)
MEROVAK_JSON_ENREGISTREMENT(PaiementFacture)
MEROVAK_JSON_ENREGISTREMENT(Facture)
#undef MEROVAK_JSON_ENREGISTREMENT

}  // namespace merovak
