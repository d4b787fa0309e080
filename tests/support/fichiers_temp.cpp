/*
 * Gives each test resources of its own: a uniquely named directory that lives as long as its
 * object, and a port number chosen by the system.
 */
#include "tests/support/fichiers_temp.hpp"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace merovak::test {

DossierTemp::DossierTemp() {
  std::string modele = (std::filesystem::temp_directory_path() / "merovak-test-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, so modele holds the real path only after this call.
  if (!mkdtemp(modele.data())) throw std::runtime_error("mkdtemp");
  chemin_ = modele;
}

DossierTemp::~DossierTemp() {
  std::error_code ec;
  // The error_code overload reports a failed removal without throwing from the destructor.
  std::filesystem::remove_all(chemin_, ec);
}

}  // namespace merovak::test

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace merovak::test {

int portLibre() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in adresse{};
  adresse.sin_family = AF_INET;
  adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t taille = sizeof adresse;
  // The port is still 0 here, so bind picks a free one and getsockname writes it back into
  // adresse.
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&adresse), &taille) != 0)
    throw std::runtime_error("portLibre");
  ::close(fd);
  return ntohs(adresse.sin_port);
}

}  // namespace merovak::test
