/*
 * Answers the catalogue's questions about work packages from the records passed in, keeping no
 * state between calls. Usage and recency are both read from the `ouvrage_id` of quote lines.
 * Search lower-cases both the typed text and the package's fields with `minusculesLatines`, then
 * looks for one inside the other. Markup overrides go through `champ` and `defaut`, two switches
 * that must keep pairing each key with its field and its company default.
 */
#include "app/catalogues/ouvrages.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "app/core/texte.hpp"

namespace merovak::catalogues {
namespace {

bool utilise(const Devis& d, std::string_view id) {
  return std::any_of(d.lignes.begin(), d.lignes.end(),
                     [&](const LigneDevis& l) { return l.ouvrage_id && *l.ouvrage_id == id; });
}

// `aiguille` must already be lower-cased; only `texte` is converted here.
bool contient(std::string_view texte, const std::string& aiguille) {
  return minusculesLatines(texte).find(aiguille) != std::string::npos;
}

// Returns a reference to the optional itself, so the caller can either assign the override or
// clear it.
std::optional<double>& champ(ParametresMarge& p, CleMarge cle) {
  switch (cle) {
    case CleMarge::frais_chantier_pct: return p.frais_chantier_pct;
    case CleMarge::frais_operation_pct: return p.frais_operation_pct;
    case CleMarge::frais_generaux_pct: return p.frais_generaux_pct;
    case CleMarge::benefice_aleas_pct: break;
  }
  return p.benefice_aleas_pct;
}

double defaut(const Parametres& p, CleMarge cle) {
  switch (cle) {
    case CleMarge::frais_chantier_pct: return p.frais_chantier_pct_defaut;
    case CleMarge::frais_operation_pct: return p.frais_operation_pct_defaut;
    case CleMarge::frais_generaux_pct: return p.frais_generaux_pct_defaut;
    case CleMarge::benefice_aleas_pct: break;
  }
  return p.benefice_aleas_pct_defaut;
}

}  // namespace

// Counts quotes, not lines: a quote using the package on three lines counts once.
std::size_t utilisationsOuvrage(const std::vector<Devis>& devis, std::string_view id) {
  return static_cast<std::size_t>(std::count_if(devis.begin(), devis.end(), [&](const Devis& d) { return utilise(d, id); }));
}

std::vector<std::string> ouvragesRecents(const std::vector<Devis>& devis, std::size_t n) {
  std::map<std::string, Horodatage> dates;
  for (const Devis& d : devis)
    for (const LigneDevis& l : d.lignes)
      if (l.ouvrage_id && !l.ouvrage_id->empty()) {
        auto [it, nouveau] = dates.try_emplace(*l.ouvrage_id, d.modifie_le);
        // Keeps the latest date: a package on quotes modified on day 3 and day 7 is dated day 7,
        // and ranks above one last used on day 5.
        if (!nouveau) it->second = std::max(it->second, d.modifie_le);
      }
  std::vector<std::pair<std::string, Horodatage>> tries(dates.begin(), dates.end());
  // The map delivers the ids in ascending order and the sort is stable, so packages with equal
  // dates always come out in id order.
  std::stable_sort(tries.begin(), tries.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  std::vector<std::string> ids;
  for (std::size_t i = 0; i < tries.size() && i < n; ++i) ids.push_back(tries[i].first);
  return ids;
}

std::string minusculesLatines(std::string_view texte) {
  std::string sortie;
  sortie.reserve(texte.size());
  for (std::size_t i = 0; i < texte.size();) {
    // `lireCaractere` moves `i` past the character it reads, which is why the loop has no
    // increment of its own.
    char32_t c = lireCaractere(texte, i);
    // In both ranges the lower-case letter lies 32 further on: É (0xC9) becomes é (0xE9). 0xD7 is
    // the multiplication sign, which has no lower case.
    if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) c += 32;
    else if (c == 0x152) c = 0x153;  // Œ
    else if (c == 0x178) c = 0xFF;   // Ÿ
    ecrireCaractere(sortie, c);
  }
  return sortie;
}

bool ouvrageCorrespond(const Ouvrage& o, std::string_view texte) {
  // Accents still count after lower-casing: "BÉTON" finds "béton", but "beton" does not.
  const std::string aiguille = minusculesLatines(rogner(texte));
  if (aiguille.empty()) return true;
  if (contient(o.nom, aiguille)) return true;
  if (o.code && contient(*o.code, aiguille)) return true;
  if (o.description && contient(*o.description, aiguille)) return true;
  if (o.tags)
    for (const auto& t : *o.tags)
      if (contient(t, aiguille)) return true;
  return false;
}

std::vector<Ouvrage> filtrerOuvrages(const std::vector<Ouvrage>& ouvrages, std::string_view texte) {
  std::vector<Ouvrage> r;
  for (const auto& o : ouvrages)
    if (ouvrageCorrespond(o, texte)) r.push_back(o);
  return r;
}

std::optional<CleMarge> cleMarge(std::string_view nom) {
  if (nom == "frais_chantier_pct") return CleMarge::frais_chantier_pct;
  if (nom == "frais_operation_pct") return CleMarge::frais_operation_pct;
  if (nom == "frais_generaux_pct") return CleMarge::frais_generaux_pct;
  if (nom == "benefice_aleas_pct") return CleMarge::benefice_aleas_pct;
  return std::nullopt;
}

std::optional<ParametresMarge> fixerSurchargeMarge(std::optional<ParametresMarge> pricing, CleMarge cle,
                                                   std::optional<double> valeur, const Parametres& parametres) {
  ParametresMarge p = pricing.value_or(ParametresMarge{});
  // A value equal to the default is cleared rather than stored, so the package goes on following
  // the company setting if that changes. NaN and infinities clear the key too. With a default of
  // 10, 12 is stored and 10 removes the override.
  if (valeur && std::isfinite(*valeur) && *valeur != defaut(parametres, cle)) champ(p, cle) = *valeur;
  else champ(p, cle).reset();
  if (p == ParametresMarge{}) return std::nullopt;
  return p;
}

}  // namespace merovak::catalogues
