// The Factur-X PDF: a PDF reader finds the attached XML byte for byte, and the PDF/A-3 parts are there.
#include "app/invoices/pdf_facture.hpp"

#include <gtest/gtest.h>
#include <poppler.h>

#include "app/core/erreurs.hpp"
#include "app/invoices/facturx_xml.hpp"
#include "app/invoices/pdfa.hpp"
#include "app/invoices/regles.hpp"

namespace merovak::invoices {
namespace {

// Produces the PDF of a statement and examines it in two ways: through poppler, as a reader would
// open it, and by searching its raw bytes for the PDF/A-3 and Factur-X markers. A draft must be
// refused, and the embedded colour profile is checked on its own by reading its header and tag
// table. The sample is built in memory with the billing rules, then given the number, dates and
// company snapshot of an issued invoice.
Facture situationEmise() {
  Contexte c;
  c.devis.id = "d1";
  c.devis.numero = "DEV-2026-0001";
  c.devis.nom_chantier = "Maison Martin";
  Client client;
  client.nom = "Élodie Martin";
  client.type_client = TypeClient::particulier;
  client.adresse = "3 place du Marché, 69002 Lyon";
  c.devis.client_snapshot = client;
  c.base = {{"l1", "Maçonnerie", "m²", 40, 25, 10, 1000}, {"l2", "Électricité", "u", 5, 100, 20, 500}};
  c.retenue_garantie_pct = 5;
  auto f = situation(c, {{"l1", 40}, {"l2", 100}});
  f.id = "s1";
  f.numero = "FA-2026-0002";
  f.statut = StatutFacture::emise;
  f.date_emission = 1797000000000;
  f.date_echeance = 1799592000000;
  Parametres p;
  p.nom_entreprise = "Durand BTP";
  p.siret = "12345678900011";
  p.adresse = "1 rue Haute, 75001 Paris";
  p.tva_intracom = "FR32123456789";
  p.assurance_decennale = "MAAF n° 42";
  f.entreprise_snapshot = entrepriseFacture(p);
  return f;
}

// The attachments as a PDF reader sees them: name → bytes.
std::map<std::string, std::string> piecesJointes(const std::string& pdf) {
  std::map<std::string, std::string> res;
  GBytes* octets = g_bytes_new(pdf.data(), pdf.size());
  GError* erreur = nullptr;
  PopplerDocument* doc = poppler_document_new_from_bytes(octets, nullptr, &erreur);
  g_bytes_unref(octets);
  // An unreadable PDF is recorded as a failure and gives an empty map, so the caller's size check
  // stops the test instead of reading a missing entry.
  if (!doc) {
    ADD_FAILURE() << (erreur ? erreur->message : "PDF illisible");
    if (erreur) g_error_free(erreur);
    return res;
  }
  EXPECT_EQ(poppler_document_get_n_pages(doc), 1);
  GList* liste = poppler_document_get_attachments(doc);
  for (GList* l = liste; l; l = l->next) {
    auto* a = POPPLER_ATTACHMENT(l->data);
    std::string contenu;
    // The content may arrive in several pieces, so the callback appends each one; returning TRUE
    // asks for the rest. A plain C callback cannot capture, hence the pointer to contenu.
    poppler_attachment_save_to_callback(
        a,
        [](const gchar* buf, gsize n, gpointer data, GError**) -> gboolean {
          static_cast<std::string*>(data)->append(buf, n);
          return TRUE;
        },
        &contenu, nullptr);
    // The name is copied into the map before the attachment that owns it is released.
    res[a->name] = contenu;
    g_object_unref(a);
  }
  // Frees the list nodes alone, which is why each attachment is released in the loop.
  g_list_free(liste);
  g_object_unref(doc);
  return res;
}

TEST(PdfFacture, LeXmlFacturXEstJointEtLesPiecesPdfA3SontPresentes) {
  const auto f = situationEmise();
  const auto pdf = genererPdfFacture(f, std::nullopt);
  const auto pieces = piecesJointes(pdf);
  // Fatal, because the next lines read pieces.begin().
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces.begin()->first, "factur-x.xml");
  EXPECT_EQ(pieces.begin()->second, xmlFacturX(f, std::nullopt));
  // These are searched in the file as written, so they must stay outside compressed streams.
  for (const char* attendu : {"/AFRelationship /Data", "/AF [", "/OutputIntents [", "/S /GTS_PDFA1",
                              "<pdfaid:part>3</pdfaid:part><pdfaid:conformance>B</pdfaid:conformance>",
                              "<fx:DocumentType>INVOICE</fx:DocumentType>",
                              "<fx:DocumentFileName>factur-x.xml</fx:DocumentFileName>", "<fx:Version>1.0</fx:Version>",
                              "<fx:ConformanceLevel>EN 16931</fx:ConformanceLevel>", "/FontFile", "/ID [<"})
    EXPECT_NE(pdf.find(attendu), std::string::npos) << attendu;
}

TEST(PdfFacture, UnBrouillonNAPasDeFacturX) {
  auto f = situationEmise();
  // Both the number and the status are taken back to those of a draft.
  f.numero.reset();
  f.statut = StatutFacture::brouillon;
  EXPECT_THROW(genererPdfFacture(f, std::nullopt), Erreur);
}

TEST(PdfFacture, LeProfilIccEstUnProfilRgbBienForme) {
  const auto icc = profilIccSrgb();
  // An ICC profile starts with a 128-byte header followed by a 4-byte tag count, so below 132
  // bytes the reads further down would leave the string.
  ASSERT_GE(icc.size(), 132u);
  const auto u32 = [&](std::size_t i) {
    // ICC numbers are big-endian: bytes 00 00 02 0C give 524. Going through unsigned char keeps a
    // byte of 0x80 or more from being sign-extended over the others.
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(icc[i])) << 24) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(icc[i + 1])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(icc[i + 2])) << 8) |
           static_cast<unsigned char>(icc[i + 3]);
  };
  EXPECT_EQ(u32(0), icc.size());  // the declared size is the real one
  EXPECT_EQ(icc.substr(12, 12), "mntrRGB XYZ ");
  EXPECT_EQ(icc.substr(36, 4), "acsp");
  // Every tag lies inside the profile.
  for (std::uint32_t i = 0, n = u32(128); i < n; ++i) EXPECT_LE(u32(132 + 12 * i + 4) + u32(132 + 12 * i + 8), icc.size());
}

}  // namespace
}  // namespace merovak::invoices
