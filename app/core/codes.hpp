/*
 * Ties scoped enumerations to constexpr tables of text, so that conversion in both directions is a
 * search through one table. An overload of listeCodes picks the table from the enumeration's type,
 * and the three templates at the end walk it from the front and stop at the first match. The
 * tables are constants and their text views point to string literals, so results stay valid for
 * the whole run and need no set-up. A new enumeration takes an enum, a table and a listeCodes
 * overload; a new value takes an enumerator, an entry and a larger array size.
 */
#pragma once
// Code lists of the records: each value has its stored lowercase code and its display label.
//
// `code(v)` and `libelle(v)` answer for any value of a list; `depuisCode<E>(texte)` finds the value of
// a stored code, or nothing when the text is not in the list. Lists without display labels of their
// own show their code. Enumerators carry the code as their name, except regions (named like their
// ontology classes; the code is the region's name).
#include <array>
#include <optional>
#include <string_view>

namespace merovak {

// The tables fill this by position, so the field order matters: code and libelle have the same
// type, and swapping them would still compile while putting labels where stored codes belong. Both
// views need text that outlives the tables, as string literals do.
template <class E>
struct Code {
  E valeur;
  std::string_view code;
  std::string_view libelle;
};

enum class StatutDevis { brouillon, envoye, accepte, refuse, facture };
// The size is written by hand. One too small does not compile; one too large adds a last entry
// holding the first enumerator and an empty code, and depuisCode<StatutDevis>("") would then
// answer brouillon instead of nothing. The same goes for the tables below.
inline constexpr std::array<Code<StatutDevis>, 5> kStatutsDevis{{
    {StatutDevis::brouillon, "brouillon", "Brouillon"},
    {StatutDevis::envoye, "envoye", "Envoyé"},
    {StatutDevis::accepte, "accepte", "Accepté"},
    {StatutDevis::refuse, "refuse", "Refusé"},
    {StatutDevis::facture, "facture", "Facturé"},
}};

enum class TypeClient { particulier, entreprise, collectivite, syndic };
inline constexpr std::array<Code<TypeClient>, 4> kTypesClient{{
    {TypeClient::particulier, "particulier", "Particulier"},
    {TypeClient::entreprise, "entreprise", "Entreprise"},
    {TypeClient::collectivite, "collectivite", "Collectivité"},
    {TypeClient::syndic, "syndic", "Syndic"},
}};

enum class TypeFacture { acompte, situation, solde, avoir };
// Labels are not searched: depuisCode<TypeFacture>("solde") finds a value, while "Facture de
// solde" finds nothing.
inline constexpr std::array<Code<TypeFacture>, 4> kTypesFacture{{
    {TypeFacture::acompte, "acompte", "Acompte"},
    {TypeFacture::situation, "situation", "Situation de travaux"},
    {TypeFacture::solde, "solde", "Facture de solde"},
    {TypeFacture::avoir, "avoir", "Avoir"},
}};

enum class StatutFacture { brouillon, emise, payee, annulee_par_avoir };
inline constexpr std::array<Code<StatutFacture>, 4> kStatutsFacture{{
    {StatutFacture::brouillon, "brouillon", "Brouillon"},
    {StatutFacture::emise, "emise", "Émise"},
    {StatutFacture::payee, "payee", "Payée"},
    {StatutFacture::annulee_par_avoir, "annulee_par_avoir", "Annulée par avoir"},
}};

enum class Saison { hiver, printemps, ete, automne };
inline constexpr std::array<Code<Saison>, 4> kSaisons{{
    {Saison::hiver, "hiver", "hiver"},
    {Saison::printemps, "printemps", "printemps"},
    {Saison::ete, "ete", "ete"},
    {Saison::automne, "automne", "automne"},
}};

enum class Accessibilite { facile, moyenne, difficile };
// The percentages are only label text; an entry carries no rate as a number, so changing a label
// changes no calculation here.
inline constexpr std::array<Code<Accessibilite>, 3> kAccessibilites{{
    {Accessibilite::facile, "facile", "Facile"},
    {Accessibilite::moyenne, "moyenne", "Moyenne (+10 %)"},
    {Accessibilite::difficile, "difficile", "Difficile (+25 %)"},
}};

enum class Propriete { entreprise, location };
inline constexpr std::array<Code<Propriete>, 2> kProprietes{{
    {Propriete::entreprise, "entreprise", "Matériel entreprise (amortissement)"},
    {Propriete::location, "location", "Location (fournisseur)"},
}};

enum class FamilleEngin { camion, engin_chantier, levage, autre };
inline constexpr std::array<Code<FamilleEngin>, 4> kFamillesEngin{{
    {FamilleEngin::camion, "camion", "Camion / transport"},
    {FamilleEngin::engin_chantier, "engin_chantier", "Engin de chantier"},
    {FamilleEngin::levage, "levage", "Levage (grue, nacelle…)"},
    {FamilleEngin::autre, "autre", "Autre"},
}};

enum class ModeFacturation { jour, heure, rotation };
inline constexpr std::array<Code<ModeFacturation>, 3> kModesFacturation{{
    {ModeFacturation::jour, "jour", "Par jour"},
    {ModeFacturation::heure, "heure", "Par heure"},
    {ModeFacturation::rotation, "rotation", "Par rotation"},
}};
// The billing unit that goes with a billing mode.
constexpr std::string_view uniteModeFacturation(ModeFacturation mode) {
  // Without a default case, a compiler that warns about unhandled enumerators points here when a
  // mode is added. jour leaves the switch for the final return, which also answers "j" for a value
  // outside the enumeration.
  switch (mode) {
    case ModeFacturation::heure:
      return "h";
    case ModeFacturation::rotation:
      return "rotation";
    case ModeFacturation::jour:
      break;
  }
  return "j";
}

// `inconnu` stands for a type code this version does not know (a newer version's, say): it has no
// code of its own, the component keeps the stored text (`Composant::type_inconnu`) and costs 0.
enum class TypeComposant { materiau, main_oeuvre, materiel, engin, inconnu };
// Four entries for five enumerators. As inconnu has no entry, code and libelle give an empty text
// for it, and depuisCode answers nothing for an unlisted text rather than inconnu; turning that
// nothing into inconnu is left to the caller.
inline constexpr std::array<Code<TypeComposant>, 4> kTypesComposant{{
    {TypeComposant::materiau, "materiau", "materiau"},
    {TypeComposant::main_oeuvre, "main_oeuvre", "main_oeuvre"},
    {TypeComposant::materiel, "materiel", "materiel"},
    {TypeComposant::engin, "engin", "engin"},
}};

enum class RoleMateriel { outil, location, carburant, autre };
inline constexpr std::array<Code<RoleMateriel>, 4> kRolesMateriel{{
    {RoleMateriel::outil, "outil", "Outil"},
    {RoleMateriel::location, "location", "Location"},
    {RoleMateriel::carburant, "carburant", "Carburant / énergie"},
    {RoleMateriel::autre, "autre", "Autre"},
}};

enum class ModeCalculMateriel { amortissement_annuel, cout_par_utilisation };
inline constexpr std::array<Code<ModeCalculMateriel>, 2> kModesCalculMateriel{{
    {ModeCalculMateriel::amortissement_annuel, "amortissement_annuel", "amortissement_annuel"},
    {ModeCalculMateriel::cout_par_utilisation, "cout_par_utilisation", "cout_par_utilisation"},
}};

enum class TypeLigne { section, sous_section, prestation };
inline constexpr std::array<Code<TypeLigne>, 3> kTypesLigne{{
    {TypeLigne::section, "section", "section"},
    {TypeLigne::sous_section, "sous_section", "sous_section"},
    {TypeLigne::prestation, "prestation", "prestation"},
}};

enum class ModeOrdonnancement { independent, sequential, parallel };
// These codes are English words, like those of kTypesMesure, and match only as written: "parallel"
// is found, "parallele" is not.
inline constexpr std::array<Code<ModeOrdonnancement>, 3> kModesOrdonnancement{{
    {ModeOrdonnancement::independent, "independent", "independent"},
    {ModeOrdonnancement::sequential, "sequential", "sequential"},
    {ModeOrdonnancement::parallel, "parallel", "parallel"},
}};

enum class TypeMesure { length, area, count, height, volume };
inline constexpr std::array<Code<TypeMesure>, 5> kTypesMesure{{
    {TypeMesure::length, "length", "length"},
    {TypeMesure::area, "area", "area"},
    {TypeMesure::count, "count", "count"},
    {TypeMesure::height, "height", "height"},
    {TypeMesure::volume, "volume", "volume"},
}};

enum class UniteMesure { m, ml, m2, m3, u };
inline constexpr std::array<Code<UniteMesure>, 5> kUnitesMesure{{
    {UniteMesure::m, "m", "m"},
    {UniteMesure::ml, "ml", "ml"},
    {UniteMesure::m2, "m2", "m2"},
    {UniteMesure::m3, "m3", "m3"},
    {UniteMesure::u, "u", "u"},
}};

enum class UniteCalibration { mm, cm, m };
// The text "m" is a code here and in kUnitesMesure: depuisCode<UniteCalibration>("m") and
// depuisCode<UniteMesure>("m") give values of two unrelated types.
inline constexpr std::array<Code<UniteCalibration>, 3> kUnitesCalibration{{
    {UniteCalibration::mm, "mm", "mm"},
    {UniteCalibration::cm, "cm", "cm"},
    {UniteCalibration::m, "m", "m"},
}};

enum class EvaluationConformite { a_verifier, OUI, NON, SANS_OBJET, REGLEMENTAIRE, NON_REGLEMENTAIRE };
// Case counts in the search: "a_verifier" is lowercase and the other codes are uppercase, so "oui"
// finds nothing where "OUI" does.
inline constexpr std::array<Code<EvaluationConformite>, 6> kEvaluationsConformite{{
    {EvaluationConformite::a_verifier, "a_verifier", "a_verifier"},
    {EvaluationConformite::OUI, "OUI", "OUI"},
    {EvaluationConformite::NON, "NON", "NON"},
    {EvaluationConformite::SANS_OBJET, "SANS_OBJET", "SANS_OBJET"},
    {EvaluationConformite::REGLEMENTAIRE, "REGLEMENTAIRE", "REGLEMENTAIRE"},
    {EvaluationConformite::NON_REGLEMENTAIRE, "NON_REGLEMENTAIRE", "NON_REGLEMENTAIRE"},
}};

enum class TypePointConformite { Article, Commentaire };
inline constexpr std::array<Code<TypePointConformite>, 2> kTypesPointConformite{{
    {TypePointConformite::Article, "Article", "Article"},
    {TypePointConformite::Commentaire, "Commentaire", "Commentaire"},
}};

// In the order of the selection lists.
enum class Region {
  IleDeFrance,
  AuvergneRhoneAlpes,
  HautsDeFrance,
  ProvenceAlpesCoteDAzur,
  Occitanie,
  NouvelleAquitaine,
  GrandEst,
  PaysDeLaLoire,
  Bretagne,
  Normandie,
  BourgogneFrancheComte,
  CentreValDeLoire,
  Corse,
  DomTom,
  Autre,
};
// The enumerator names are plain ASCII, but the codes keep their accents, hyphens, spaces and
// apostrophe, and are compared byte for byte. "Ile-de-France" without its circumflex finds
// nothing.
inline constexpr std::array<Code<Region>, 15> kRegions{{
    {Region::IleDeFrance, "Île-de-France", "Île-de-France"},
    {Region::AuvergneRhoneAlpes, "Auvergne-Rhône-Alpes", "Auvergne-Rhône-Alpes"},
    {Region::HautsDeFrance, "Hauts-de-France", "Hauts-de-France"},
    {Region::ProvenceAlpesCoteDAzur, "Provence-Alpes-Côte d'Azur", "Provence-Alpes-Côte d'Azur"},
    {Region::Occitanie, "Occitanie", "Occitanie"},
    {Region::NouvelleAquitaine, "Nouvelle-Aquitaine", "Nouvelle-Aquitaine"},
    {Region::GrandEst, "Grand Est", "Grand Est"},
    {Region::PaysDeLaLoire, "Pays de la Loire", "Pays de la Loire"},
    {Region::Bretagne, "Bretagne", "Bretagne"},
    {Region::Normandie, "Normandie", "Normandie"},
    {Region::BourgogneFrancheComte, "Bourgogne-Franche-Comté", "Bourgogne-Franche-Comté"},
    {Region::CentreValDeLoire, "Centre-Val de Loire", "Centre-Val de Loire"},
    {Region::Corse, "Corse", "Corse"},
    {Region::DomTom, "DOM-TOM", "DOM-TOM"},
    {Region::Autre, "Autre", "Autre"},
}};

// The list of each enumeration, found by argument type.
constexpr const auto& listeCodes(StatutDevis) { return kStatutsDevis; }
// The parameter has no name because only its type is used, to select the overload. Scoped
// enumerations do not convert to one another, so one without an overload fails to compile in the
// templates below instead of searching a wrong table. The returned reference avoids copying the
// table, and auto keeps its size in the type.
constexpr const auto& listeCodes(TypeClient) { return kTypesClient; }
constexpr const auto& listeCodes(TypeFacture) { return kTypesFacture; }
constexpr const auto& listeCodes(StatutFacture) { return kStatutsFacture; }
constexpr const auto& listeCodes(Saison) { return kSaisons; }
constexpr const auto& listeCodes(Accessibilite) { return kAccessibilites; }
constexpr const auto& listeCodes(Propriete) { return kProprietes; }
constexpr const auto& listeCodes(FamilleEngin) { return kFamillesEngin; }
constexpr const auto& listeCodes(ModeFacturation) { return kModesFacturation; }
constexpr const auto& listeCodes(TypeComposant) { return kTypesComposant; }
constexpr const auto& listeCodes(RoleMateriel) { return kRolesMateriel; }
constexpr const auto& listeCodes(ModeCalculMateriel) { return kModesCalculMateriel; }
constexpr const auto& listeCodes(TypeLigne) { return kTypesLigne; }
constexpr const auto& listeCodes(ModeOrdonnancement) { return kModesOrdonnancement; }
constexpr const auto& listeCodes(TypeMesure) { return kTypesMesure; }
constexpr const auto& listeCodes(UniteMesure) { return kUnitesMesure; }
constexpr const auto& listeCodes(UniteCalibration) { return kUnitesCalibration; }
constexpr const auto& listeCodes(EvaluationConformite) { return kEvaluationsConformite; }
constexpr const auto& listeCodes(TypePointConformite) { return kTypesPointConformite; }
constexpr const auto& listeCodes(Region) { return kRegions; }

template <class E>
constexpr std::string_view code(E valeur) {
  // E{} is the zero value, made only to select the table. Entries are compared by value and not
  // indexed, so a table need not follow the order of its enumerators.
  for (const auto& c : listeCodes(E{}))
    if (c.valeur == valeur) return c.code;
  return {};
}

template <class E>
constexpr std::string_view libelle(E valeur) {
  for (const auto& c : listeCodes(E{}))
    if (c.valeur == valeur) return c.libelle;
  // Reached when the value has no entry, as for TypeComposant::inconnu: the label is empty and
  // nothing is thrown.
  return {};
}

// E appears only in the result, so the caller must name it. The whole text has to equal a code:
// for TypeFacture, "solde" passes over acompte and situation and gives TypeFacture::solde, while
// "Solde" or "solde " gives nothing. The optional keeps "not found" apart from the first
// enumerator, whose value is zero.
template <class E>
constexpr std::optional<E> depuisCode(std::string_view texte) {
  for (const auto& c : listeCodes(E{}))
    if (c.code == texte) return c.valeur;
  return std::nullopt;
}

}  // namespace merovak
