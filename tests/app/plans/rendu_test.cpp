// PDF pages as bitmaps, the pixel budget and the render delay; dimension texts read by OCR; the
// annotated export as pdfinfo reads it.
#include "app/plans/rendu.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <thread>

#include "app/core/erreurs.hpp"
#include "app/plans/export.hpp"
#include "app/plans/mesures.hpp"
#include "app/plans/ocr.hpp"
#include "tests/app/plans/pdf_exemple.hpp"
#include "tests/support/enfant_borne.hpp"
#include "tests/support/fichiers_temp.hpp"

namespace merovak::plans {
namespace {

using ::testing::HasSubstr;

std::string messageDe(const std::function<void()>& f) {
  try {
    f();
  } catch (const Erreur& e) {
    return e.what();
  }
  return "(aucune erreur)";
}

auto partage(std::string s) { return std::make_shared<const std::string>(std::move(s)); }

TEST(Rendu, PagesTaillesEtBitmaps) {
  const auto pdf = test::pdfExemple(200, 100, "", 28, 3);
  EXPECT_EQ(compterPages(pdf), 3);
  EXPECT_EQ(taillePage(pdf, 2).largeur, 200);
  auto b = rendrePage(partage(pdf), 1, 2);
  EXPECT_EQ(cairo_image_surface_get_width(b.get()), 400);
  EXPECT_EQ(cairo_image_surface_get_height(b.get()), 200);
  EXPECT_EQ(encoderPng(b.get()).substr(1, 3), "PNG");
  EXPECT_EQ(messageDe([&] { rendrePage(partage(pdf), 4, 2); }), "Page 4 absente de ce plan.");
}

TEST(Rendu, FichiersEtPagesRefuses) {
  const double cinqMetres = 5 / 0.0254 * 72;
  const auto immense = test::pdfExemple(cinqMetres, cinqMetres);
  struct Cas {
    const char* pourquoi;
    std::function<void()> appel;
    const char* message;
  };
  const Cas cas[] = {
      {"pas un PDF", [] { compterPages("GIF89a……"); }, "Impossible de lire ce PDF."},
      {"PDF tronqué", [] { compterPages(test::pdfExemple(200, 100).substr(0, 40)); }, "Impossible de lire ce PDF."},
      {"page de 5 m × 5 m", [&] { rendrePage(partage(immense), 1, 2); }, "Page trop grande pour être affichée (5.0 × 5.0 m)."},
      {"échelle nulle", [&] { rendrePage(partage(immense), 1, 0); }, "Échelle de rendu invalide."},
      {"PDF stocké illisible", [] { rendrePage(partage("%PDF-1.7 rien"), 1, 2); }, "PDF illisible."},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.pourquoi);
    EXPECT_EQ(messageDe(c.appel), c.message);
  }
  // The same page as a 150-pixel thumbnail is small enough.
  auto vignette = rendrePage(partage(immense), 1, 150 / cinqMetres);
  EXPECT_EQ(cairo_image_surface_get_width(vignette.get()), 150);
}

TEST(Rendu, UnRenduTropLongEstAbandonne) {
  // 16 Mpx to paint cannot be done in no time; the drawing is stopped, not left running.
  const auto pdf = test::pdfExemple(2000, 2000, "lent");
  EXPECT_THAT(messageDe([&] { rendrePage(partage(pdf), 1, 2, std::chrono::milliseconds(0)); }),
              HasSubstr("trop de temps"));
  EXPECT_EQ(cairo_image_surface_get_width(rendrePage(partage(pdf), 1, 0.1).get()), 200);
}

// Pages that take minutes or gigabytes to draw: each render ends by its delay or within its memory cap
// (the image is drawn under it; the nested states are refused), the caller's own memory stays small,
// and renders given up on never hold back the next ones, of this plan or another.
TEST(Rendu, PagesHostiles) {
  std::string etats;
  for (int i = 0; i < 2000000; ++i) etats += "q\n";
  const auto imageGeante = test::pdfBrut(
      "q 200 0 0 200 0 0 cm /Im Do Q",
      "/Width 30720 /Height 30720 /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /FlateDecode",
      test::zerosCompresses(std::size_t{900} << 20));
  ASSERT_LT(imageGeante.size(), 2u << 20);
  struct Cas {
    const char* pourquoi;
    std::string pdf;
    std::string attendu;
  };
  const std::vector<Cas> cas = {
      {"two million nested graphics states", test::pdfBrut(etats), "Rendu de page impossible."},
      {"a 30720 × 30720 image", imageGeante, "(aucune erreur)"}};
  for (const auto& c : cas) {
    const auto issue = test::executerDansEnfant(
        [&] { return messageDe([&] { rendrePage(partage(c.pdf), 1, 2, std::chrono::seconds(15)); }); },
        std::chrono::seconds(30));
    ASSERT_TRUE(issue.termine) << c.pourquoi;
    // Instrumented, the child is slower and its allocator has limits of its own: the page may be
    // refused either way, but the render still ends within its bounds.
    if (test::kSousAsan && issue.message != c.attendu)
      EXPECT_THAT(issue.message, HasSubstr("Rendu de page impossible")) << c.pourquoi;
    else
      EXPECT_EQ(issue.message, c.attendu) << c.pourquoi;
    EXPECT_LT(issue.creteMio, 512u) << c.pourquoi;
  }
  // Three renders given up on in a row, then another plan's page draws at once.
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(messageDe([&] { rendrePage(partage(cas[0].pdf), 1, 2, std::chrono::milliseconds(50)); }),
              "Rendu de page impossible : la page met trop de temps à s'afficher.");
  EXPECT_EQ(cairo_image_surface_get_width(rendrePage(partage(test::pdfExemple(200, 100)), 1, 2).get()), 400);
}

TEST(Ocr, CotesDansUnTexte) {
  struct Cas {
    const char* texte;
    std::vector<std::pair<std::string, double>> cotes;
  };
  const Cas cas[] = {
      {"Cote 250 cm et 3,5 m, 7", {{"250 cm", 2.5}, {"3,5 m", 3.5}}},
      {"1200mm 1200 MM 1,2 m", {{"1200mm", 1.2}, {"1,2 m", 1.2}}},  // same value and unit once; 1,2 m is another
      {"15 et 15 puis 0 m et 0,0 cm", {{"15", 15}}},                    // unit-less kept from 10 on, zeros skipped
      {"1234,5678 mm", {{"1234,5678 mm", 1.235}}},
      {"12mx", {}},  // a unit must end the word
      {"", {}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.texte);
    std::vector<std::pair<std::string, double>> lues;
    for (const auto& cote : extraireCotes(c.texte)) {
      EXPECT_EQ(cote.unite, "m");
      lues.emplace_back(cote.texte, cote.valeur);
    }
    EXPECT_EQ(lues, c.cotes);
  }
  std::string beaucoup;
  for (int i = 10; i < 40; ++i) beaucoup += std::to_string(i) + " m ";
  EXPECT_EQ(extraireCotes(beaucoup).size(), kCotesMax);
}

TEST(Ocr, CotesLuesSurUnPlanGenere) {
  const auto pdf = test::pdfExemple(520, 90, "Cote 250 cm et 3,5 m, 7");
  auto b = rendrePage(partage(pdf), 1, 2);
  const auto cotes = extraireCotes(reconnaitreTexte(b.get()));
  std::vector<double> valeurs;
  for (const auto& c : cotes) valeurs.push_back(c.valeur);
  EXPECT_EQ(valeurs, (std::vector<double>{2.5, 3.5}));
}

std::string pdfinfo(const std::string& pdf) {
  test::DossierTemp dir;
  const auto chemin = dir / "annote.pdf";
  std::ofstream(chemin, std::ios::binary) << pdf;
  std::string sortie;
  FILE* p = popen(("pdfinfo '" + chemin.string() + "' 2>&1").c_str(), "r");
  std::array<char, 256> t{};
  while (p && fgets(t.data(), t.size(), p)) sortie += t.data();
  if (p) pclose(p);
  return sortie;
}

TEST(Export, PageAnnoteeEnPointsSelonLeBitmap) {
  PagePlan page;
  page.calibrated = true;
  page.scale_pixels = 200;
  page.scale_real = 5;
  MesurePlan trait;
  trait.kind = TypeMesure::length;
  trait.quantity = 5;
  trait.label = "Mur nord";
  trait.geometry_json = ecrireGeometrie({{100, 150}, {300, 150}});
  page.measurements = {trait};
  struct Cas {
    double largeur, hauteur;
    const char* taille;
  };
  for (const Cas c : {Cas{300, 200, "600 x 400 pts"}, Cas{200, 300, "400 x 600 pts"}}) {
    SCOPED_TRACE(c.taille);
    auto b = rendrePage(partage(test::pdfExemple(c.largeur, c.hauteur)), 1, 2);
    const auto pdf = exporterPageAnnotee(b.get(), page);
    const auto infos = pdfinfo(pdf);
    EXPECT_THAT(infos, HasSubstr(std::string(c.taille) + "\n"));
    EXPECT_THAT(infos, HasSubstr("Pages:           1\n"));
    // The length is drawn in its colour (#2563eb) across the bitmap.
    const auto* pixel = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(b.get()) +
                                                              150 * cairo_image_surface_get_stride(b.get()));
    EXPECT_EQ(pixel[200] & 0xffffff, 0x2563ebu);
  }
  EXPECT_EQ(nomPageAnnotee("rdc.pdf", 2), "rdc.pdf-page-2.pdf");
  EXPECT_EQ(nomPageAnnotee("", 1), "plan-page-1.pdf");
}

}  // namespace
}  // namespace merovak::plans
