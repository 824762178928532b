// Text of the inventory's table in the library's ASCII: the library, like
// one made from the labelled listing, holds only the bytes 32 to 126.
#ifndef TSCA_CONVERSION_TEXT_ASCII_TEXT_H_
#define TSCA_CONVERSION_TEXT_ASCII_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace tsca {

// What writing a field in ASCII did to it: a rule wrote a character
// otherwise ("µ" as "mu"), or a byte no rule covers was left out.
struct AsciiChanges {
  bool transliterated = false;
  bool dropped = false;
  bool any() const { return transliterated || dropped; }
  AsciiChanges& operator|=(AsciiChanges other) {
    transliterated = transliterated || other.transliterated;
    dropped = dropped || other.dropped;
    return *this;
  }
};

// The most characters a note of AppendAscii names; "; ..." stands for more.
inline constexpr std::size_t kMostAsciiNotes = 5;

// Appends `field` to `out` in ASCII and says what had to be written
// otherwise than it stood. The field is read as UTF-8 where it is
// well-formed UTF-8, else as Windows-1252, byte by byte. Printable ASCII is
// kept; the rest by one table (docs/formats.md): a letter with a mark as its
// base letter ("é" as "e", "Ł" as "L"), a ligature or "ß" as its letters, a
// Greek letter as its name ("α" as "alpha", "µ" and "μ" as "mu", as CAS
// writes them), the common signs as a chemist writes them in ASCII ("°" as
// "deg", "±" as "+/-", "×" as "x", "·" as ".", "½" as "1/2", quotes and
// dashes), sub- and superscript digits as digits; a tab or a line break is
// a blank, and anything else is dropped. Where `notes` is given, each
// character written otherwise is named there once ("µ as mu; ° as deg"),
// in UTF-8, at most kMostAsciiNotes of them.
AsciiChanges AppendAscii(std::string_view field, std::string& out, std::string* notes = nullptr);

// The field in ASCII as AppendAscii writes it: the field itself where it
// is plain printable ASCII already, as nearly every one is, else its text
// written into `scratch`; what changed is added to `changes`.
std::string_view AsciiView(std::string_view field, std::string& scratch, AsciiChanges& changes,
                           std::string* notes = nullptr);

}  // namespace tsca

#endif  // TSCA_CONVERSION_TEXT_ASCII_TEXT_H_
