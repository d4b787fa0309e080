// The font files, copied into the read-only data of the library by the assembler.
#include <string_view>

#define MEROVAK_INCLURE(symbole, chemin)                                                     \
  __asm__(".section .rodata\n.balign 16\n.global " #symbole "\n" #symbole ":\n.incbin \"" chemin \
          "\"\n.global " #symbole "_fin\n" #symbole "_fin:\n.previous\n")

MEROVAK_INCLURE(merovak_police_reguliere, MEROVAK_POLICE_REGULIERE);
MEROVAK_INCLURE(merovak_police_grasse, MEROVAK_POLICE_GRASSE);

extern "C" const char merovak_police_reguliere[], merovak_police_reguliere_fin[];
extern "C" const char merovak_police_grasse[], merovak_police_grasse_fin[];

namespace merovak::documents {

std::string_view policeReguliere() {
  return {merovak_police_reguliere, static_cast<std::size_t>(merovak_police_reguliere_fin - merovak_police_reguliere)};
}
std::string_view policeGrasse() {
  return {merovak_police_grasse, static_cast<std::size_t>(merovak_police_grasse_fin - merovak_police_grasse)};
}

}  // namespace merovak::documents
