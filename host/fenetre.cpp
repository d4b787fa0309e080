#include "host/fenetre.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>

#include "host/application.hpp"
#include "host/telechargements.hpp"

namespace merovak::host {

namespace {

WebKitWebView* vueCourante = nullptr;

gboolean quitter(gpointer) {
  gtk_main_quit();
  return G_SOURCE_REMOVE;
}

// The web view has no save dialog: a download the page starts itself (a link with `download`) goes to
// the Downloads folder under its own name, numbered when taken. The interface's own documents are
// saved by the host (native/enregistrer_telechargement) and never come through here.
gboolean deciderDestination(WebKitDownload* telechargement, gchar* nomPropose, gpointer donnees) {
  const auto* app = static_cast<Application*>(donnees);
  try {
    const auto dossier = app->reglages().dossierTelechargements.empty() ? dossierTelechargementsUtilisateur()
                                                                        : app->reglages().dossierTelechargements;
    std::filesystem::create_directories(dossier);
    const auto chemin = cheminLibre(dossier, nomPropose ? nomPropose : "");
    gchar* uri = g_filename_to_uri(chemin.c_str(), nullptr, nullptr);
    if (!uri) return FALSE;
    webkit_download_set_destination(telechargement, uri);
    g_free(uri);
    g_print("Fichier enregistré dans %s\n", chemin.c_str());
  } catch (const std::exception& e) {
    g_printerr("Téléchargement impossible : %s\n", e.what());
    webkit_download_cancel(telechargement);
  }
  return TRUE;
}

void telechargementCommence(WebKitWebContext*, WebKitDownload* telechargement, gpointer donnees) {
  g_signal_connect(telechargement, "decide-destination", G_CALLBACK(deciderDestination), donnees);
}

}  // namespace

bool affichageDisponible(int& argc, char**& argv) {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  if ((!x || !*x) && (!w || !*w)) return false;
  // Without a GPU (virtual displays, remote sessions) the DMA-BUF renderer paints nothing.
  setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
  return gtk_init_check(&argc, &argv);
}

void executerFenetre(Application& app, const std::string& url) {
  GtkWidget* fenetre = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_set_name(fenetre, Fenetre::libelle);
  gtk_window_set_title(GTK_WINDOW(fenetre), Fenetre::titre);
  gtk_window_set_default_size(GTK_WINDOW(fenetre), Fenetre::largeur, Fenetre::hauteur);
  GdkGeometry geometrie{};
  geometrie.min_width = Fenetre::largeurMin;
  geometrie.min_height = Fenetre::hauteurMin;
  gtk_window_set_geometry_hints(GTK_WINDOW(fenetre), nullptr, &geometrie, GDK_HINT_MIN_SIZE);

  auto* vue = WEBKIT_WEB_VIEW(webkit_web_view_new());
  WebKitSettings* reglages = webkit_web_view_get_settings(vue);
  webkit_settings_set_enable_developer_extras(reglages, std::getenv("MEROVAK_DEVTOOLS") != nullptr);
  // The page's console on standard output, for diagnosing a blank window.
  webkit_settings_set_enable_write_console_messages_to_stdout(reglages, std::getenv("MEROVAK_CONSOLE") != nullptr);
  g_signal_connect(webkit_web_view_get_context(vue), "download-started", G_CALLBACK(telechargementCommence), &app);
  gtk_container_add(GTK_CONTAINER(fenetre), GTK_WIDGET(vue));
  vueCourante = vue;

  // The bridge threads ask for zoom changes; the web view lives on this thread.
  app.definirZoom([](double facteur) {
    auto* f = new double(facteur);
    g_main_context_invoke(
        nullptr,
        [](gpointer data) -> gboolean {
          auto* valeur = static_cast<double*>(data);
          if (vueCourante) webkit_web_view_set_zoom_level(vueCourante, *valeur);
          delete valeur;
          return G_SOURCE_REMOVE;
        },
        f);
  });

  g_signal_connect(fenetre, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer) {
                     vueCourante = nullptr;
                     gtk_main_quit();
                   }),
                   nullptr);
  g_unix_signal_add(SIGINT, quitter, nullptr);
  g_unix_signal_add(SIGTERM, quitter, nullptr);

  webkit_web_view_load_uri(vue, url.c_str());
  gtk_widget_show_all(fenetre);
  gtk_main();
  app.definirZoom(nullptr);
  vueCourante = nullptr;
}

}  // namespace merovak::host
