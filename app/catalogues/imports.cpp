/*
 * Turns spreadsheet rows and JSON elements into catalogue records, refusing bad rows one by one so
 * that the good ones still come through. Materials follow one path whatever the format:
 * `lireMateriaux` picks the reader from the file name, and each JSON object is recast as a one-row
 * table, so that `convertirTableau` and `convertirMateriau` apply the same column and value rules
 * to both. `genreFeuille` chooses the sheets each workbook reader takes, so one workbook may hold
 * both kinds. `importerMateriaux` finishes reading before it writes its first batch. Flat
 * work-package rows are grouped by name within a single sheet.
 */
#include "app/catalogues/imports.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>

#include "app/core/erreurs.hpp"
#include "app/core/limites.hpp"
#include "app/core/texte.hpp"
#include "app/documents/entetes.hpp"

namespace merovak::catalogues {

using documents::Cellule;
using documents::Entetes;
using documents::LignesTableur;
using documents::Rangee;
using documents::cellule;
using documents::refusTexteLong;
using documents::lireNombre;
using documents::lireTexte;
using nlohmann::json;

namespace {

// The size test comes first because `size() - 5` would wrap around on a shorter name. The suffix
// is compared in lower case, so "Prix.JSON" is JSON too.
bool finitParJson(std::string_view nom) {
  return nom.size() >= 5 && minuscules(std::string(nom.substr(nom.size() - 5))) == ".json";
}

// ---------------------------------------------------------------- materials

// A field's column: the header named exactly like the field, else the synonym lookup.
std::optional<std::size_t> colonneChamp(const Entetes& e, std::string_view champ,
                                        std::initializer_list<std::string_view> synonymes) {
  // The exact header wins over the synonyms: with both "code" and "ref" present, `ref` reads the
  // "ref" column even if "code" stands further left.
  if (auto c = e.colonneExacte(champ)) return c;
  return e.colonne(synonymes);
}

// Column positions resolved once per table and then used for each of its rows. A field whose
// column is not found stays empty, and its cell then reads as a missing value, so only a missing
// name or price refuses a row.
struct ColonnesMateriau {
  std::optional<std::size_t> id, ref, nom, description, unite, prix, transport, manutention, pertes, fournisseur, tva,
      tags;
  explicit ColonnesMateriau(const Entetes& e)
      : id(colonneChamp(e, "id", {"id", "identifiant"})),
        ref(colonneChamp(e, "ref", {"ref", "reference", "référence", "code", "sku"})),
        nom(colonneChamp(e, "nom", {"nom", "designation", "désignation", "libelle", "libellé", "name", "article"})),
        description(colonneChamp(e, "description", {"description", "desc", "detail", "détail"})),
        unite(colonneChamp(e, "unite", {"unite", "unité", "unit", "u"})),
        prix(colonneChamp(e, "prix_achat_ht",
                          {"prix_achat_ht", "prix achat ht", "prix achat", "prix_achat", "pa", "cout", "coût", "cout_ht",
                           "cost", "prix_ht", "prix ht"})),
        transport(colonneChamp(e, "frais_transport_pct", {"transport", "transport_pct", "frais_transport", "frais transport"})),
        manutention(colonneChamp(e, "frais_manutention_pct",
                                 {"manutention", "manutention_pct", "frais_manutention", "frais manutention"})),
        pertes(colonneChamp(e, "pertes_pct", {"pertes", "pertes_pct", "casses", "chutes"})),
        fournisseur(colonneChamp(e, "fournisseur", {"fournisseur", "supplier", "enseigne"})),
        tva(colonneChamp(e, "tva", {"tva", "vat"})),
        tags(colonneChamp(e, "tags", {"tags", "categorie", "catégorie", "category"})) {}
};

// Past these lengths a text is no longer something typed; it would slow every later search and print.
std::optional<std::string> texteTropLong(const Rangee& l, const ColonnesMateriau& c) {
  // The order of this list decides which field the refusal names when several are too long. The
  // limit is the longer `kLongueurMaxDesignation` or the name limit `kLongueurMaxNom`, according
  // to the field.
  return documents::refusPremierTexteLong(l, {{c.nom, kLongueurMaxNom, "nom"},
                                              {c.id, kLongueurMaxNom, "id"},
                                              {c.ref, kLongueurMaxNom, "ref"},
                                              {c.unite, kLongueurMaxNom, "unite"},
                                              {c.fournisseur, kLongueurMaxNom, "fournisseur"},
                                              {c.description, kLongueurMaxDesignation, "description"},
                                              {c.tags, kLongueurMaxDesignation, "tags"}});
}

// Cuts at ';', ',' and '|', trims each piece and drops the blank ones: "gros œuvre; béton,,|"
// gives "gros œuvre" and "béton". Duplicates are kept.
std::vector<std::string> decouperTags(std::string_view texte) {
  std::vector<std::string> tags;
  std::size_t debut = 0;
  // The loop runs one step past the last character so that the end of the text closes the final
  // tag as a separator would.
  for (std::size_t i = 0; i <= texte.size(); ++i) {
    if (i < texte.size() && texte[i] != ';' && texte[i] != ',' && texte[i] != '|') continue;
    std::string t = rogner(texte.substr(debut, i - debut));
    if (!t.empty()) tags.push_back(std::move(t));
    debut = i + 1;
  }
  return tags;
}

// One row → a material, or the reason it is refused. `tagsListe`: a JSON array of tags.
std::variant<Materiau, std::string> convertirMateriau(const Rangee& l, const ColonnesMateriau& c,
                                                      const std::optional<std::vector<std::string>>& tagsListe) {
  // Lengths are checked before anything else, so the price message below cannot quote an overlong
  // name. The name is then read before the price because that message needs it.
  if (auto refus = texteTropLong(l, c)) return *refus;
  const auto nom = lireTexte(cellule(l, c.nom));
  if (!nom) return std::string("Nom de matériau manquant");
  const auto prix = lireNombre(cellule(l, c.prix));
  if (!prix) return "Prix manquant pour \"" + *nom + "\"";
  Materiau m;
  m.nom = *nom;
  m.prix_achat_ht = *prix;
  m.ref = lireTexte(cellule(l, c.ref));
  // The row's own id comes first, then one derived from the reference: ref "A12" without an id
  // gives "ref-A12", the same on each import of that row. With neither, `id` is left as
  // constructed.
  if (auto id = lireTexte(cellule(l, c.id)))
    m.id = *id;
  else if (m.ref)
    m.id = "ref-" + *m.ref;
  m.description = lireTexte(cellule(l, c.description));
  m.fournisseur = lireTexte(cellule(l, c.fournisseur));
  m.unite = lireTexte(cellule(l, c.unite)).value_or("u");
  // These rates stay empty when the cell gives no number, unlike the price, whose absence refuses
  // the row.
  m.frais_transport_pct = lireNombre(cellule(l, c.transport));
  m.frais_manutention_pct = lireNombre(cellule(l, c.manutention));
  m.pertes_pct = lireNombre(cellule(l, c.pertes));
  m.tva = lireNombre(cellule(l, c.tva));
  // A JSON array takes the place of the text cell and is not split again. The test is on presence,
  // so an empty array stores an empty list, while no tags at all leaves `tags` unset.
  if (tagsListe) {
    m.tags = tagsListe;
  } else if (auto t = lireTexte(cellule(l, c.tags))) {
    m.tags = decouperTags(*t);
  }
  return m;
}

// Appends to `sortie`, so several sheets can be gathered in one result. `premierNumero` is the
// number reported for the first data row: with 2, a refusal at index 3 is reported as row 5.
// `tags` runs parallel to the rows and may be shorter, in which case the remaining rows have no
// separate list.
void convertirTableau(const LignesTableur& tableau, std::int64_t premierNumero, const std::string& prefixe,
                      const std::vector<std::optional<std::vector<std::string>>>& tags, LectureMateriaux& sortie) {
  const Entetes e(tableau.entetes);
  const ColonnesMateriau c(e);
  for (std::size_t i = 0; i < tableau.lignes.size(); ++i) {
    auto r = convertirMateriau(tableau.lignes[i], c, i < tags.size() ? tags[i] : std::nullopt);
    if (auto* m = std::get_if<Materiau>(&r))
      sortie.materiaux.push_back(std::move(*m));
    else
      sortie.rejets.push_back({premierNumero + static_cast<std::int64_t>(i), prefixe + std::get<std::string>(r)});
  }
}

// Null, arrays and objects become an empty cell, which then counts as a missing value. An array
// under "tags" is therefore collected separately by the caller.
Cellule celluleJson(const json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_number()) return v.get<double>();
  return {};
}

LectureMateriaux lireMateriauxJson(std::string_view octets) {
  // Exceptions are turned off in the parser, so a syntax error comes back as a discarded value and
  // is raised below as an `Erreur` with a readable message.
  json doc = json::parse(octets, nullptr, false);
  if (doc.is_discarded()) throw Erreur("JSON invalide : le fichier n'est pas un JSON lisible.");
  // Points into `doc`, which must stay alive and unchanged until the loop over the elements ends.
  const json* liste = nullptr;
  if (doc.is_array()) {
    liste = &doc;
  } else if (doc.is_object()) {
    // The first of these keys that holds an array is used. A key holding something else is passed
    // over, so { "materiaux": 3, "items": [] } reads "items".
    for (const char* cle : {"materiaux", "items", "materials"}) {
      const auto it = doc.find(cle);
      if (it != doc.end() && it->is_array()) {
        liste = &*it;
        break;
      }
    }
  }
  if (!liste) throw Erreur("JSON invalide : attendu un tableau ou { \"materiaux\": [...] }.");

  LectureMateriaux sortie;
  std::int64_t position = 0;
  for (const auto& element : *liste) {
    // Counted before any test, so skipped elements keep their place in the numbering: if the
    // second of three is not an object, the third is still reported as 3.
    ++position;
    if (!element.is_object()) {
      sortie.rejets.push_back({position, "Élément ignoré : un objet { \"nom\": …, \"prix_achat_ht\": … } est attendu"});
      continue;
    }
    // Each element is a table of one row under its own keys.
    LignesTableur tableau;
    Rangee ligne;
    std::optional<std::vector<std::string>> tags;
    for (const auto& [cle, valeur] : element.items()) {
      // The cell is placed at the current header count before the key is appended, which gives
      // both the same index. Swapping these two lines would shift each value one column to the
      // right.
      ligne.placer(tableau.entetes.size(), celluleJson(valeur));
      tableau.entetes.push_back(cle);
      if (cle == "tags" && valeur.is_array()) {
        tags.emplace();
        for (const auto& t : valeur) {
          // Numbers and other non-text values are kept as their JSON text, so 12 becomes "12";
          // null and empty strings are dropped. Separators inside a string do not split it here.
          std::string texte = t.is_string() ? t.get<std::string>() : t.is_null() ? "" : t.dump();
          if (!texte.empty()) tags->push_back(std::move(texte));
        }
      }
    }
    tableau.lignes.push_back(std::move(ligne));
    LectureMateriaux une;
    // The table has a single row, so `position` as first number makes a refusal carry the
    // element's own position.
    convertirTableau(tableau, position, "", {tags}, une);
    for (auto& m : une.materiaux) sortie.materiaux.push_back(std::move(m));
    for (auto& r : une.rejets) sortie.rejets.push_back(std::move(r));
  }
  return sortie;
}

// ------------------------------------------------------------ work packages

// By whole words, accents and case aside: "MO", "main d'oeuvre", "main-d'œuvre" are labour, "engin"
// a machine, "matériel" a tool; anything else ("matériau", "fourniture", "Mortier colle") a material.
TypeComposant typeComposant(const std::optional<std::string>& texte) {
  std::vector<std::string> mots;
  std::string brut = texte.value_or("");
  // The ligature is spelled out first because the words compared below are written "oeuvre". The
  // search resumes at the replaced spot, and "oe" contains no ligature, so the loop ends.
  for (const std::string_view ligature : {"œ", "Œ"})
    for (auto k = brut.find(ligature); k != std::string::npos; k = brut.find(ligature, k))
      brut.replace(k, ligature.size(), "oe");
  const std::string aplati = documents::normaliserEntete(brut);
  // Splits the normalised text at '_' into words. Comparing whole words keeps "Mortier" from
  // matching "mo".
  for (std::string_view reste = aplati; !reste.empty();) {
    const auto fin = reste.find('_');
    mots.emplace_back(reste.substr(0, fin));
    reste = fin == std::string_view::npos ? std::string_view() : reste.substr(fin + 1);
  }
  auto mot = [&](std::initializer_list<std::string_view> choix) {
    return std::any_of(mots.begin(), mots.end(),
                       [&](const std::string& m) { return std::find(choix.begin(), choix.end(), m) != choix.end(); });
  };
  // Looks for "main oeuvre" or "main d oeuvre" as consecutive words anywhere in the text. Both
  // bounds tests come before the indexing they protect.
  for (std::size_t k = 0; k + 1 < mots.size(); ++k)
    if (mots[k] == "main" && (mots[k + 1] == "oeuvre" || (mots[k + 1] == "d" && k + 2 < mots.size() && mots[k + 2] == "oeuvre")))
      return TypeComposant::main_oeuvre;
  // Labour is tested first, then machine, then tool, so a text naming several kinds takes the
  // earliest: "engin et matériel" is a machine.
  if (mot({"mo", "mainoeuvre", "maindoeuvre", "travail"})) return TypeComposant::main_oeuvre;
  if (mot({"engin", "engins"})) return TypeComposant::engin;
  if (mot({"materiel", "materiels"})) return TypeComposant::materiel;
  return TypeComposant::materiau;
}

}  // namespace

GenreFeuille genreFeuille(const LignesTableur& tableau) {
  if (tableau.lignes.empty()) return GenreFeuille::inconnu;
  const Entetes e(tableau.entetes);
  auto un = [&](std::initializer_list<std::string_view> noms) {
    for (const auto& h : e.normalises())
      for (auto n : noms)
        if (h == n) return true;
    return false;
  };
  // The flat work-package test must come first. A sheet with "ouvrage", "quantite" and
  // "prix_achat_ht" satisfies both tests, and would otherwise be imported as materials.
  if (un({"ouvrage", "ouvrage_nom", "parent", "nom_ouvrage"}) && un({"quantite", "qte", "qty"}))
    return GenreFeuille::ouvrages_aplat;
  if (un({"prix_achat_ht", "prix_ht", "pa", "cout", "prix_achat"})) return GenreFeuille::materiaux;
  return GenreFeuille::inconnu;
}

LectureMateriaux lireMateriaux(std::string_view octets, std::string_view nomFichier) {
  if (finitParJson(nomFichier)) return lireMateriauxJson(octets);
  LectureMateriaux sortie;
  for (const auto& feuille : documents::lireTableur(octets)) {
    const auto tableau = documents::lignesObjets(feuille, 0);
    if (genreFeuille(tableau) != GenreFeuille::materiaux) continue;
    // Row numbers restart at 2 on each sheet, so the sheet name in the prefix is what tells two
    // refusals with the same number apart.
    convertirTableau(tableau, 2, "[" + feuille.nom + "] ", {}, sortie);
  }
  return sortie;
}

ResultatImport importerMateriaux(std::string_view octets, std::string_view nomFichier,
                                 const std::function<void(std::vector<Materiau>)>& ecrire,
                                 const std::function<void(int)>& progression) {
  auto lecture = lireMateriaux(octets, nomFichier);
  const std::size_t total = lecture.materiaux.size();
  // With 250 materials the batches end at 120, 240 and 250, and the progress reported is 48, 96
  // and 100. With none, the loop body never runs, so the division by `total` is never reached.
  for (std::size_t debut = 0; debut < total; debut += kTailleLotMateriaux) {
    const std::size_t fin = std::min(debut + kTailleLotMateriaux, total);
    // The materials are moved out, so `lecture.materiaux` holds spent values behind `debut`; only
    // the count and the rejects are used afterwards.
    ecrire(std::vector<Materiau>(std::make_move_iterator(lecture.materiaux.begin() + static_cast<std::ptrdiff_t>(debut)),
                                 std::make_move_iterator(lecture.materiaux.begin() + static_cast<std::ptrdiff_t>(fin))));
    if (progression) progression(static_cast<int>(std::lround(static_cast<double>(fin) * 100.0 / static_cast<double>(total))));
  }
  return {total, std::move(lecture.rejets)};
}

ConversionOuvrages convertirOuvragesAplat(const LignesTableur& tableau) {
  const Entetes e(tableau.entetes);
  const auto colOuvrage = e.colonne({"ouvrage", "ouvrage_nom", "parent", "nom_ouvrage"});
  const auto colType = e.colonne({"type", "nature"});
  auto colNom = e.colonne({"composant", "composant_nom", "nom", "designation", "désignation", "libelle"});
  if (colNom == colOuvrage) colNom.reset();  // the package's name is not its components
  const auto colQuantite = e.colonne({"quantite", "quantité", "qte", "qty"});
  const auto colUnite = e.colonne({"unite", "unité", "unit"});
  const auto colPrix = e.colonne({"prix", "prix_unitaire", "pu"});

  const std::pair<std::optional<std::size_t>, const char*> champsTextes[] = {
      {colOuvrage, "ouvrage"}, {colNom, "composant"}, {colUnite, "unite"}, {colType, "type"}};

  ConversionOuvrages sortie;
  std::map<std::string, std::size_t> positions;
  for (std::size_t i = 0; i < tableau.lignes.size(); ++i) {
    const auto& l = tableau.lignes[i];
    const auto numero = static_cast<std::int64_t>(i) + 2;
    std::optional<std::string> refus;
    // Keeps the first refusal only, so a row is rejected once even when several of its texts are
    // too long.
    for (const auto& [col, champ] : champsTextes)
      if (!refus) refus = refusTexteLong(cellule(l, col), kLongueurMaxNom, champ);
    if (refus) {
      sortie.rejets.push_back({numero, *refus});
      continue;
    }
    const auto ouvrage = lireTexte(cellule(l, colOuvrage));
    if (!ouvrage) {
      sortie.rejets.push_back({numero, "Ouvrage parent manquant"});
      continue;
    }
    const TypeComposant type = typeComposant(lireTexte(cellule(l, colType)));
    const bool travail = type == TypeComposant::main_oeuvre;
    const std::string nom = lireTexte(cellule(l, colNom)).value_or("");
    const auto quantite = lireNombre(cellule(l, colQuantite));
    if (!quantite) {
      sortie.rejets.push_back({numero, "Quantité manquante pour " + nom});
      continue;
    }
    Composant c;
    c.type = type;
    c.nom = nom;
    // Only labour has its own defaults, "Main d’œuvre" and "h". Machines and tools share those of
    // a material.
    if (c.nom.empty()) c.nom = travail ? "Main d’œuvre" : "Matériau";
    c.unite = lireTexte(cellule(l, colUnite)).value_or(travail ? "h" : "u");
    c.quantite = *quantite;
    c.prix_unitaire_override = lireNombre(cellule(l, colPrix));

    // Reached only once the row is accepted, so a package whose rows are all refused is not
    // created. The map stores an index rather than a pointer because `sortie.ouvrages` may
    // reallocate as it grows. For a new name, that index is the size before the push below.
    auto [it, nouveau] = positions.emplace(*ouvrage, sortie.ouvrages.size());
    if (nouveau) {
      Ouvrage o;
      o.nom = *ouvrage;
      o.unite = "u";
      sortie.ouvrages.push_back(std::move(o));
    }
    sortie.ouvrages[it->second].composants.push_back(std::move(c));
  }
  return sortie;
}

ConversionOuvrages lireOuvragesAplat(std::string_view octets) {
  ConversionOuvrages sortie;
  for (const auto& feuille : documents::lireTableur(octets)) {
    const auto tableau = documents::lignesObjets(feuille, 0);
    if (genreFeuille(tableau) != GenreFeuille::ouvrages_aplat) continue;
    // Each sheet is grouped on its own, so the same work-package name on two sheets gives two work
    // packages.
    auto une = convertirOuvragesAplat(tableau);
    for (auto& o : une.ouvrages) sortie.ouvrages.push_back(std::move(o));
    for (auto& r : une.rejets)
      sortie.rejets.push_back({r.ligne, "[" + feuille.nom + "] L" + std::to_string(r.ligne) + " : " + r.raison});
  }
  return sortie;
}

}  // namespace merovak::catalogues
