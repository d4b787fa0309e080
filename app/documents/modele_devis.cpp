#include "app/documents/modele_devis.hpp"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "app/core/texte.hpp"
#include "app/pricing/arbre.hpp"
#include "app/pricing/arrondi.hpp"
#include "app/pricing/chaine.hpp"
#include "app/pricing/lignes.hpp"
#include "app/pricing/totaux.hpp"

namespace merovak::documents {

using pricing::arrondirCentimes;

namespace {

std::vector<std::string> lignesAdresse(const Parametres& p) {
  std::vector<std::string> lignes;
  for (const std::string* texte : {&p.adresse, &p.telephone, &p.email})
    if (!texte->empty()) lignes.push_back(*texte);

  std::string identifiants;
  auto ajouter = [&](const std::optional<std::string>& valeur, const char* prefixe) {
    if (!valeur || valeur->empty()) return;
    if (!identifiants.empty()) identifiants += " · ";
    identifiants += prefixe + *valeur;
  };
  ajouter(p.forme_juridique, "");
  ajouter(p.capital_social, "Capital ");
  ajouter(std::optional<std::string>(p.siret), "SIRET ");
  ajouter(p.numero_rcs, "RCS ");
  ajouter(p.code_ape, "APE ");
  ajouter(p.tva_intracom, "TVA ");
  if (!identifiants.empty()) lignes.push_back(identifiants);

  if (p.assurance_decennale && !p.assurance_decennale->empty())
    lignes.push_back("Assurance décennale : " + *p.assurance_decennale);
  return lignes;
}

std::vector<LignePdfDevis> lignesChiffrees(const Devis& devis, const Parametres& parametres) {
  const pricing::ArbreLignes arbre(devis.lignes);
  std::vector<const LigneDevis*> retenues;
  for (std::size_t i = 0; i < devis.lignes.size(); ++i)
    if (arbre.estChiffree(i)) retenues.push_back(&devis.lignes[i]);
  std::stable_sort(retenues.begin(), retenues.end(),
                   [](const LigneDevis* a, const LigneDevis* b) { return a->ordre < b->ordre; });

  std::vector<LignePdfDevis> lignes;
  lignes.reserve(retenues.size());
  for (const LigneDevis* l : retenues) {
    const double pu = prixUnitaireClient(*l, devis, parametres);
    lignes.push_back({l->designation.empty() ? "—" : l->designation, l->quantite, l->unite.empty() ? "u" : l->unite,
                      pu, arrondirCentimes(pu * l->quantite)});
  }
  return lignes;
}

}  // namespace

double prixUnitaireClient(const LigneDevis& ligne, const Devis& devis, const Parametres& parametres) {
  if (ligne.prix_decompose && ligne.prix_decompose->prix_vente_ht > 0)
    return arrondirCentimes(ligne.prix_decompose->prix_vente_ht);
  if (ligne.prix_unitaire_ht > 0) {
    const double coefficient = pricing::margesGlobalesDevis(1, parametres, devis.pricing).prix_vente_ht;
    return arrondirCentimes(ligne.prix_unitaire_ht * coefficient);
  }
  return 0;
}

std::string dateCourteFr(Horodatage t) {
  const std::time_t secondes = static_cast<std::time_t>(t / 1000 - (t % 1000 < 0 ? 1 : 0));
  std::tm tm{};
  localtime_r(&secondes, &tm);
  char texte[40];
  std::snprintf(texte, sizeof texte, "%02d/%02d/%04d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900);
  return texte;
}

ModelePdfDevis modelePdfDevis(const Devis& devis, const Parametres& parametres) {
  ModelePdfDevis m;
  m.entreprise.nom = parametres.nom_entreprise.empty() ? "Votre entreprise" : parametres.nom_entreprise;
  m.entreprise.lignesAdresse = lignesAdresse(parametres);

  m.meta.numero = devis.numero;
  m.meta.dateFr = dateCourteFr(devis.cree_le);
  m.meta.validiteJours = devis.validite_jours;

  if (devis.client_snapshot) {
    m.client.nom = devis.client_snapshot->nom;
    m.client.adresse = devis.client_snapshot->adresse.value_or("");
  } else {
    m.client.nom = "—";
  }
  m.chantier = devis.nom_chantier;
  m.lignes = lignesChiffrees(devis, parametres);

  const auto totaux = pricing::totauxDevis(devis, {}, parametres);
  m.totaux.remisePct = devis.remise_globale_pct;
  m.totaux.remiseMontant =
      devis.remise_globale_pct > 0 ? arrondirCentimes(totaux.total_pv_ht - totaux.total_vente_ht) : 0;
  m.totaux.totalHt = totaux.total_vente_ht;
  m.totaux.tvaPct = pricing::tauxTvaDevis(devis, parametres);
  m.totaux.tvaMontant = totaux.total_vente_tva;
  m.totaux.totalTtc = totaux.total_vente_ttc;

  m.conditionsPaiement = parametres.conditions_paiement.value_or("");
  m.iban = parametres.iban.value_or("");
  m.mentionsLegales.push_back(
      "Devis valable jusqu’à signature. Toute commande implique l’acceptation des conditions de paiement.");
  if (const std::string propres = rogner(parametres.mentions_legales_pdf.value_or("")); !propres.empty())
    m.mentionsLegales.push_back(propres);
  m.mentionsLegales.push_back(
      "Document généré à titre d’offre commerciale. L’émetteur reste responsable du chiffrage.");
  m.zoneSignature = true;
  return m;
}

}  // namespace merovak::documents
