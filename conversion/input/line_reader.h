// Turns the inventory listing into clean lines.
//
// Lines end at a line feed (10). Only the printable codes 32 to 126 are kept;
// every other byte (carriage return, tab, control codes, 127, 128 to 255) is
// dropped. The data ends at the physical end of the file or at the first byte
// 26, and nothing after a 26 is ever delivered.
#ifndef TSCA_CONVERSION_INPUT_LINE_READER_H_
#define TSCA_CONVERSION_INPUT_LINE_READER_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/platform/text_file.h"

namespace tsca {

// The more-data test: true when a next byte exists and it is not 26. Consumes
// nothing, but may refill the buffer, so it can throw IoFailure.
bool InventoryHasMoreData(InputFile& inventory);

// Whether `text` holds any of a listing's labels "RN:", "IN:" and "MF:".
inline bool HoldsAListingLabel(std::string_view text) {
  for (std::string_view label : {"RN:", "IN:", "MF:"})
    if (text.find(label) != std::string_view::npos) return true;
  return false;
}

// Reads one line, without its line feed. Call only when InventoryHasMoreData
// is true. When the data ends before a line feed, the bytes gathered so far
// are the last line.
//
// The result views either the file's buffer or `scratch`, and is valid until
// the next call on `inventory`; `scratch` only lends its storage so that no
// line needs an allocation of its own. Throws IoFailure when a read fails.
std::string_view ReadInventoryLine(InputFile& inventory, std::string& scratch);

// The bytes dropped from one line, not counting the carriage return of a CR
// LF line end: how many, and where they stood in the line as delivered (the
// position of the character after them; each position once, in order). The
// vector keeps its storage from line to line.
struct DroppedBytes {
  std::size_t count = 0;
  std::vector<std::size_t> positions;

  // Whether a byte was dropped inside `text`, a view into `line`: between
  // two of its characters, so that `text` is not what the listing held.
  bool Inside(std::string_view line, std::string_view text) const;
};

// The same, and `dropped` receives what was dropped from the line.
std::string_view ReadInventoryLine(InputFile& inventory, std::string& scratch,
                                   DroppedBytes& dropped);

// No bound on a line: a listing file's line is held whole, however long.
inline constexpr std::size_t kNoLongestLine = static_cast<std::size_t>(-1);

// Either of the above with a line held only up to `most` bytes: the rest
// of a longer one is read and passed over, and `too_long` says so (a line
// of a listing inside a ZIP archive, which a thousandth of its size in
// deflated bytes could otherwise make gigabytes).
std::string_view ReadInventoryLine(InputFile& inventory, std::string& scratch, std::size_t most,
                                   bool& too_long);
std::string_view ReadInventoryLine(InputFile& inventory, std::string& scratch,
                                   DroppedBytes& dropped, std::size_t most, bool& too_long);

}  // namespace tsca

#endif  // TSCA_CONVERSION_INPUT_LINE_READER_H_
