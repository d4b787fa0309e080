// The font files, copied into the read-only data of the library by the assembler.
#include <string_view>

// Emits the file's bytes between two global labels, `symbole` and `symbole_fin`. `chemin` must
// expand to a string literal, since it is joined to its neighbours, and `.previous` returns the
// assembler to the section it was in, so the code that follows is not placed in `.rodata`.
#define MEROVAK_INCLURE(symbole, chemin)                                                     \
  __asm__(".section .rodata\n.balign 16\n.global " #symbole "\n" #symbole ":\n.incbin \"" chemin \
          "\"\n.global " #symbole "_fin\n" #symbole "_fin:\n.previous\n")

MEROVAK_INCLURE(merovak_police_reguliere, MEROVAK_POLICE_REGULIERE);
MEROVAK_INCLURE(merovak_police_grasse, MEROVAK_POLICE_GRASSE);
MEROVAK_INCLURE(merovak_secours_reguliere, MEROVAK_SECOURS_REGULIERE);
MEROVAK_INCLURE(merovak_secours_grasse, MEROVAK_SECOURS_GRASSE);

// C linkage keeps these names equal to the assembler labels. The arrays have no declared size: it
// is known only from the end label.
extern "C" const char merovak_police_reguliere[], merovak_police_reguliere_fin[];
extern "C" const char merovak_police_grasse[], merovak_police_grasse_fin[];
extern "C" const char merovak_secours_reguliere[], merovak_secours_reguliere_fin[];
extern "C" const char merovak_secours_grasse[], merovak_secours_grasse_fin[];

namespace merovak::documents {

// The length is the distance between the two labels, and the view stays valid for the whole
// process.
std::string_view policeReguliere() {
  return {merovak_police_reguliere, static_cast<std::size_t>(merovak_police_reguliere_fin - merovak_police_reguliere)};
}
std::string_view policeGrasse() {
  return {merovak_police_grasse, static_cast<std::size_t>(merovak_police_grasse_fin - merovak_police_grasse)};
}
std::string_view policeSecoursReguliere() {
  return {merovak_secours_reguliere,
          static_cast<std::size_t>(merovak_secours_reguliere_fin - merovak_secours_reguliere)};
}
std::string_view policeSecoursGrasse() {
  return {merovak_secours_grasse, static_cast<std::size_t>(merovak_secours_grasse_fin - merovak_secours_grasse)};
}

}  // namespace merovak::documents
