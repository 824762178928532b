// The line report: a tab-separated table, LF line ends, with a header row
// and one row for every line that was not exported (reason "polymer",
// "unspecified" or "no formula") and for every exported line a curator
// should look at again ("empty name", "empty registry number", "empty
// formula", "bytes dropped", "$$ in a field", joined by commas): the line's
// number, the reasons, and its registry number and name trimmed, as the
// JCAMP-DX library writes them. The header names hold no blanks, and no
// field can hold a tab or a line end (the line reader keeps none), so the
// file needs no quoting.
#ifndef TSCA_CONVERSION_LINE_REPORT_H_
#define TSCA_CONVERSION_LINE_REPORT_H_

#include <cstddef>
#include <cstdint>

#include "conversion/library_entry.h"
#include "conversion/text_file.h"

namespace tsca {

// What the conversion pass tells of each line, written to `file`.
class LineReport {
 public:
  static constexpr bool kWanted = true;

  // Writes the header row. Throws IoFailure.
  explicit LineReport(OutputFile& file);

  // Line `number` (1-based) with its fields `entry`: `not_exported` is the
  // reason it was not exported, or null for an exported line, which gets a
  // row only when there is something to look at; `dropped` bytes were
  // dropped from it. Throws IoFailure.
  void Add(std::int64_t number, const char* not_exported, const LibraryEntry& entry,
           std::size_t dropped);

 private:
  OutputFile& file_;
};

// The pass's sink when no report is asked for: it costs nothing, and the
// pass does not even prepare what it would be told.
struct NoLineReport {
  static constexpr bool kWanted = false;
  void Add(std::int64_t, const char*, const LibraryEntry&, std::size_t) {}
};

}  // namespace tsca

#endif  // TSCA_CONVERSION_LINE_REPORT_H_
