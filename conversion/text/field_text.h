// The two cuts a listing's fields are made by, as the listing's format
// counts: 1-based positions, and blanks as any byte of code 32 or less.
#ifndef TSCA_CONVERSION_TEXT_FIELD_TEXT_H_
#define TSCA_CONVERSION_TEXT_FIELD_TEXT_H_

#include <cstdint>
#include <string_view>

namespace tsca {

// The characters `start` to `start + count - 1` (1-based) of `text`. A start
// below 1 is raised to 1 without changing `count`; a start past the end or a
// negative count gives the empty string; a count past the end is cut there.
std::string_view Substring(std::string_view text, std::int64_t start, std::int64_t count);

// `text` without leading and trailing characters of code 32 or less.
std::string_view Trim(std::string_view text);

}  // namespace tsca

#endif  // TSCA_CONVERSION_TEXT_FIELD_TEXT_H_
