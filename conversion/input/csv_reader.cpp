/*
 * Reads delimited records from an InputFile on one of two paths. NextInBuffer parses a record
 * lying whole in the current buffer into views of the file's bytes. On a record crossing the
 * buffer's end, a blank line, a doubled quote or anything else it does not handle, it returns
 * false before consuming the record. NextCopied then reads that same record byte by byte into
 * text_, with ends_ marking each field's end. Both paths share skip_line_feed_, the line counter
 * and the field limits; FirstLine, FindSeparator and SplitCsvLine guess a table's separator from
 * one line in memory.
 */
#include "conversion/input/csv_reader.h"

#include <cstring>

#include "conversion/input/byte_scan.h"

namespace tsca {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

std::string_view FirstLine(std::string_view data) {
  if (data.substr(0, kByteOrderMark.size()) == kByteOrderMark)
    data.remove_prefix(kByteOrderMark.size());
  const std::size_t end = data.find_first_of("\r\n");
  return end == std::string_view::npos ? data : data.substr(0, end);
}

// A line that splits into fewer than two fields scores 0. The highest score wins, ',' where none
// is above 0, and 0 is returned when the best score is shared: comma and tab both scoring 2 give
// 0, unless a later separator scores 3.
char FindSeparator(std::string_view line,
                   const std::function<int(const std::vector<std::string>&)>& wanted) {
  char best = ',';
  int most = 0;
  bool tie = false;
  for (char separator : kTableSeparators) {
    const std::vector<std::string> fields = SplitCsvLine(line, separator);
    const int found = fields.size() < 2 ? 0 : wanted(fields);
    if (found > most) {
      best = separator;
      most = found;
      tie = false;
    } else if (found == most && found > 0) {
      tie = true;
    }
  }
  return tie ? 0 : best;
}

// A quote opens quoting only at a field's start; elsewhere it is kept as a byte, and bytes after a
// closing quote join the same field. So a,"b,c",d gives a | b,c | d, and an unclosed quote gives
// no fields at all.
std::vector<std::string> SplitCsvLine(std::string_view line, char delimiter) {
  std::vector<std::string> fields(1);
  bool quoted = false, opened = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c != '"') {
        fields.back() += c;
      } else if (i + 1 < line.size() && line[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else {
        quoted = false;
      }
    } else if (c == delimiter) {
      fields.emplace_back();
      opened = false;
    } else if (c == '"' && !opened) {
      quoted = opened = true;
    } else {
      fields.back() += c;
      opened = true;
    }
  }
  if (quoted) return {};
  return fields;
}

CsvReader::CsvReader(InputFile& file, char delimiter) : file_(file), delimiter_(delimiter) {
  const std::string_view data = file_.AvailableAtLeast(kByteOrderMark.size());
  if (data.substr(0, kByteOrderMark.size()) == kByteOrderMark) file_.Consume(kByteOrderMark.size());
}

// Once a field's bytes pass kMostFieldBytes, text_ is cut back to the previous field's end and
// field_bytes_ stays over the limit, so later pieces of the field are dropped too and EndField
// records it empty.
void CsvReader::Append(std::string_view bytes) {
  if (ends_.size() >= most_fields_) return;  // a field past those kept
  const std::size_t room = field_bytes_ < kMostFieldBytes ? kMostFieldBytes - field_bytes_ : 0;
  field_bytes_ += bytes.size();
  if (bytes.size() <= room) {
    text_.append(bytes);
    return;
  }
  // Past the limit the field is dropped whole, its bytes only counted.
  too_long_ = true;
  text_.resize(ends_.empty() ? 0 : ends_.back());
}

// Counts line breaks inside quotes: each CR counts, and an LF counts unless it follows a CR, so
// "a\r\nb\nc" adds 2. quoted_carriage_return_ carries a CR that ended the last piece, so a CR LF
// split between pieces still counts once.
void CsvReader::CountQuotedLines(std::string_view bytes) {
  if (bytes.empty()) return;
  const char* const data = bytes.data();
  const std::size_t size = bytes.size();
  for (std::size_t at = byte_scan::FindAnyOf(data, size, '\r', '\n', '\r', '\n'); at < size;
       at += 1 + byte_scan::FindAnyOf(data + at + 1, size - at - 1, '\r', '\n', '\r', '\n'))
    if (data[at] == '\r' || !(at == 0 ? quoted_carriage_return_ : data[at - 1] == '\r'))
      ++next_line_;
  quoted_carriage_return_ = bytes.back() == '\r';
}

void CsvReader::EndField() {
  if (ends_.size() >= most_fields_) {
    field_bytes_ = 0;
    return;
  }
  if (field_bytes_ > kMostFieldBytes) text_.resize(ends_.empty() ? 0 : ends_.back());
  ends_.push_back(text_.size());
  field_bytes_ = 0;
}

// On the copying path fields_ is rebuilt from ends_: text_ "abcd" with ends_ {2, 2, 4} gives "ab",
// "" and "cd".
template <bool kLines>
bool CsvReader::Next() {
  if (NextInBuffer<kLines>()) return true;
  if (!NextCopied()) return false;
  fields_.clear();
  std::size_t start = 0;
  for (std::size_t end : ends_) {
    fields_.emplace_back(std::string_view(text_).substr(start, end - start));
    start = end;
  }
  return true;
}

template <bool kLines>
bool CsvReader::NextInBuffer() {
  std::string_view data = file_.Available();
  // A CR that ended the last record at the buffer's end; its LF, if any, is this buffer's first
  // byte.
  if (skip_line_feed_) {
    if (data.empty()) return false;
    // The LF of a CR LF that the last record's reader stopped before.
    skip_line_feed_ = false;
    if (data[0] == '\n') {
      file_.Consume(1);
      data = file_.Available();
    }
  }
  // A record this path reads lies whole in the view, so no field of it is
  // past the most a field holds: only a buffer larger than that (the fuzz
  // target's build) has a record longer, which is the other reader's.
  data = data.substr(0, kMostFieldBytes);
  const char* const begin = data.data();
  const char* const end = begin + data.size();
  const char* p = begin;
  // The data's end and blank lines are the other reader's.
  if (p == end || *p == '\r' || *p == '\n') return false;
  fields_.clear();
  for (;;) {
    if (*p == '"') {
      // Where lines are counted, a line break inside the quotes is the other
      // reader's, which counts the lines it spans.
      const char* quote = nullptr;
      // Where lines are counted, the search also stops at a line break so that the copying path
      // counts it; otherwise only the closing quote is sought, and a quoted line break stays in
      // the field uncounted.
      if constexpr (kLines) {
        quote = p + 1 +
                byte_scan::FindAnyOf(p + 1, static_cast<std::size_t>(end - p - 1), '"', '\n', '\r',
                                     '"');
        if (quote == end || *quote != '"') return false;
      } else {
        quote = static_cast<const char*>(std::memchr(p + 1, '"', end - p - 1));
        if (!quote) return false;
      }
      // A quote at the view's end may be the first of a doubled pair, and a doubled quote has to
      // become one byte, which only a copy can hold.
      if (quote + 1 == end || quote[1] == '"') return false;
      if (fields_.size() < most_fields_) fields_.emplace_back(p + 1, quote - p - 1);
      p = quote + 1;
    } else {
      const char* stop = p + byte_scan::FindAnyOf(p, static_cast<std::size_t>(end - p), delimiter_,
                                                  '\n', '\r', '"');
      if (stop == end || *stop == '"') return false;
      if (fields_.size() < most_fields_) fields_.emplace_back(p, stop - p);
      p = stop;
    }
    if (*p == delimiter_) {
      // The field after this separator, even an empty last one, lies beyond the view.
      if (++p == end) return false;
    } else if (*p == '\n') {
      ++p;
      break;
    } else if (*p == '\r') {
      // The record ends here, but its LF may be the next buffer's first byte, which the next read
      // skips.
      if (++p == end) {
        skip_line_feed_ = true;
      } else if (*p == '\n') {
        ++p;
      }
      break;
    } else {
      return false;  // a byte after a closing quote
    }
  }
  // Nothing is consumed until the whole record has parsed, so every earlier false leaves the
  // record for NextCopied to read from its start.
  file_.Consume(static_cast<std::size_t>(p - begin));
  too_long_ = unclosed_ = false;
  record_line_ = next_line_++;
  return true;
}

// kAfterQuote follows a quote inside a quoted field, which either doubles or ends it. Each
// buffer's handled bytes are consumed before the next is asked for, so a record may span any
// number of buffers.
bool CsvReader::NextCopied() {
  enum class State { kStart, kUnquoted, kQuoted, kAfterQuote };
  for (;;) {
    text_.clear();
    ends_.clear();
    field_bytes_ = 0;
    too_long_ = unclosed_ = false;
    State state = State::kStart;
    bool any = false;  // a separator, a quote or a byte: no blank line
    record_line_ = next_line_;
    quoted_carriage_return_ = false;
    for (std::string_view data = file_.Available();; data = file_.Available()) {
      if (data.empty()) {
        if (!any) return false;
        // At the data's end, a record still inside quotes is returned with what it holds and
        // unclosed_ set.
        unclosed_ = state == State::kQuoted;
        EndField();
        return true;
      }
      if (skip_line_feed_) {
        skip_line_feed_ = false;
        if (data[0] == '\n') {
          file_.Consume(1);
          continue;
        }
      }
      std::size_t i = 0;
      bool ended = false;
      while (i < data.size() && !ended) {
        if (state == State::kQuoted) {
          const std::size_t quote = data.find('"', i);
          const std::size_t end = quote == std::string_view::npos ? data.size() : quote;
          CountQuotedLines(data.substr(i, end - i));
          Append(data.substr(i, end - i));
          i = end;
          if (quote != std::string_view::npos) {
            state = State::kAfterQuote;
            ++i;
          }
          continue;
        }
        const char c = data[i];
        // A doubled quote inside quotes is one quote byte, which also parts a CR before it from an
        // LF after, so no CR LF is counted across it.
        if (state == State::kAfterQuote && c == '"') {
          quoted_carriage_return_ = false;
          Append("\"");
          state = State::kQuoted;
          ++i;
        } else if (state == State::kStart && c == '"') {
          state = State::kQuoted;
          any = true;
          ++i;
        } else if (c == delimiter_) {
          EndField();
          state = State::kStart;
          any = true;
          ++i;
        } else if (c == '\n' || c == '\r') {
          ended = true;
          // The LF of a CR LF is skipped on the next read, by this path or the other.
          skip_line_feed_ = c == '\r';
          ++next_line_;
          ++i;
        } else {
          // A run of plain bytes up to the next separator or line end, in
          // one loop: find_first_of would look for each of the three at
          // every byte.
          std::size_t stop = i;
          while (stop < data.size() && data[stop] != delimiter_ && data[stop] != '\n' &&
                 data[stop] != '\r')
            ++stop;
          Append(data.substr(i, stop - i));
          state = State::kUnquoted;
          any = true;
          i = stop;
        }
      }
      file_.Consume(i);
      if (ended) {
        // A line end with nothing before it is counted as a line and skipped, and the outer loop
        // starts afresh.
        if (!any) break;  // a blank line: the next one
        EndField();
        return true;
      }
    }
  }
}

// Both forms are defined here, so callers elsewhere link against these instances.
template bool CsvReader::Next<false>();
template bool CsvReader::Next<true>();

}  // namespace tsca
