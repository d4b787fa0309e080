/*
 * Table-driven check of the rule that tells, from an executable's path, whether the program
 * belongs to the system's package manager, each row giving a path, the expected answer and the
 * reason for it.
 */
#include "app/updates/installation.hpp"

#include <gtest/gtest.h>

namespace merovak::updates {
namespace {

TEST(InstallationSysteme, SeulementSousUsrHorsLocal) {
  const struct {
    const char* executable;
    bool attendu;
    const char* pourquoi;
  } cas[] = {
      {"/usr/bin/merovak", true, "where the .deb puts it"},
      {"/usr/lib/merovak/merovak", true, "any folder the package manager owns"},
      {"/usr/local/bin/merovak", false, "/usr/local is the administrator's, not dpkg's"},
      {"/home/marc/merovak/merovak", false, "the unpacked update tarball"},
      {"/opt/merovak/merovak", false, "a hand-made install"},
      {"/usr/../home/marc/merovak", false, "normalised before the test"},
      {"/usr/merovak", false, "no package puts a program straight in /usr"},
      {"usr/bin/merovak", false, "a relative path is not the system's"},
  };
  // EXPECT lets the loop go on after a wrong row, so one run reports them all.
  for (const auto& c : cas)
    EXPECT_EQ(installeeParLeSysteme(c.executable), c.attendu) << c.executable << " — " << c.pourquoi;
}

}  // namespace
}  // namespace merovak::updates
