#include "app/plans/rendu.hpp"

#include <poppler.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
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

// Pixels in memory shared with the render child; the bitmap unmaps them when it is destroyed.
struct PixelsPartages {
  void* adresse = MAP_FAILED;
  std::size_t taille = 0;
  explicit PixelsPartages(std::size_t n) : taille(n) {
    adresse = mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (adresse == MAP_FAILED) throw Erreur(kRenduImpossible);
  }
  ~PixelsPartages() {
    if (adresse != MAP_FAILED) munmap(adresse, taille);
  }
  PixelsPartages(const PixelsPartages&) = delete;
  PixelsPartages& operator=(const PixelsPartages&) = delete;
};

const cairo_user_data_key_t kClePixels{};

// Held by every poppler call made in the host and across each fork: a render child never starts with
// a poppler or glib lock that another host thread held at that instant.
std::mutex verrouPoppler;

std::size_t tailleVirtuelle() {
  std::ifstream statut("/proc/self/status");
  for (std::string ligne; std::getline(statut, ligne);)
    if (ligne.rfind("VmSize:", 0) == 0) return std::strtoull(ligne.c_str() + 7, nullptr, 10) << 10;
  return 0;
}

// In the child: draws into the shared pixels and ends, 0 when the page was drawn. Nothing here may
// return to the caller's code: the child shares the host's state up to the fork.
[[noreturn]] void dessinerDansEnfant(const std::string& pdf, int n, double echelle, unsigned char* pixels, int largeur,
                                     int hauteur, int pas, std::size_t limite, pid_t hote) {
  // The child never outlives the host (a drawing stuck on a lock inherited through the fork would
  // otherwise stay behind it), and holds none of its standard streams open.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != hote) _exit(1);
  if (const int nul = open("/dev/null", O_RDWR); nul >= 0) {
    dup2(nul, STDIN_FILENO);
    dup2(nul, STDOUT_FILENO);
    dup2(nul, STDERR_FILENO);
    if (nul > STDERR_FILENO) close(nul);
  }
  const rlimit sansCoeur{0, 0};  // a drawing that dies of its cap leaves no core file behind
  setrlimit(RLIMIT_CORE, &sansCoeur);
  if (limite > 0) {
    const rlimit r{limite, limite};
    setrlimit(RLIMIT_AS, &r);
  }
  int code = 1;
  try {
    DocumentPoppler d(pdf);
    PagePoppler p(exigerOuvert(d, kIllisible), n);
    cairo_surface_t* s = cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, largeur, hauteur, pas);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_scale(cr, echelle, echelle);
    poppler_page_render(p.page, cr);
    code = cairo_status(cr) == CAIRO_STATUS_SUCCESS ? 0 : 1;
    cairo_destroy(cr);
    cairo_surface_flush(s);
    cairo_surface_destroy(s);
  } catch (...) {
    code = 1;
  }
  _exit(code);
}

// Waits for the child until `limite`; kills it then. Answers whether it drew the page.
enum class FinRendu { dessine, echoue, delaiDepasse };
FinRendu attendre(pid_t pid, std::chrono::steady_clock::time_point limite) {
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    int statut = 0;
    const pid_t fini = waitpid(pid, &statut, WNOHANG);
    if (fini == pid) return WIFEXITED(statut) && WEXITSTATUS(statut) == 0 ? FinRendu::dessine : FinRendu::echoue;
    if (fini < 0 && errno != EINTR) return FinRendu::echoue;
    if (std::chrono::steady_clock::now() >= limite) {
      kill(pid, SIGKILL);
      while (waitpid(pid, &statut, 0) < 0 && errno == EINTR) {
      }
      return FinRendu::delaiDepasse;
    }
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(20));
  }
}

}  // namespace

int compterPages(const std::string& pdf) {
  std::lock_guard verrou(verrouPoppler);
  DocumentPoppler d(pdf);
  const int n = poppler_document_get_n_pages(exigerOuvert(d, "Impossible de lire ce PDF.").doc);
  if (n < 1) throw Erreur("Impossible de lire ce PDF.");
  // The declared count is not enough: a page tree that points at itself declares pages none of which
  // can be reached, and every page would then be refused once stored.
  for (int i = 0; i < n; ++i) {
    PopplerPage* page = poppler_document_get_page(d.doc, i);
    if (!page) throw Erreur("PDF illisible : l'arbre des pages est invalide.");
    g_object_unref(page);
  }
  return n;
}

TaillePage taillePage(const std::string& pdf, int n) {
  std::lock_guard verrou(verrouPoppler);
  DocumentPoppler d(pdf);
  PagePoppler p(exigerOuvert(d, kIllisible), n);
  TaillePage t;
  poppler_page_get_size(p.page, &t.largeur, &t.hauteur);
  return t;
}

Bitmap rendrePage(std::shared_ptr<const std::string> pdf, int page, double echelle, std::chrono::milliseconds delai) {
  if (!std::isfinite(echelle) || echelle <= 0) throw Erreur("Échelle de rendu invalide.");
  const auto limite = std::chrono::steady_clock::now() + delai;
  // Opening a document reads its structure, not its drawing: the size is taken here.
  const TaillePage t = taillePage(*pdf, page);
  const double l = std::ceil(t.largeur * echelle), h = std::ceil(t.hauteur * echelle);
  if (!(l >= 1 && h >= 1 && l * h <= kPixelsMax))
    throw Erreur("Page trop grande pour être affichée (" + metres(t.largeur) + " × " + metres(t.hauteur) + " m).");
  const int largeur = static_cast<int>(l), hauteur = static_cast<int>(h);
  const int pas = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, largeur);
  auto pixels = std::make_unique<PixelsPartages>(static_cast<std::size_t>(pas) * static_cast<std::size_t>(hauteur));
  const std::size_t plafond = tailleVirtuelle() + kMemoireRenduMax;

  const pid_t hote = getpid();
  std::unique_lock verrou(verrouPoppler);
  const pid_t pid = fork();
  if (pid < 0) throw Erreur(kRenduImpossible);
  if (pid == 0)
    dessinerDansEnfant(*pdf, page, echelle, static_cast<unsigned char*>(pixels->adresse), largeur, hauteur, pas, plafond,
                       hote);
  verrou.unlock();
  switch (attendre(pid, limite)) {
    case FinRendu::delaiDepasse:
      throw Erreur("Rendu de page impossible : la page met trop de temps à s'afficher.");
    case FinRendu::echoue:
      throw Erreur(kRenduImpossible);
    case FinRendu::dessine:
      break;
  }
  Bitmap b(cairo_image_surface_create_for_data(static_cast<unsigned char*>(pixels->adresse), CAIRO_FORMAT_ARGB32,
                                               largeur, hauteur, pas));
  if (cairo_surface_status(b.get()) != CAIRO_STATUS_SUCCESS) throw Erreur(kRenduImpossible);
  if (cairo_surface_set_user_data(b.get(), &kClePixels, pixels.get(),
                                  [](void* p) { delete static_cast<PixelsPartages*>(p); }) != CAIRO_STATUS_SUCCESS) {
    b.reset();
    throw Erreur(kRenduImpossible);
  }
  pixels.release();
  cairo_surface_mark_dirty(b.get());
  return b;
}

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
