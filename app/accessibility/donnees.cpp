// The checklist files of data/, copied into the read-only data of the library by the assembler,
// so the executable needs no file beside it.
#include <array>
#include <string_view>

// MEROVAK_DOSSIER_ACCAT must be a string literal, because it is pasted between the pieces of the
// directive by literal concatenation. Each use sets one label before the file's bytes and a
// second, with the suffix _fin, right after them. The closing .previous returns the assembler to
// the section it was in; without it, whatever the compiler emits next would land in .rodata.
#define MEROVAK_INCLURE(symbole, fichier)                                                                       \
  __asm__(".section .rodata\n.balign 16\n.global " #symbole "\n" #symbole ":\n.incbin \"" MEROVAK_DOSSIER_ACCAT \
          "/" fichier "\"\n.global " #symbole "_fin\n" #symbole "_fin:\n.previous\n")

MEROVAK_INCLURE(merovak_accat1, "ACCAT1.json");
MEROVAK_INCLURE(merovak_accat2, "ACCAT2.json");
MEROVAK_INCLURE(merovak_accat3, "ACCAT3.json");
MEROVAK_INCLURE(merovak_accat4, "ACCAT4.json");
MEROVAK_INCLURE(merovak_accat5, "ACCAT5.json");
MEROVAK_INCLURE(merovak_accat6, "ACCAT6.json");
MEROVAK_INCLURE(merovak_accat7, "ACCAT7.json");
MEROVAK_INCLURE(merovak_accat8, "ACCAT8.json");
MEROVAK_INCLURE(merovak_accat9, "ACCAT9.json");

// Declared as arrays, not pointers: the name is then the label's address, where a pointer would
// take the file's first bytes for an address.
extern "C" const char merovak_accat1[], merovak_accat1_fin[], merovak_accat2[], merovak_accat2_fin[],
    merovak_accat3[], merovak_accat3_fin[], merovak_accat4[], merovak_accat4_fin[], merovak_accat5[],
    merovak_accat5_fin[], merovak_accat6[], merovak_accat6_fin[], merovak_accat7[], merovak_accat7_fin[],
    merovak_accat8[], merovak_accat8_fin[], merovak_accat9[], merovak_accat9_fin[];

namespace merovak::accessibilite {

namespace {
// .incbin adds no terminating zero, so the length can only come from the distance between the two
// labels.
std::string_view entre(const char* debut, const char* fin) {
  return {debut, static_cast<std::size_t>(fin - debut)};
}
}  // namespace

// The bytes of annex n (1 to 9).
std::string_view texteAnnexe(int n) {
  // The array is rebuilt on each call, but its views point at static data and stay valid after the
  // return.
  const std::array<std::string_view, 9> textes{
      entre(merovak_accat1, merovak_accat1_fin), entre(merovak_accat2, merovak_accat2_fin),
      entre(merovak_accat3, merovak_accat3_fin), entre(merovak_accat4, merovak_accat4_fin),
      entre(merovak_accat5, merovak_accat5_fin), entre(merovak_accat6, merovak_accat6_fin),
      entre(merovak_accat7, merovak_accat7_fin), entre(merovak_accat8, merovak_accat8_fin),
      entre(merovak_accat9, merovak_accat9_fin)};
  // With n = 0 the index wraps to a huge value, so at() throws std::out_of_range, as it does for n
  // = 10.
  return textes.at(static_cast<std::size_t>(n - 1));
}

}  // namespace merovak::accessibilite
