// The reader of the labelled listing: a record a line, for the pass over
// the inventory (conversion/conversion_run.cpp), as InventoryTable is the
// reader of the agency's table.
#ifndef TSCA_CONVERSION_INPUT_LISTING_SOURCE_H_
#define TSCA_CONVERSION_INPUT_LISTING_SOURCE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "conversion/input/line_reader.h"
#include "conversion/input/listing_labels.h"
#include "conversion/library/library_entry.h"
#include "conversion/platform/text_file.h"
#include "conversion/substance_record.h"
#include "conversion/text/field_text.h"

namespace tsca {

// A line of a listing inside a ZIP archive longer than a table's field may
// be (CsvReader::kMostFieldBytes): not held, not exported.
inline constexpr char kLineTooLongReason[] = "line too long";

// Out of the pass's way: nearly every line has "MF:", and then the one test
// of the caller is all that counting the lines without a label costs.
[[gnu::cold, gnu::noinline]] inline void CountUnlabelled(const LineLabels& labels,
                                                         std::int64_t& unlabelled) {
  if (labels.rn == 0 && labels.in == 0) ++unlabelled;
}

// The labelled listing, a record a line.
class ListingSource {
 public:
  // A line past `longest_line` bytes is not held: it is reported and not
  // exported (kNoLongestLine for none).
  ListingSource(InputFile& listing, std::size_t longest_line)
      : listing_(listing), longest_line_(longest_line) {}

  // The next line as a record; false at the end of the data. With kFull
  // the record has all the report and the standard library tell of it; a
  // line of a kind that is never exported is only sorted, unless kEvery.
  // Throws IoFailure.
  template <bool kFull, bool kEvery>
  bool Next(SubstanceRecord& record) {
    if (!InventoryHasMoreData(listing_)) return false;
    std::string_view line;
    bool too_long = false;
    if constexpr (kFull) {
      line = ReadInventoryLine(listing_, scratch_, dropped_, longest_line_, too_long);
    } else {
      line = ReadInventoryLine(listing_, scratch_, longest_line_, too_long);
    }
    ++lines_;
    const LineLabels labels = ScanLabels(line);
    if (labels.mf == 0) [[unlikely]]
      CountUnlabelled(labels, unlabelled_);
    using Kind = SubstanceRecord::Kind;
    record.kind = labels.polymer       ? Kind::kPolymer
                  : labels.unspecified ? Kind::kUnspecified
                                       : Kind::kSubstance;
    if (too_long) [[unlikely]] {
      record.kind = Kind::kMalformed;
      record.reason = kLineTooLongReason;
    }
    if (!kEvery && record.kind != Kind::kSubstance) return true;
    record.entry = PrepareLibraryEntry(line, labels);
    if constexpr (kFull) {
      record.listed = Trim(Substring(line, labels.mf + 4, labels.uv - labels.mf - 4));
      record.synonym = Trim(Substring(line, labels.sn + 4, labels.mf - labels.sn - 4));
      record.bytes_dropped = dropped_.count > 0;
      record.formula_lost_bytes = dropped_.Inside(line, record.listed);
      record.uvcb =
          labels.uv != 0 &&
          Trim(Substring(line, labels.uv + 4, static_cast<std::int64_t>(line.size()))) == "Y";
    }
    return true;
  }

  // Lines with any of the labels "RN:", "IN:" and "MF:".
  std::int64_t labelled() const { return lines_ - unlabelled_; }
  // The line the last record is.
  std::int64_t line() const { return lines_; }

 private:
  InputFile& listing_;
  std::size_t longest_line_;
  std::string scratch_;
  DroppedBytes dropped_;
  std::int64_t lines_ = 0;
  std::int64_t unlabelled_ = 0;
};

}  // namespace tsca

#endif  // TSCA_CONVERSION_INPUT_LISTING_SOURCE_H_
