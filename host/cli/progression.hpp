#pragma once
// A progress bar on stderr for a long command, drawn only when stderr is a terminal: a script that
// reads stderr gets the messages, never the bar.
#include <mutex>
#include <string>

namespace merovak::host::cli {

class BarreProgression {
 public:
  explicit BarreProgression(std::string libelle);
  // Ends the bar's line when it was drawn.
  ~BarreProgression();
  BarreProgression(const BarreProgression&) = delete;
  BarreProgression& operator=(const BarreProgression&) = delete;

  // `pourcent` from 0 to 100; may be called from another thread.
  void afficher(int pourcent);

 private:
  std::mutex mutex_;
  std::string libelle_;
  bool active_;
  bool dessinee_ = false;
};

}  // namespace merovak::host::cli
