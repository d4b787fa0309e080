/*
 * Chooses the annex that suits a quote and ranks that annex's points by how well they match the
 * quote's words. suggerer takes the annex from choisirAnnexe, which picks the best of
 * scoresAnnexes, then hands the cached checklist to suggererDans. There the whole quote and each
 * line's designation are prepared once as TexteAnalyse, and scorerPoint rates every point against
 * them. The score from the whole quote decides whether a point is kept and where it ranks, while
 * the line scores only decide which line it is tied to. No state is kept here between calls.
 */
#include "app/accessibility/regles.hpp"

#include <algorithm>
#include <initializer_list>

#include "app/core/texte.hpp"

namespace merovak::accessibilite {

namespace {

using Mots = std::initializer_list<std::string_view>;

// Matches substrings, not whole words, so a stem such as "toilet" covers "toilette" and
// "toilettes". The patterns must be lower-case, as the quote text they are compared with has been
// lower-cased.
bool contientUn(std::string_view texte, Mots mots) {
  return std::any_of(mots.begin(), mots.end(), [&](std::string_view m) { return texte.find(m) != std::string_view::npos; });
}

char32_t enMinuscule(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 32;
  // É (0xC9) becomes é (0xE9). 0xD7 is the multiplication sign, which adding 32 would turn into a
  // division sign.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  if (c == 0x152) return 0x153;  // Œ
  if (c == 0x178) return 0xFF;   // Ÿ
  return c;
}

// The base letter of an accented lower-case letter; other characters unchanged.
char32_t sansAccent(char32_t c) {
  // The two tables are read position by position and must keep the same length: è is at index 7,
  // where the second table has e.
  static constexpr std::u32string_view avec = U"àáâãäåçèéêëìíîïñòóôõöùúûüýÿ";
  static constexpr std::u32string_view sans = U"aaaaaaceeeeiiiinooooouuuuyy";
  auto i = avec.find(c);
  return i == std::u32string_view::npos ? c : sans[i];
}

bool estMotVide(std::string_view m) {
  // Only words of four letters or more reach this list, since motsDe drops shorter ones first.
  // Entries must be written without accents.
  for (std::string_view v : {"pour", "dans", "avec", "sans", "sont", "cette", "celle", "tous", "toutes", "plus"})
    if (m == v) return true;
  return false;
}

// A number, an optional decimal part, optional blanks, then m, % or cm.
bool porteUneMesure(std::string_view d) {
  // Skips blanks from k on, then looks for the unit. The no-break space takes two bytes in UTF-8
  // and the narrow one three, hence the different steps. Only the start of the unit is tested, so
  // "mm" and "mètre" pass too.
  auto unite = [&](std::size_t k) {
    while (k < d.size()) {
      if (d[k] == ' ' || d[k] == '\t') {
        ++k;
      } else if (d.substr(k, 2) == "\u00A0") {
        k += 2;
      } else if (d.substr(k, 3) == "\u202F") {
        k += 3;
      } else {
        break;
      }
    }
    return k < d.size() && (d[k] == 'm' || d[k] == '%' || d.substr(k, 2) == "cm");
  };
  auto chiffre = [&](std::size_t k) { return k < d.size() && d[k] >= '0' && d[k] <= '9'; };
  for (std::size_t i = 0; i < d.size(); ++i) {
    if (!chiffre(i)) continue;
    std::size_t j = i;
    while (chiffre(j)) ++j;
    if (unite(j)) return true;
    // In "0,90 m" the first run of digits ends at the comma, where no unit follows. The second
    // run, "90", ends before the blank, and the m after it is found.
    if (j < d.size() && (d[j] == ',' || d[j] == '.') && chiffre(j + 1)) {
      std::size_t k = j + 1;
      while (chiffre(k)) ++k;
      if (unite(k)) return true;
    }
    // The loop's own increment then resumes at j, just after the digits already read.
    i = j - 1;
  }
  return false;
}

// Prefixes carry their dot so that "4." fits "4.2" but not "40.1".
bool commencePar(std::string_view numero, Mots prefixes) {
  return std::any_of(prefixes.begin(), prefixes.end(), [&](std::string_view p) { return numero.starts_with(p); });
}

// "hauteur" followed later by one of the usual heights of controls.
bool hauteurDeCommande(std::string_view texte) {
  auto h = texte.find("hauteur");
  if (h == std::string_view::npos) return false;
  // The 7 is the length of "hauteur": only the text after its first occurrence is searched.
  return contientUn(texte.substr(h + 7), {"0,90", "1,30", "90", "130"});
}

// The pattern table: +3 for each rule whose words occur in the text while the number fits.
int bonusMotifs(std::string_view numero, std::string_view texte) {
  int bonus = 0;
  // Rules add up. Number "8.1" against a text holding both "porte" and "interrupteur" gets 3 from
  // the door rule and 3 from the control rule, so 6.
  auto regle = [&](bool texteOk, bool numeroOk) {
    if (texteOk && numeroOk) bonus += 3;
  };
  regle(contientUn(texte, {"cheminement", "circulation", "allée", "repérage", "guidage", "pente", "dévers", "rampe",
                           "escalier", "ascenseur", "largeur"}),
        numero.starts_with("2."));
  regle(contientUn(texte, {"stationnement", "parking", "place adaptée", "vehicule", "voiture"}), numero.starts_with("3."));
  regle(contientUn(texte, {"entrée", "accès", "portillon", "portail", "seuil", "baie"}), commencePar(numero, {"4.", "5."}));
  regle(contientUn(texte, {"porte", "menuiserie", "bloc", "huisserie", "poignée", "paumelle"}),
        commencePar(numero, {"4.", "5.", "6.", "7.", "8.", "9."}));
  regle(contientUn(texte, {"sanitaire", "wc", "toilet", "douche", "lavabo", "salle de bain", "sdb", "cabinet",
                           "baignoire", "évier"}),
        commencePar(numero, {"9.", "10.", "11.", "12.", "13."}));
  regle(contientUn(texte, {"signal", "affichage", "sonore", "visuel", "malvoyant", "sourd", "malentendant"}),
        commencePar(numero, {"17.", "18.", "19."}));
  regle(contientUn(texte, {"logement", "évolutif", "visitabilité", "réversibilité", "adaptable"}),
        commencePar(numero, {"14.", "15.", "16."}));
  regle(contientUn(texte, {"commande", "interrupteur", "dispositif"}) || hauteurDeCommande(texte),
        contientUn(numero, {"7.", "8.", "11.", "13."}));
  return bonus;
}

}  // namespace

std::string enMinuscules(std::string_view texte) {
  std::string r;
  r.reserve(texte.size());
  // lireCaractere moves i past the character it decodes, which is why the loop header has no step.
  for (std::size_t i = 0; i < texte.size();) ecrireCaractere(r, enMinuscule(lireCaractere(texte, i)));
  return r;
}

std::string texteDevis(const Devis& d) {
  std::string lignes;
  // The blank between designations keeps the last word of one line from merging with the first of
  // the next.
  for (std::size_t i = 0; i < d.lignes.size(); ++i) lignes += (i ? " " : "") + d.lignes[i].designation;
  return enMinuscules(d.nom_chantier + " " + d.description_initiale.value_or("") + " " + lignes);
}

std::array<int, kNombreAnnexes> scoresAnnexes(const Devis& d) {
  std::array<int, kNombreAnnexes> s{};
  // Takes the annex number, 1 to 9, and shifts it to the array index.
  auto ajouter = [&](int annexe, int points) { s[static_cast<std::size_t>(annexe - 1)] += points; };
  const std::string t = texteDevis(d);

  if (d.type_client) {
    switch (*d.type_client) {
      case TypeClient::collectivite:
      case TypeClient::syndic:
        ajouter(5, 4);
        ajouter(1, 2);
        break;
      case TypeClient::entreprise:
        ajouter(5, 3);
        ajouter(1, 1);
        break;
      case TypeClient::particulier:
        // A private client gives no points by itself; the text must also speak of new work or
        // shared housing.
        if (contientUn(t, {"neuf", "neuve"})) ajouter(2, 2);
        if (contientUn(t, {"collectif", "copro", "immeuble", "appartement"})) ajouter(6, 2);
        break;
    }
  }

  const bool public_ = contientUn(t, {"erp", "établissement recevant", "commerce", "bureau", "accueil", "public", "mairie",
                                      "école", "crèche", "hôtel", "restaurant", "magasin", "open space", "tertiaire"});
  const bool neuf = contientUn(t, {"neuf", "neuve", "construction neuve", "création", "permis de construire", "livraison"});
  const bool renovation =
      contientUn(t, {"rénovation", "réhabilitation", "transformation", "existant", "restructuration", "ancien"});
  const bool logement = contientUn(t, {"logement", "maison", "appartement", "habitation", "résidence", "studio"});
  const bool collectif = contientUn(t, {"collectif", "copro", "immeuble", "copropriété", "plus de 2 logements", "superpos"});
  const bool sanitaire = contientUn(t, {"sanitaire", "salle de bain", "wc", "douche", "pmr", "accessib"});

  // For a collectivite client and the text "rénovation d'une école", annex 5 has 4 + 3 = 7, annex
  // 1 has 2 + 4 = 6 and annex 4 has 1, so ACCAT5 is chosen.
  if (public_) {
    ajouter(5, 3);
    ajouter(4, 1);
    if (renovation) ajouter(1, 4);
    if (neuf) {
      ajouter(5, 2);
      ajouter(4, 3);
    }
  }
  if (logement) {
    if (neuf && !collectif) {
      ajouter(2, 4);
      ajouter(3, 2);
    }
    if (collectif) {
      ajouter(6, 4);
      if (renovation) {
        ajouter(7, 3);
        ajouter(9, 2);
      }
      if (contientUn(t, {"évolutif", "adaptable"})) {
        ajouter(8, 3);
        ajouter(9, 2);
      }
    }
  }
  if (sanitaire && public_) ajouter(5, 1);
  // When no rule has fired, annex 5 is the default. Without this, nine equal zeros would make
  // choisirAnnexe return ACCAT1. It must stay after all the other rules.
  if (std::all_of(s.begin(), s.end(), [](int v) { return v == 0; })) ajouter(5, 2);
  return s;
}

std::string choisirAnnexe(const Devis& d) {
  const auto s = scoresAnnexes(d);
  // max_element keeps the first of equal maxima: the lower annex number wins a tie.
  const auto meilleure = std::max_element(s.begin(), s.end()) - s.begin();
  return "ACCAT" + std::to_string(meilleure + 1);
}

std::vector<std::string> motsDe(std::string_view texte) {
  std::vector<std::string> mots;
  std::string mot;
  // Counts characters, not bytes: "cœur" is four letters but five bytes in mot, and it passes the
  // limit as four.
  std::size_t lettres = 0;
  auto finir = [&] {
    if (lettres > 3 && !estMotVide(mot)) mots.push_back(mot);
    mot.clear();
    lettres = 0;
  };
  for (std::size_t i = 0; i < texte.size();) {
    // Lower-casing comes first because the accent table holds lower-case letters only: É becomes
    // é, then e.
    const char32_t c = sansAccent(enMinuscule(lireCaractere(texte, i)));
    // Any other character ends the word, so "bloc-porte" gives "bloc" and "porte", and an elided
    // "l'" is dropped as too short.
    const bool garde = (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9') || c == U'œ' || c == U'æ';
    if (garde) {
      ecrireCaractere(mot, c);
      ++lettres;
    } else {
      finir();
    }
  }
  // The last word has no separator after it, so it must be closed here.
  finir();
  return mots;
}

TexteAnalyse::TexteAnalyse(std::string_view texte) : minuscule_(enMinuscules(texte)), mots_(motsDe(texte)) {
  // std::unique removes only neighbouring duplicates and binary_search needs order, so the sort
  // must come first.
  std::sort(mots_.begin(), mots_.end());
  mots_.erase(std::unique(mots_.begin(), mots_.end()), mots_.end());
}

bool TexteAnalyse::contientMot(const std::string& mot) const {
  // The word must already be in the form motsDe produces, lower-case and without accents, or it
  // will not be found.
  return std::binary_search(mots_.begin(), mots_.end(), mot);
}

double scorerPoint(const PointListe& p, const TexteAnalyse& texte) {
  if (p.type == TypePointConformite::Commentaire) return 0;
  const std::string_view t = texte.minuscule();
  const std::string_view desc = p.description;
  double score = 0;
  // motsDe keeps repeats, so a word that occurs twice in the description counts twice.
  for (const auto& m : motsDe(desc))
    if (texte.contientMot(m)) score += 1;
  // Point "4.2", "Largeur de la porte : 0,90 m", against "porte d'entrée": 1 for the shared word
  // "porte", 3 + 3 from the entrance and door rules, 2 for a door against a measure and 1 for
  // "0,90 m", so 10.
  score += bonusMotifs(p.numero, t);
  if (contientUn(t, {"porte", "menuiserie", "bloc-porte", "huisserie"}) &&
      contientUn(desc, {"largeur", "seuil", "passage", "0,90", "1,20", "90", "120"}))
    score += 2;
  if (contientUn(t, {"sanitaire", "wc", "douche", "sdb", "salle de bain"}) &&
      contientUn(desc, {"sanitaire", "wc", "douche", "lavabo", "cabinet", "pmr", "handicap"}))
    score += 2;
  // The measure only strengthens a match; alone it would bring in every point that states a
  // dimension.
  if (score > 0 && porteUneMesure(desc)) score += 1;
  return score;
}

std::vector<PointConformite> suggererDans(const ListeConstats& liste, const Devis& d) {
  // Blank designations count as missing, so a site name and description alone yield no suggestion.
  if (std::none_of(d.lignes.begin(), d.lignes.end(), [](const LigneDevis& l) { return !rogner(l.designation).empty(); }))
    return {};
  const TexteAnalyse texte(texteDevis(d));
  // Stays parallel to d.lignes: index i is used below to fetch the line's id.
  std::vector<TexteAnalyse> lignes;
  lignes.reserve(d.lignes.size());
  for (const auto& l : d.lignes) lignes.emplace_back(l.designation);

  std::vector<PointConformite> r;
  for (const auto& p : liste.points) {
    const double score = scorerPoint(p, texte);
    if (score <= 0) continue;
    PointConformite s{liste.accat, p.numero, p.description, p.article, p.type, EvaluationConformite::a_verifier,
                      std::nullopt, score};
    double meilleur = 0;
    for (std::size_t i = 0; i < lignes.size(); ++i) {
      // The quote text also holds the site name and description, so a kept point may score 0 on
      // each line and then carries no line id.
      const double sl = scorerPoint(p, lignes[i]);
      if (sl > meilleur) {
        meilleur = sl;
        s.triggered_by_ligne_id = d.lignes[i].id;
      }
    }
    r.push_back(std::move(s));
  }
  std::stable_sort(r.begin(), r.end(), [](const PointConformite& a, const PointConformite& b) {
    if (a.score != b.score) return a.score > b.score;
    return comparerTexte(a.numero, b.numero) < 0;
  });
  // Cut only after sorting, so that the lowest-ranked points are the ones dropped.
  if (r.size() > kSuggestionsMax) r.resize(kSuggestionsMax);
  return r;
}

std::vector<PointConformite> suggerer(const Devis& d) { return suggererDans(listeConstats(choisirAnnexe(d)), d); }

}  // namespace merovak::accessibilite
