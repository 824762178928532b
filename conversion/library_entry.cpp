/*
 * Turns one inventory line into a JCAMP-DX library entry. Position finds each label's first
 * occurrence, and Substring cuts the text between labels with clamped 1-based arithmetic.
 * PrepareLibraryEntry judges the formula, and ExportLibraryEntry writes the fixed blocks around
 * the three fields, or nothing when the line is not exported.
 */
#include "conversion/library_entry.h"

namespace tsca {
namespace {

// The entry's fixed text around the three fields, written as whole blocks.
constexpr std::string_view kEntryHead =
    "##TITLE=Library Entry 1 in TSCA\r\n"
    "##JCAMPDX=Revision 4.10\r\n"
    "##DATA TYPE=MASS SPECTRUM\r\n"
    "##SAMPLE DESCRIPTION= TSCA Listing\r\n"
    "##NAMES=\r\n"
    "##CAS NAME=";
// The fields are written name, formula, registry number, not in the order the line lists them.
constexpr std::string_view kBeforeFormula = "\r\n##MOLFORM=";
constexpr std::string_view kBeforeRegistryNumber = "\r\n##CAS REGISTRY NO=";
constexpr std::string_view kEntryTail =
    "\r\n"
    "##MP=-3.00000e+02\r\n"
    "##BP=-3.00000e+02\r\n"
    "##MW=\r\n"
    "##$RETENTION INDEX=0.00000e+00\r\n"
    "##$CONDENSED SPECTRUM=NO\r\n"
    "##NPOINTS=1\r\n"
    "##XYDATA=(XY..XY)\r\n"
    "  2  1000\r\n";
constexpr std::string_view kEndRecord = "##END=\r\n";

}  // namespace

// 1-based, so that 0 can mean not found.
std::int64_t Position(std::string_view needle, std::string_view text) {
  if (text.empty()) return 0;
  std::size_t at = text.find(needle);
  return at == std::string_view::npos ? 0 : static_cast<std::int64_t>(at) + 1;
}

// Out-of-range arguments never throw: a start below 1 becomes 1 and a count beyond the end is cut.
// A start past the end, a negative count or empty text gives an empty view.
std::string_view Substring(std::string_view text, std::int64_t start,
                           std::int64_t count) {
  const auto size = static_cast<std::int64_t>(text.size());
  if (start < 1) start = 1;
  if (text.empty() || start > size || count < 0) return {};
  if (count > size - start + 1) count = size - start + 1;
  return text.substr(static_cast<std::size_t>(start - 1),
                     static_cast<std::size_t>(count));
}

std::string_view Trim(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= 32) ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32) --end;
  return text.substr(begin, end - begin);
}

LibraryEntry PrepareLibraryEntry(std::string_view line) {
  const std::int64_t rn = Position("RN:", line);
  const std::int64_t in = Position("IN:", line);
  const std::int64_t sn = Position("SN:", line);
  const std::int64_t mf = Position("MF:", line);
  const std::int64_t uv = Position("UV:", line);

  LibraryEntry entry;
  // Each field starts four characters after its label, skipping the label and one space, and runs
  // to the next label. For example, "RN: 1 IN: a" has rn 1 and in 7, so start 5 and count 2 give
  // "1 ". A missing label counts as 0.
  entry.registry_number = Substring(line, rn + 4, in - rn - 4);
  entry.name = Substring(line, in + 4, sn - in - 4);
  entry.formula = Substring(line, mf + 4, uv - mf - 4);
  // The blank test comes before the dot cut, so a formula of only a dot is still exported, complex
  // and empty.
  if (Trim(entry.formula).empty()) {
    entry.result = ExportResult::NotExported;
  } else if (std::size_t dot = entry.formula.find('.');
             dot != std::string_view::npos) {
    // Everything from the first dot on is dropped.
    entry.formula = entry.formula.substr(0, dot);
    entry.result = ExportResult::ExportedComplex;
  } else {
    entry.result = ExportResult::Exported;
  }
  return entry;
}

ExportResult ExportLibraryEntry(std::string_view line, OutputFile& library,
                                bool end_records) {
  const LibraryEntry entry = PrepareLibraryEntry(line);
  if (entry.result == ExportResult::NotExported) return entry.result;
  library.Write(kEntryHead);
  library.Write(entry.name);
  library.Write(kBeforeFormula);
  library.Write(entry.formula);
  library.Write(kBeforeRegistryNumber);
  library.Write(entry.registry_number);
  library.Write(kEntryTail);
  if (end_records) library.Write(kEndRecord);
  return entry.result;
}

}  // namespace tsca
