// Text of the inventory's table in the library's ASCII: the library, like
// one made from the labelled listing, holds only the bytes 32 to 126.
#ifndef TSCA_CONVERSION_ASCII_TEXT_H_
#define TSCA_CONVERSION_ASCII_TEXT_H_

#include <string>
#include <string_view>

namespace tsca {

// Appends `field` to `out` in ASCII and says whether anything had to be
// written otherwise than it stood. The field is read as UTF-8 where it is
// well-formed UTF-8, else as Windows-1252, byte by byte. Printable ASCII is
// kept; a letter with a mark is written as its base letter ("é" as "e",
// "Ł" as "L"), a ligature or "ß" as its letters, a Greek letter as its name
// ("α" as "alpha", as CAS writes it), the common signs as their ASCII
// forms (quotes, dashes, "·" as ".", "±" as "+-"); a tab or a line break is
// a blank, and anything else is dropped.
bool AppendAscii(std::string_view field, std::string& out);

// The field in ASCII as AppendAscii writes it: the field itself where it
// is plain printable ASCII already, as nearly every one is, else its text
// written into `scratch`; `*changed` is set where it was not plain.
std::string_view AsciiView(std::string_view field, std::string& scratch, bool* changed);

}  // namespace tsca

#endif  // TSCA_CONVERSION_ASCII_TEXT_H_
