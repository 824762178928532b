// Turns the inventory listing into clean lines.
//
// Lines end at a line feed (10). Only the printable codes 32 to 126 are kept;
// every other byte (carriage return, tab, control codes, 127, 128 to 255) is
// dropped. The data ends at the physical end of the file or at the first byte
// 26, and nothing after a 26 is ever delivered.
#ifndef TSCA_CONVERSION_LINE_READER_H_
#define TSCA_CONVERSION_LINE_READER_H_

#include <string>
#include <string_view>

#include "conversion/text_file.h"

namespace tsca {

// The more-data test: true when a next byte exists and it is not 26. Consumes
// nothing, but may refill the buffer, so it can throw IoFailure.
bool InventoryHasMoreData(InputFile& inventory);

// Reads one line, without its line feed. Call only when InventoryHasMoreData
// is true. When the data ends before a line feed, the bytes gathered so far
// are the last line.
//
// The result views either the file's buffer or `scratch`, and is valid until
// the next call on `inventory`; `scratch` only lends its storage so that no
// line needs an allocation of its own. Throws IoFailure when a read fails.
std::string_view ReadInventoryLine(InputFile& inventory, std::string& scratch);

// The same, and `dropped` receives how many bytes of the line were dropped,
// not counting the carriage return of a CR LF line end.
std::string_view ReadInventoryLine(InputFile& inventory, std::string& scratch,
                                   std::size_t& dropped);

}  // namespace tsca

#endif  // TSCA_CONVERSION_LINE_READER_H_
