// Printable documents: the client quote and the purchase list as PDF files.
#include "app/core/arguments.hpp"
#include "app/core/horloge.hpp"
#include "app/documents/noms.hpp"
#include "app/documents/pdf_devis.hpp"
#include "host/application.hpp"
#include "host/routes/routes.hpp"

namespace merovak::host {

using nlohmann::json;

void enregistrerRoutesDocuments(Application& app) {
  Pont& pont = app.pont();

  pont.enregistrer("documents/genererPdfDevisClient", [](const json& args) -> Reponse {
    const Arguments a(args);
    const auto devis = a.requis<Devis>("devis");
    const auto materiaux = pricing::indexer(a.ou<std::vector<Materiau>>("materiaux", {}));
    const auto parametres = a.requis<Parametres>("parametres");
    return FichierReponse{documents::genererPdfDevisClient(devis, materiaux, parametres), "application/pdf",
                          documents::nomFichierDevisPdf(devis.numero, devis.nom_chantier)};
  });

  pont.enregistrer("documents/genererPdfListeCourses", [](const json& args) -> Reponse {
    const Arguments a(args);
    const auto devis = a.requis<Devis>("devis");
    const auto materiaux = pricing::indexer(a.requis<std::vector<Materiau>>("materiaux"));
    return FichierReponse{documents::genererPdfListeCourses(devis, materiaux, maintenant()), "application/pdf",
                          documents::nomFichierBordereauPdf(devis.numero)};
  });
}

}  // namespace merovak::host
