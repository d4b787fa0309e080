#include "app/plans/rendu.hpp"

#include <poppler.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>

#include "app/core/erreurs.hpp"

namespace merovak::plans {

namespace {

constexpr const char* kIllisible = "PDF illisible.";
constexpr const char* kRenduImpossible = "Rendu de page impossible.";

struct DocumentPoppler {
  PopplerDocument* doc = nullptr;
  GBytes* octets = nullptr;
  explicit DocumentPoppler(const std::string& pdf) {
    octets = g_bytes_new(pdf.data(), pdf.size());
    GError* erreur = nullptr;
    doc = poppler_document_new_from_bytes(octets, nullptr, &erreur);
    if (erreur) g_error_free(erreur);
  }
  ~DocumentPoppler() {
    if (doc) g_object_unref(doc);
    g_bytes_unref(octets);
  }
  DocumentPoppler(const DocumentPoppler&) = delete;
  DocumentPoppler& operator=(const DocumentPoppler&) = delete;
};

struct PagePoppler {
  PopplerPage* page = nullptr;
  PagePoppler(DocumentPoppler& d, int n) {
    if (n >= 1 && n <= poppler_document_get_n_pages(d.doc)) page = poppler_document_get_page(d.doc, n - 1);
    if (!page) throw Erreur("Page " + std::to_string(n) + " absente de ce plan.");
  }
  ~PagePoppler() { g_object_unref(page); }
  PagePoppler(const PagePoppler&) = delete;
  PagePoppler& operator=(const PagePoppler&) = delete;
};

DocumentPoppler& exigerOuvert(DocumentPoppler& d, const char* message) {
  if (!d.doc) throw Erreur(message);
  return d;
}

std::string metres(double points) {
  char t[32];
  std::snprintf(t, sizeof t, "%.1f", points / 72 * 0.0254);
  return t;
}

Bitmap dessiner(const std::string& pdf, int n, double echelle) {
  DocumentPoppler d(pdf);
  PagePoppler p(exigerOuvert(d, kIllisible), n);
  double l = 0, h = 0;
  poppler_page_get_size(p.page, &l, &h);
  const double largeur = std::ceil(l * echelle), hauteur = std::ceil(h * echelle);
  if (!(largeur >= 1 && hauteur >= 1 && largeur * hauteur <= kPixelsMax))
    throw Erreur("Page trop grande pour être affichée (" + metres(l) + " × " + metres(h) + " m).");
  Bitmap b(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(largeur), static_cast<int>(hauteur)));
  if (cairo_surface_status(b.get()) != CAIRO_STATUS_SUCCESS) throw Erreur(kRenduImpossible);
  cairo_t* cr = cairo_create(b.get());
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_scale(cr, echelle, echelle);
  poppler_page_render(p.page, cr);
  const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  if (!ok) throw Erreur(kRenduImpossible);
  cairo_surface_flush(b.get());
  return b;
}

// Renders whose caller gave up on them and that still run.
std::atomic<int> abandonnes{0};

// What the worker hands back; shared so an abandoned worker still has somewhere to write.
struct Resultat {
  std::mutex m;
  std::condition_variable fini;
  bool termine = false;
  bool abandonne = false;
  Bitmap bitmap;
  std::optional<std::string> erreur;
};

}  // namespace

int compterPages(const std::string& pdf) {
  DocumentPoppler d(pdf);
  const int n = poppler_document_get_n_pages(exigerOuvert(d, "Impossible de lire ce PDF.").doc);
  if (n < 1) throw Erreur("Impossible de lire ce PDF.");
  return n;
}

TaillePage taillePage(const std::string& pdf, int n) {
  DocumentPoppler d(pdf);
  PagePoppler p(exigerOuvert(d, kIllisible), n);
  TaillePage t;
  poppler_page_get_size(p.page, &t.largeur, &t.hauteur);
  return t;
}

Bitmap rendrePage(std::shared_ptr<const std::string> pdf, int page, double echelle, std::chrono::milliseconds delai) {
  if (!std::isfinite(echelle) || echelle <= 0) throw Erreur("Échelle de rendu invalide.");
  if (abandonnes.load() >= kRendusEnSouffranceMax)
    throw Erreur("Rendu de page impossible : un rendu précédent est encore en cours.");
  auto r = std::make_shared<Resultat>();
  std::thread([r, pdf = std::move(pdf), page, echelle] {
    Bitmap b;
    std::optional<std::string> erreur;
    try {
      b = dessiner(*pdf, page, echelle);
    } catch (const Erreur& e) {
      erreur = e.what();
    } catch (const std::exception&) {
      erreur = kRenduImpossible;
    }
    {
      std::lock_guard verrou(r->m);
      r->bitmap = std::move(b);
      r->erreur = std::move(erreur);
      r->termine = true;
      if (r->abandonne) --abandonnes;
    }
    r->fini.notify_all();
  }).detach();

  std::unique_lock verrou(r->m);
  if (!r->fini.wait_for(verrou, delai, [&] { return r->termine; })) {
    r->abandonne = true;
    ++abandonnes;
    throw Erreur("Rendu de page impossible : la page met trop de temps à s'afficher.");
  }
  if (r->erreur) throw Erreur(*r->erreur);
  return std::move(r->bitmap);
}

int rendusAbandonnes() { return abandonnes.load(); }

std::string encoderPng(cairo_surface_t* bitmap) {
  std::string png;
  const auto ecrire = [](void* destination, const unsigned char* d, unsigned int n) {
    static_cast<std::string*>(destination)->append(reinterpret_cast<const char*>(d), n);
    return CAIRO_STATUS_SUCCESS;
  };
  if (cairo_surface_write_to_png_stream(bitmap, ecrire, &png) != CAIRO_STATUS_SUCCESS) throw Erreur(kRenduImpossible);
  return png;
}

}  // namespace merovak::plans
