// One JCAMP-DX library entry per exportable inventory line.
//
// Fields are cut out of the line by the positions of their labels: the
// registry number runs from "RN:" to "IN:", the name from "IN:" to "SN:", the
// formula from "MF:" to "UV:". Each field starts four characters after its
// label (the label and one separating character are skipped) and keeps its
// spaces. Lines that are not well formed are data: the text operations below
// decide what they yield.
#ifndef TSCA_CONVERSION_LIBRARY_LIBRARY_ENTRY_H_
#define TSCA_CONVERSION_LIBRARY_LIBRARY_ENTRY_H_

#include <cstdint>
#include <string_view>

#include "conversion/input/listing_labels.h"
#include "conversion/platform/text_file.h"

namespace tsca {

enum class ExportResult { NotExported, Exported, ExportedComplex };

// The fields of one line as they would be written, and what exporting the
// line yields. The views point into the line.
struct LibraryEntry {
  std::string_view registry_number;
  std::string_view name;
  std::string_view formula;  // already cut before its first "."
  ExportResult result;
};

// Cuts the fields out of `line`, whose labels are `labels`; result is
// NotExported when the formula is blank, ExportedComplex when it held a ".".
LibraryEntry PrepareLibraryEntry(std::string_view line, const LineLabels& labels);

// Writes the sixteen-line entry for `entry` to `library`, or nothing when it
// is NotExported, and gives its result. With `end_records` an "##END=" line
// follows the data line. Throws IoFailure when a write fails.
ExportResult WriteLibraryEntry(const LibraryEntry& entry, OutputFile& library, bool end_records);

// Writes the sixteen-line entry for `line` to `library`, or nothing when the
// formula is blank, and says which. With `end_records` an "##END=" line
// follows the data line, for readers that need each block closed. Throws
// IoFailure when a write fails; the entry may then be cut short in the file.
ExportResult ExportLibraryEntry(std::string_view line, OutputFile& library,
                                bool end_records = false);

}  // namespace tsca

#endif  // TSCA_CONVERSION_LIBRARY_LIBRARY_ENTRY_H_
