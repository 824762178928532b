// Text saved as UTF-16, as spreadsheets save "Unicode Text", read as the
// UTF-8 every reader of the inventory takes, converted as it streams so that
// no file is held whole.
#ifndef TSCA_CONVERSION_INPUT_UTF16_TEXT_H_
#define TSCA_CONVERSION_INPUT_UTF16_TEXT_H_

#include <string_view>

#include "conversion/platform/text_file.h"

namespace tsca {

enum class Utf16Order { kNone, kLittleEndian, kBigEndian };

// The byte order `start`, a file's first bytes, says it is UTF-16 in: by a
// byte-order mark (FF FE, FE FF), or without one by two printable ASCII
// characters each beside a zero byte; kNone for any other text.
Utf16Order FindUtf16(std::string_view start);

// Where `file`, at its start, is UTF-16: from now on it gives its text in
// UTF-8, the byte-order mark left off, a regular file converted ahead of
// its reader (conversion/input/read_ahead.h). A lone surrogate, and an odd last
// byte, come out as U+FFFD, which no reader keeps. Throws IoFailure.
void ReadUtf16AsUtf8(InputFile& file);

}  // namespace tsca

#endif  // TSCA_CONVERSION_INPUT_UTF16_TEXT_H_
