/*
 * Lets a caller run the pricing functions by name with JSON in and JSON out. A lookup in one
 * static table yields a function pointer; the wrapper behind it puts an `Arguments` reader over
 * the request body, and an adapter reads typed values from it, calls the pricing function and
 * converts the result back to JSON. Adapters that need machine or tool indexes build a `Contexte`
 * as a local, so the indexes last as long as the call. The code here keeps no state between calls
 * other than the table. Rejected input leaves as an `Erreur` exception.
 */
#include "app/pricing/commandes.hpp"

#include "app/core/arguments.hpp"
#include "app/core/formats.hpp"
#include "app/core/records.hpp"
#include "app/pricing/apercu.hpp"
#include "app/pricing/engins.hpp"
#include "app/pricing/json.hpp"
#include "app/pricing/lignes.hpp"
#include "app/pricing/outils.hpp"

namespace merovak::pricing {

using nlohmann::json;

// Argument forms of the engine's own inputs (found by the argument reader through ADL).
void from_json(const json& j, PostesCout& p) {
  // A missing key and an explicit null are treated alike: an error when `requis`, 0 otherwise. A
  // value of another type raises even for an optional field, so a number sent as a string is never
  // converted.
  const auto nombre = [&](const char* cle, bool requis) {
    const auto it = j.find(cle);
    if (it == j.end() || it->is_null()) {
      if (requis) throw Erreur(std::string("le champ « ") + cle + " » est manquant.");
      return 0.0;
    }
    if (!it->is_number()) throw Erreur(std::string("le champ « ") + cle + " » doit être un nombre.");
    return it->get<double>();
  };
  // The direct-cost form wins and the buckets are then not read: {"debourseSec": 100, "materiaux":
  // 40} gives the buckets 0, 0, 0 and `autres` = 100. A null `debourseSec` falls through to the
  // four buckets.
  if (j.contains("debourseSec") && !j["debourseSec"].is_null()) {
    p = PostesCout::depuisDebourseSec(nombre("debourseSec", true));
    return;
  }
  // Braced initialisers run left to right, so with several bad fields the message names the first
  // in this order. The values fill the struct by position, so the order must follow the
  // declaration of `PostesCout`.
  p = {nombre("materiaux", true), nombre("mainOeuvre", true), nombre("materiel", true),
       nombre("autres", false)};
}

// When the key is absent or null, `o` keeps the value it came with, so the default in the struct
// decides.
void from_json(const json& j, OptionsDecomposition& o) {
  const auto it = j.find("etapesAgreges");
  if (it == j.end() || it->is_null()) return;
  // Numbers and strings are refused, so 1 or "true" does not switch the option on.
  if (!it->is_boolean()) throw Erreur("le champ « etapesAgreges » doit être un booléen.");
  o.etapesAgreges = it->get<bool>();
}

namespace {

// An empty optional becomes JSON null, which keeps "no value" distinct from a computed 0.
template <class T>
json ouNull(const std::optional<T>& valeur) {
  return valeur ? json(*valeur) : json(nullptr);
}

// Same rule for enumerations, which travel as the text given by `code` rather than as their
// numeric value.
template <class E>
json codeOuNull(const std::optional<E>& valeur) {
  return valeur ? json(std::string(code(*valeur))) : json(nullptr);
}

// The costing context: `unite` (work unit), `engins`, `materielsReutilisables`; an index left out is
// not passed, so its references cost 0.
class Contexte {
 public:
  // The unit is moved into a member first, because `contexte_` holds just views and pointers into
  // this object.
  explicit Contexte(const Arguments& a) : unite_(a.optionnel<std::string>("unite")) {
    // `uniteOuvrage` is a string_view, so it must look at the member `unite_`; a view of a local
    // string would dangle once the constructor ends.
    if (unite_) contexte_.uniteOuvrage = *unite_;
    // When the list is given, the pointer is set even if the list is empty. Lookups in an empty
    // index then fail and the component falls back to its next price source, as with no index.
    if (const auto liste = a.optionnel<std::vector<Engin>>("engins")) {
      engins_ = indexer(*liste);
      contexte_.enginsIndex = &engins_;
    }
    if (const auto liste = a.optionnel<std::vector<MaterielReutilisable>>("materielsReutilisables")) {
      outils_ = indexer(*liste);
      contexte_.materielsReutilisablesIndex = &outils_;
    }
  }
  // A copy would carry pointers to the indexes of its source. Deleting the copy operations also
  // keeps the compiler from generating move operations, so the object stays where it was built.
  Contexte(const Contexte&) = delete;
  Contexte& operator=(const Contexte&) = delete;
  // The reference is valid while the `Contexte` lives, which is why the adapters name it as a
  // local before making the call.
  const ContexteChiffrage& operator*() const { return contexte_; }

 private:
  // `contexte_` refers to the three members above it. Members are destroyed in reverse order, so
  // it goes before what it points to.
  std::optional<std::string> unite_;
  IndexEngins engins_;
  IndexMaterielsReutilisables outils_;
  ContexteChiffrage contexte_;
};

// The materials are required, whereas the two lists read by `Contexte` may be left out. With a
// repeated id the last record wins, through `indexer`.
IndexMateriaux materiaux(const Arguments& a) { return indexer(a.requis<std::vector<Materiau>>("materiaux")); }
Parametres parametres(const Arguments& a) { return a.requis<Parametres>("parametres"); }
// Without overrides this yields an empty set, so each percentage comes from the settings. Adapters
// whose function takes an optional read the argument with `optionnel` instead.
ParametresMarge surcharges(const Arguments& a) { return a.ou<ParametresMarge>("surcharges", {}); }

// ---- Markup chain ------------------------------------------------------------------------------

json decomposerPrixCmd(const Arguments& a) {
  // The returned struct turns into `json` through nlohmann's `to_json` lookup, as in many adapters
  // below. C++ does not fix the order in which function arguments are evaluated, so with two bad
  // inputs the one named in the message may vary.
  return decomposerPrix(a.requis<PostesCout>("postes"), surcharges(a), parametres(a),
                        a.ou<OptionsDecomposition>("options", {}));
}

// The JSON keys differ from the parameter names of the function, and the values are passed by
// position: materials, labour, equipment, then sub-contracting last.
json prixDecomposeDepuisPostesCmd(const Arguments& a) {
  return prixDecomposeDepuisPostes(a.requis<double>("cout_matieres_ht"),
                                   a.requis<double>("cout_main_oeuvre_ht"),
                                   a.requis<double>("cout_materiel_ht"), surcharges(a), parametres(a),
                                   a.ou<double>("cout_sous_traitance_ht", 0));
}

json prixDecomposeDepuisDsCmd(const Arguments& a) {
  return prixDecomposeDepuisDs(a.requis<DebourseSecManuel>("manuel_ds"), parametres(a), surcharges(a));
}

json margesGlobalesDevisCmd(const Arguments& a) {
  return margesGlobalesDevis(a.requis<double>("debourseSec"), parametres(a),
                             a.optionnel<ParametresMarge>("surcharges"));
}

// The object is written out by hand. Each inner pair starts with a string, which is what makes
// nlohmann build an object from the braces instead of an array.
json apercuParametresCmd(const Arguments& a) {
  const auto r = apercuParametres(parametres(a));
  return {{"coefficient_k", r.coefficient_k},
          {"coefficient", r.coefficient},
          {"prix_vente_ht", r.prix_vente_ht},
          {"exemple", r.exemple}};
}

json parametresEffectifsCmd(const Arguments& a) {
  return parametresEffectifs(parametres(a), a.optionnel<ParametresMarge>("surcharges"));
}

// ---- Units, components, work packages, tools, formats -----------------------------------------

json facteurFoisonnementCmd(const Arguments& a) {
  return facteurFoisonnement(a.requis<std::string>("unite"));
}
json noteFoisonnementCmd(const Arguments& a) {
  return ouNull(noteFoisonnement(a.requis<std::string>("unite")));
}
json unitesCmd(const Arguments& a) { return unitesPourMode(a.ou<std::string>("mode", "recette")); }

json quantiteEffectiveCmd(const Arguments& a) {
  return quantiteEffective(a.requis<Composant>("composant"), a.requis<std::string>("unite"));
}

json materiauAvecSurchargesCmd(const Arguments& a) {
  return materiauAvecSurcharges(a.requis<Materiau>("materiau"), a.requis<Composant>("composant"));
}

json coutUnitaireMateriauCmd(const Arguments& a) {
  return coutUnitaireMateriau(a.requis<Materiau>("materiau"));
}

// `unite` arrives through the context; without it `coutComposant` takes the bulking factor of "u".
json coutComposantCmd(const Arguments& a) {
  const Contexte contexte(a);
  return coutComposant(a.requis<Composant>("composant"), materiaux(a), parametres(a), *contexte);
}

json sommesParPosteCmd(const Arguments& a) {
  const Contexte contexte(a);
  return sommesParPoste(a.requis<Ouvrage>("ouvrage"), materiaux(a), parametres(a), *contexte);
}

json prixDecomposeOuvrageCmd(const Arguments& a) {
  const Contexte contexte(a);
  return prixDecomposeOuvrage(a.requis<Ouvrage>("ouvrage"), materiaux(a), parametres(a),
                              a.optionnel<ParametresMarge>("surcharges"), *contexte);
}

// No `Contexte` is built here or in the next adapter, so machine and tool lists sent with the
// request are not read.
json debourseSecOuvrageCmd(const Arguments& a) {
  return debourseSecOuvrage(a.requis<Ouvrage>("ouvrage"), materiaux(a), parametres(a));
}

json prixVenteOuvrageCmd(const Arguments& a) {
  return prixVenteOuvrage(a.requis<Ouvrage>("ouvrage"), materiaux(a), parametres(a));
}

json heuresMainOeuvreOuvrageCmd(const Arguments& a) {
  return heuresMainOeuvreOuvrage(a.requis<Ouvrage>("ouvrage"));
}
json nouveauComposantCmd(const Arguments& a) { return nouveauComposant(a.requis<TypeComposant>("type")); }

MaterielReutilisable outil(const Arguments& a) {
  return a.requis<MaterielReutilisable>("materielReutilisable");
}
json amortissementAnnuelCmd(const Arguments& a) { return ouNull(amortissementAnnuel(outil(a))); }
json coutParUtilisationCmd(const Arguments& a) { return ouNull(coutParUtilisation(outil(a))); }

// Starting from an explicit array makes a tool without modes answer [] ; a default-constructed
// `json` would stay null.
json modesCalculDisponiblesCmd(const Arguments& a) {
  json liste = json::array();
  for (const auto mode : modesCalculDisponibles(outil(a))) liste.push_back(std::string(code(mode)));
  return liste;
}

json modeCalculParDefautCmd(const Arguments& a) { return codeOuNull(modeCalculParDefaut(outil(a))); }

// The margin is 0 when left out. An empty result of `coutOutil` goes out as null, not as a cost of
// 0.
json coutOutilCmd(const Arguments& a) {
  return ouNull(coutOutil(outil(a), a.requis<ModeCalculMateriel>("mode"), a.ou<double>("marge", 0)));
}

json texteCoutOutilCmd(const Arguments& a) {
  return texteCoutOutil(outil(a), a.requis<ModeCalculMateriel>("mode"), a.ou<double>("marge", 0));
}

json libelleModeCalculCmd(const Arguments& a) {
  return libelleModeCalcul(a.requis<ModeCalculMateriel>("mode"));
}
json uniteModeCalculCmd(const Arguments& a) { return uniteModeCalcul(a.requis<ModeCalculMateriel>("mode")); }

json formaterMontantCmd(const Arguments& a) { return formaterMontant(a.requis<double>("montant")); }

// The default of 2 decimals here and of 1 for percentages below are repeated in
// `formaterTextesCmd`; change both places together so that single and grouped calls give the same
// text.
json formaterNombreCmd(const Arguments& a) {
  return formaterNombre(a.requis<double>("nombre"), a.ou<int>("decimales", 2));
}

json formaterPourcentageCmd(const Arguments& a) {
  return formaterPourcentage(a.requis<double>("nombre"), a.ou<int>("decimales", 1));
}

// The texts of one render of the page in one call: [{"format", "valeur", "decimales"?}] → texts, in order.
constexpr std::size_t kTextesParAppelMax = 2000;

// One bad element raises and drops the whole call, so a caller gets either one text per request,
// at the same index, or an error.
json formaterTextesCmd(const Arguments& a) {
  const json& demandes = a.brut("demandes");
  if (!demandes.is_array()) throw Erreur("Argument « demandes » invalide : une liste est attendue.");
  // The size is checked before any formatting: 2000 requests pass, 2001 are refused.
  if (demandes.size() > kTextesParAppelMax)
    throw Erreur("Argument « demandes » invalide : au plus " + std::to_string(kTextesParAppelMax) +
                 " textes par appel.");
  json textes = json::array();
  for (std::size_t i = 0; i < demandes.size(); ++i) {
    // Checked here so that the message can give the position, which counts from 0.
    if (!demandes[i].is_object())
      throw Erreur("Argument « demandes » invalide : élément " + std::to_string(i) + " : un objet est attendu.");
    // Each element gets its own reader, so its fields follow the same reading rules as the
    // arguments of a command.
    const Arguments d(demandes[i]);
    const auto format = d.requis<std::string>("format");
    // The comparison is exact, so "Montant" ends in the error branch.
    if (format == "montant")
      textes.push_back(formaterMontant(d.requis<double>("valeur")));
    else if (format == "nombre")
      textes.push_back(formaterNombre(d.requis<double>("valeur"), d.ou<int>("decimales", 2)));
    else if (format == "pourcentage")
      textes.push_back(formaterPourcentage(d.requis<double>("valeur"), d.ou<int>("decimales", 1)));
    else
      throw Erreur("Argument « format » invalide : « " + format +
                   " » n'est pas une valeur possible (montant, nombre, pourcentage).");
  }
  return textes;
}

// ---- Machines ----------------------------------------------------------------------------------

Engin engin(const Arguments& a) { return a.requis<Engin>("engin"); }
// Leaving the conditions out is valid and means a price without site adjustment.
std::optional<ConditionsEngin> conditions(const Arguments& a) {
  return a.optionnel<ConditionsEngin>("conditions");
}

json coutAmortissementEnginCmd(const Arguments& a) {
  return coutAmortissementEngin(engin(a), a.optionnel<double>("rotationsJour"));
}

json coefficientDistanceCmd(const Arguments& a) {
  return coefficientDistance(a.optionnel<double>("distance"));
}

// The price to adjust is the caller's own; the machine contributes just its family to the
// calculation. The result is not rounded, unlike that of `coutUnitaireEngin`.
json appliquerConditionsChantierCmd(const Arguments& a) {
  return appliquerConditionsChantier(engin(a), a.requis<double>("prix"), conditions(a));
}

json coutUnitaireEnginCmd(const Arguments& a) { return coutUnitaireEngin(engin(a), conditions(a)); }
json texteCoutEnginCmd(const Arguments& a) { return texteCoutEngin(engin(a), conditions(a)); }

json conditionsApplicablesCmd(const Arguments& a) {
  return conditionsApplicables(a.requis<FamilleEngin>("famille"));
}

json estCamionCmd(const Arguments& a) { return estCamion(a.requis<FamilleEngin>("famille")); }

json estLevageOuEnginChantierCmd(const Arguments& a) {
  return estLevageOuEnginChantier(a.requis<FamilleEngin>("famille"));
}

// The parameter is unnamed because nothing is read from it, but it must stay: `avecArguments`
// accepts a single function signature.
json enginVideCmd(const Arguments&) { return enginVide(); }

// ---- Lines and totals --------------------------------------------------------------------------

json tauxTvaDevisCmd(const Arguments& a) { return tauxTvaDevis(a.requis<Devis>("devis"), parametres(a)); }
json montantLigneCmd(const Arguments& a) { return montantLigne(a.requis<LigneDevis>("ligne")); }

json recetteManuelleCmd(const Arguments& a) {
  return recetteManuelle(a.ou<std::string>("designation", ""), a.ou<std::string>("unite", ""),
                         a.requis<std::vector<Composant>>("composants"));
}

json rechiffrerLigneCmd(const Arguments& a) {
  const Contexte contexte(a);
  return rechiffrerLigne(a.requis<LigneDevis>("ligne"), materiaux(a), parametres(a), *contexte);
}

json agregerLigneRegroupementCmd(const Arguments& a) {
  return agregerLigneRegroupement(a.requis<LigneDevis>("ligne"), a.requis<std::vector<LigneDevis>>("lignes"),
                                  parametres(a));
}

// The lists are indexed once and the same context serves the whole set of lines.
json rechiffrerLignesCmd(const Arguments& a) {
  const Contexte contexte(a);
  return rechiffrerLignes(a.requis<std::vector<LigneDevis>>("lignes"), materiaux(a), parametres(a),
                          *contexte);
}

json ligneDepuisOuvrageCmd(const Arguments& a) {
  return ligneDepuisOuvrage(a.requis<Ouvrage>("ouvrage"), a.requis<double>("quantite"), materiaux(a),
                            parametres(a), a.ou<std::int64_t>("ordre", 0));
}

json brouillonOuvrageDepuisLigneCmd(const Arguments& a) {
  return brouillonOuvrageDepuisLigne(a.requis<LigneDevis>("ligne"), parametres(a));
}

json ouvrageCatalogueDeLigneCmd(const Arguments& a) {
  return ouNull(ouvrageCatalogueDeLigne(a.requis<LigneDevis>("ligne")));
}

json totauxDevisCmd(const Arguments& a) {
  return totauxDevis(a.requis<Devis>("devis"), materiaux(a), parametres(a));
}

// The hourly rate is an argument of its own, 0 when left out, since this command does not read
// `parametres`.
json sousTotauxBrancheCmd(const Arguments& a) {
  return sousTotauxBranche(a.requis<std::vector<LigneDevis>>("lignes"), a.requis<std::string>("id"),
                           a.ou<double>("tauxHoraire", 0));
}

json besoinsMateriauxCmd(const Arguments& a) {
  return besoinsMateriaux(a.requis<Devis>("devis"), materiaux(a));
}

// The adapter is a template argument, so each one gets a plain function whose address fits
// `CommandePricing::executer`, with no captured state. The temporary `Arguments` lives until the
// return expression is complete, which covers the whole run of `F`.
template <json (*F)(const Arguments&)>
json avecArguments(const json& corps) {
  return F(Arguments(corps));
}

// The command name is the adapter's name without `Cmd`: `unites` gives "unites" and `unitesCmd`.
// Renaming an adapter therefore renames the public command. The name is a string literal, so the
// string_view in the table never dangles.
#define MEROVAK_COMMANDE(nom) \
  CommandePricing { #nom, &avecArguments < &nom##Cmd> }

}  // namespace

// An adapter becomes callable by name once it is listed here; defining the function is not enough.
const std::vector<CommandePricing>& commandesPricing() {
  // Built on the first call, which C++ makes safe when several threads arrive together, and then
  // kept, so the returned reference stays valid.
  static const std::vector<CommandePricing> commandes = {
      MEROVAK_COMMANDE(decomposerPrix),
      MEROVAK_COMMANDE(prixDecomposeDepuisPostes),
      MEROVAK_COMMANDE(prixDecomposeDepuisDs),
      MEROVAK_COMMANDE(margesGlobalesDevis),
      MEROVAK_COMMANDE(apercuParametres),
      MEROVAK_COMMANDE(parametresEffectifs),
      MEROVAK_COMMANDE(facteurFoisonnement),
      MEROVAK_COMMANDE(noteFoisonnement),
      MEROVAK_COMMANDE(unites),
      MEROVAK_COMMANDE(quantiteEffective),
      MEROVAK_COMMANDE(materiauAvecSurcharges),
      MEROVAK_COMMANDE(coutUnitaireMateriau),
      MEROVAK_COMMANDE(coutComposant),
      MEROVAK_COMMANDE(sommesParPoste),
      MEROVAK_COMMANDE(prixDecomposeOuvrage),
      MEROVAK_COMMANDE(debourseSecOuvrage),
      MEROVAK_COMMANDE(prixVenteOuvrage),
      MEROVAK_COMMANDE(heuresMainOeuvreOuvrage),
      MEROVAK_COMMANDE(nouveauComposant),
      MEROVAK_COMMANDE(amortissementAnnuel),
      MEROVAK_COMMANDE(coutParUtilisation),
      MEROVAK_COMMANDE(modesCalculDisponibles),
      MEROVAK_COMMANDE(modeCalculParDefaut),
      MEROVAK_COMMANDE(coutOutil),
      MEROVAK_COMMANDE(texteCoutOutil),
      MEROVAK_COMMANDE(libelleModeCalcul),
      MEROVAK_COMMANDE(uniteModeCalcul),
      MEROVAK_COMMANDE(formaterMontant),
      MEROVAK_COMMANDE(formaterNombre),
      MEROVAK_COMMANDE(formaterPourcentage),
      MEROVAK_COMMANDE(formaterTextes),
      MEROVAK_COMMANDE(coutAmortissementEngin),
      MEROVAK_COMMANDE(coefficientDistance),
      MEROVAK_COMMANDE(appliquerConditionsChantier),
      MEROVAK_COMMANDE(coutUnitaireEngin),
      MEROVAK_COMMANDE(texteCoutEngin),
      MEROVAK_COMMANDE(conditionsApplicables),
      MEROVAK_COMMANDE(estCamion),
      MEROVAK_COMMANDE(estLevageOuEnginChantier),
      MEROVAK_COMMANDE(enginVide),
      MEROVAK_COMMANDE(tauxTvaDevis),
      MEROVAK_COMMANDE(montantLigne),
      MEROVAK_COMMANDE(recetteManuelle),
      MEROVAK_COMMANDE(rechiffrerLigne),
      MEROVAK_COMMANDE(agregerLigneRegroupement),
      MEROVAK_COMMANDE(rechiffrerLignes),
      MEROVAK_COMMANDE(ligneDepuisOuvrage),
      MEROVAK_COMMANDE(brouillonOuvrageDepuisLigne),
      MEROVAK_COMMANDE(ouvrageCatalogueDeLigne),
      MEROVAK_COMMANDE(totauxDevis),
      MEROVAK_COMMANDE(sousTotauxBranche),
      MEROVAK_COMMANDE(besoinsMateriaux),
  };
  return commandes;
}

// Scans the table in order and stops at the first exact, case-sensitive match. Exceptions from the
// adapter pass through unchanged.
json executerCommandePricing(std::string_view nom, const json& arguments) {
  for (const auto& c : commandesPricing())
    if (c.nom == nom) return c.executer(arguments);
  throw Erreur("Commande inconnue : pricing/" + std::string(nom));
}

}  // namespace merovak::pricing
