// Records of a CSV file, as spreadsheets and the agency write them (RFC
// 4180): fields separated by commas (or by semicolons or tabs, as a
// spreadsheet saves them again), a field in double quotes holding
// separators, line breaks and doubled quotes, records ended by LF, CR LF or
// CR.
#ifndef TSCA_CONVERSION_INPUT_CSV_READER_H_
#define TSCA_CONVERSION_INPUT_CSV_READER_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/platform/text_file.h"

#ifndef TSCA_MOST_FIELD_BYTES
#define TSCA_MOST_FIELD_BYTES (std::size_t{1} << 20)
#endif

namespace tsca {

// The fields of one line that holds a whole record (a header), or nothing
// when a quoted field does not end on it.
std::vector<std::string> SplitCsvLine(std::string_view line, char delimiter = ',');

// The first line of `data`, a UTF-8 byte-order mark left off.
std::string_view FirstLine(std::string_view data);

// The separators a table is read with: the comma, the semicolon of the
// locales whose decimal mark is a comma, and the tab.
inline constexpr char kTableSeparators[] = {',', ';', '\t'};

// The separator that splits the header `line` into the fields among which
// `wanted` counts the most of the columns a reader looks for; the comma
// where none finds any. Zero where two separators find as many and more
// than none: the header is ambiguous.
char FindSeparator(std::string_view line,
                   const std::function<int(const std::vector<std::string>&)>& wanted);

class CsvReader {
 public:
  // No field is held past this size: its bytes are counted, not kept. The
  // fuzz target's build lowers it (TSCA_MOST_FIELD_BYTES), so that inputs
  // of a few kilobytes reach it.
  static constexpr std::size_t kMostFieldBytes = TSCA_MOST_FIELD_BYTES;

  // Reads `file` from where it stands, a UTF-8 byte-order mark at its start
  // skipped, its fields separated by `delimiter` (a comma, or a tab for
  // tab-separated files). The file stays the caller's.
  explicit CsvReader(InputFile& file, char delimiter = ',');

  // Reads the next record; false at the end of the data. A blank line is
  // no record. A quote after a closing quote, or inside a field that did
  // not start with one, is kept as a character. With kLines false the
  // record's line() is not kept (a run without a report has no use for it),
  // and a quoted line break costs nothing. Throws IoFailure.
  template <bool kLines = true>
  bool Next();

  // From the next record on, keeps at most `most` of a record's fields: the
  // rest are read and passed over, so that a row of a million separators
  // costs no more than its bytes.
  void KeepAtMost(std::size_t most) { most_fields_ = most; }

  // The fields of the record, at most KeepAtMost's.
  std::size_t size() const { return fields_.size(); }
  // The line of the file that the record starts on, 1-based, counting LF,
  // CR LF and CR alike, blank lines and line breaks inside quotes too.
  std::int64_t line() const { return record_line_; }
  // Field `i` of the record, valid until the next call of Next; an empty
  // view for one past kMostFieldBytes.
  std::string_view field(std::size_t i) const { return fields_[i]; }
  // Whether a field of the record was past kMostFieldBytes.
  bool too_long() const { return too_long_; }
  // Whether the data ended inside a quoted field of the record.
  bool unclosed() const { return unclosed_; }

 private:
  // A record that lies whole in the file's buffer, with no doubled quote
  // and nothing after a closing quote (nearly every one): its fields are
  // views of the buffer. False, having read nothing, for any other.
  template <bool kLines>
  bool NextInBuffer();
  // Any record, its fields copied together.
  bool NextCopied();
  void Append(std::string_view bytes);
  void EndField();

  InputFile& file_;
  char delimiter_;
  std::vector<std::string_view> fields_;
  std::string text_;
  std::vector<std::size_t> ends_;
  std::size_t field_bytes_ = 0;
  std::size_t most_fields_ = static_cast<std::size_t>(-1);
  bool too_long_ = false;
  bool unclosed_ = false;
  bool skip_line_feed_ = false;
  // The line the next unread byte is on; whether the last byte of a quoted
  // field was a CR, whose LF is then no line of its own.
  std::int64_t next_line_ = 1;
  std::int64_t record_line_ = 0;
  bool quoted_carriage_return_ = false;
  void CountQuotedLines(std::string_view bytes);
};

}  // namespace tsca

#endif  // TSCA_CONVERSION_INPUT_CSV_READER_H_
