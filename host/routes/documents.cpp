// Documents: the client quote and the purchase list as PDF files, the quote's workbook out and in.
#include <memory>

#include "app/core/arguments.hpp"
#include "app/core/erreurs.hpp"
#include "app/core/horloge.hpp"
#include "app/documents/classeur.hpp"
#include "app/documents/noms.hpp"
#include "app/documents/pdf_devis.hpp"
#include "app/pricing/chaine.hpp"
#include "app/pricing/lignes.hpp"
#include "app/repo/depots.hpp"
#include "host/application.hpp"
#include "host/routes/devis_demande.hpp"
#include "host/routes/fichier_televerse.hpp"
#include "host/routes/routes.hpp"

namespace merovak::host {

using nlohmann::json;

namespace {

struct LignesClasseur {
  std::vector<LigneDevis> lignes;
  Parametres effectifs;
};

// The quote's lines priced as the workbook shows them: the catalogue snapshot the sessions price with
// (no table read per export), under the quote's effective settings.
LignesClasseur lignesDuClasseur(Application& app, const Arguments& a, const Devis& devis) {
  auto effectifs = pricing::parametresEffectifs(parametresDemandes(app, a), devis.pricing);
  const auto catalogue = app.catalogue().lire(app.base());
  pricing::ContexteChiffrage contexte;
  contexte.enginsIndex = &catalogue->engins;
  contexte.materielsReutilisablesIndex = &catalogue->outils;
  return {pricing::rechiffrerLignes(devis.lignes, catalogue->materiaux, effectifs, contexte), std::move(effectifs)};
}

}  // namespace

void enregistrerRoutesDocuments(Application& app) {
  Pont& pont = app.pont();

  pont.enregistrer("documents/genererPdfDevisClient", [&app](const json& args) -> Reponse {
    const Arguments a(args);
    const auto devis = devisDemande(app, a);
    const auto materiaux = materiauxDemandes(app, a);
    const auto parametres = parametresDemandes(app, a);
    std::vector<std::string> avertissements;
    auto octets = documents::genererPdfDevisClient(devis, *materiaux, parametres, &avertissements);
    return FichierReponse{std::move(octets), "application/pdf",
                          documents::nomFichierDevisPdf(devis.numero, devis.nom_chantier), std::move(avertissements)};
  });

  pont.enregistrer("documents/genererPdfListeCourses", [&app](const json& args) -> Reponse {
    const Arguments a(args);
    const auto devis = devisDemande(app, a);
    const auto materiaux = materiauxDemandes(app, a);
    std::vector<std::string> avertissements;
    auto octets = documents::genererPdfListeCourses(devis, *materiaux, maintenant(), &avertissements);
    return FichierReponse{std::move(octets), "application/pdf", documents::nomFichierBordereauPdf(devis.numero),
                          std::move(avertissements)};
  });

  // The host prices the lines itself, from its own catalogue, under the quote's effective settings;
  // the Parametres sheet carries those same settings so the formulas give the figures shown.
  pont.enregistrer("documents/exporterClasseurXlsx", [&app](const json& args) -> Reponse {
    const Arguments a(args);
    const auto devis = devisDemande(app, a);
    const auto [lignes, effectifs] = lignesDuClasseur(app, a, devis);
    return FichierReponse{documents::exporterClasseurXlsx(devis, lignes, effectifs), documents::kTypeXlsx,
                          documents::nomFichierClasseur(devis.numero, devis.nom_chantier)};
  });

  pont.enregistrer("documents/importerClasseur", [&app](const json& args) -> Reponse {
    const Arguments a(args);
    const auto fichier = lireFichierTeleverse(args);
    const auto parametres = a.requis<Parametres>("parametres");
    // A quote without its own rate takes the settings' default one.
    const auto tva = a.ou<double>("tva", parametres.taux_tva_defaut);
    auto import = documents::importerClasseurDepuisFichier(fichier.octets, parametres, tva);
    // Named quote: the rows its export wrote unchanged keep their lines whole (the export's figures).
    if (a.present("projetId") && !import.lignes.empty()) {
      const auto devis = devisDemande(app, a);
      const auto [actuelles, effectifs] = lignesDuClasseur(app, a, devis);
      import.lignes = documents::garderLignesConnues(std::move(import.lignes), actuelles, effectifs);
    }
    return json{{"lignes", import.lignes}, {"rejets", import.rejets}};
  });
}

}  // namespace merovak::host
