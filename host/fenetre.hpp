#pragma once
// The single main window (WebKitGTK) showing the interface served by the bridge.
#include <string>

namespace merovak::host {

class Application;

// True when a display can be opened (X11 or Wayland).
bool affichageDisponible(int& argc, char**& argv);

// Shows the window on `url` and runs the event loop until it closes or SIGINT/SIGTERM arrives.
void executerFenetre(Application& app, const std::string& url);

}  // namespace merovak::host
