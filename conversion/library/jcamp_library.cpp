#include "conversion/library/jcamp_library.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "conversion/chemistry/formula.h"
#include "conversion/chemistry/whole_formula.h"
#include "conversion/text/field_text.h"

namespace tsca {
namespace {

constexpr std::size_t kMostColumns = 80;

// What the library is, for whoever opens it as text, at its end, where no
// reader takes it for part of a value. It also brings the smallest library
// (the empty one, or one block on standard output) past the 400 characters
// below which JSpecView's file loader takes a file for binary.
constexpr std::string_view kLibraryNote =
    "$$ The TSCA chemical substance inventory as a JCAMP-DX library: one block\r\n"
    "$$ per substance with its CAS name, synonym, molecular formula, registry\r\n"
    "$$ number and, where the formula gives them, its molecular weight and\r\n"
    "$$ masses. Every spectrum holds the same placeholder peak at m/z 2: the\r\n"
    "$$ entries identify substances, they are no measurements.\r\n";

constexpr char kLinkHead[] =
    "##TITLE=TSCA inventory library\r\n"
    "##JCAMP-DX=4.24\r\n"
    "##DATA TYPE=LINK\r\n"
    "##BLOCKS=";
// A library without a block: JSpecView opens no LINK block that links
// nothing, but a block that holds nothing.
constexpr std::string_view kEmptyLibrary =
    "##TITLE=TSCA inventory library\r\n"
    "##JCAMP-DX=4.24\r\n"
    "##DATA TYPE=MASS SPECTRUM\r\n"
    "##END=\r\n";
constexpr std::string_view kEndRecord = "##END=\r\n";
// Room for any count; written as zeros, then over with the count.
constexpr int kCountDigits = 19;

constexpr std::string_view kBlockHead =
    "##JCAMP-DX=4.24\r\n"
    "##DATA TYPE=MASS SPECTRUM\r\n"
    "##DATA CLASS=PEAK TABLE\r\n";
constexpr std::string_view kBlockOrigin =
    "##ORIGIN=TSCA chemical substance inventory\r\n"
    "##OWNER=PUBLIC DOMAIN\r\n";
constexpr std::string_view kBlockTail =
    "##XUNITS=M/Z\r\n"
    "##YUNITS=RELATIVE ABUNDANCE\r\n"
    "##NPOINTS=1\r\n"
    "##PEAK TABLE=(XY..XY)\r\n"
    "2,1000\r\n"
    "##END=\r\n";

// Where a line of `value` that may hold `room` characters ends: at a single
// blank between two words, which the line break then stands for (a reader
// joins continued lines with a blank), the last such blank the line can
// hold and never one before a "#" (a "##" there would start a record); for
// a run longer than a line with no such blank, at the first one after it,
// the line longer than 80 characters; value.size() where there is none,
// the rest staying whole. Only called when `value` is longer than `room`.
std::size_t LineEnd(std::string_view value, std::size_t room) {
  auto breaks_at = [value](std::size_t k) {
    return value[k] == ' ' && value[k - 1] != ' ' && k + 1 < value.size() && value[k + 1] != ' ' &&
           value[k + 1] != '#';
  };
  for (std::size_t k = room; k >= 1; --k)
    if (breaks_at(k)) return k;
  for (std::size_t k = room + 1; k + 1 < value.size(); ++k)
    if (breaks_at(k)) return k;
  return value.size();
}

}  // namespace

std::string_view JcampLibraryNote() { return kLibraryNote; }

JcampLibrary::JcampLibrary(OutputFile& library, bool rewritable, std::string_view edition)
    : library_(library), linked_(rewritable), edition_(edition) {
  if (!linked_) return;
  library_.Write(kLinkHead);
  library_.Write(std::string(kCountDigits, '0') + "\r\n");
  WriteEdition();
}

void JcampLibrary::WriteEdition() {
  if (!edition_.empty()) WriteRecord("##$TSCA EDITION=", edition_);
}

// One record, `label` (with its "##" and "=") and `value`, in lines of at
// most 80 characters, as JCAMP-DX asks, but for a run of more with no blank
// to break at, which stays whole: a break inside it would read back as a
// blank that the value does not hold. "$$" opens a comment that runs to
// the end of the line, and readers drop it with the rest of the value; a
// blank between the two keeps every character of the value in sight. The
// values are written in place, never copied whole, so that a long line
// costs no more memory here than in hpj; only a value that holds "$$",
// which is rare, is copied to be written so.
void JcampLibrary::WriteRecord(std::string_view label, std::string_view value) {
  library_.Write(label);
  std::string escaped;
  if (value.find("$$") != std::string_view::npos) {
    escaped.reserve(value.size() + 8);
    for (std::size_t i = 0; i < value.size(); ++i) {
      escaped += value[i];
      if (value[i] == '$' && i + 1 < value.size() && value[i + 1] == '$') escaped += ' ';
    }
    value = escaped;
  }
  for (std::size_t room = kMostColumns - label.size(); value.size() > room; room = kMostColumns) {
    const std::size_t end = LineEnd(value, room);
    if (end == value.size()) break;
    library_.Write(value.substr(0, end));
    library_.Write("\r\n");
    value.remove_prefix(end + 1);
  }
  library_.Write(value);
  library_.Write("\r\n");
}

// `value`, which is positive and, the formulas being bounded
// (kMostAtomsInAll), far below 10^13, with `decimals` decimals, rounded
// half away from zero: the same digits on every platform and in every
// locale, where C libraries round halves each their own way and printf
// follows LC_NUMERIC.
// It is put together in a buffer of its own, written at once: a jcamp run
// writes three of them for most lines.
void JcampLibrary::WriteNumber(std::string_view label, double value, int decimals) {
  std::int64_t scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  std::uint64_t scaled =
      static_cast<std::uint64_t>(std::llround(value * static_cast<double>(scale)));
  char text[48];
  char* end = text + sizeof text;
  char* at = end;
  *--at = '\n';
  *--at = '\r';
  for (int i = 0; i < decimals; ++i, scaled /= 10) *--at = static_cast<char>('0' + scaled % 10);
  *--at = '.';
  do {
    *--at = static_cast<char>('0' + scaled % 10);
    scaled /= 10;
  } while (scaled > 0);
  library_.Write(label);
  library_.Write(std::string_view(at, static_cast<std::size_t>(end - at)));
}

ExportResult JcampLibrary::Write(const SubstanceRecord& record) {
  const LibraryEntry& entry = record.entry;
  if (entry.result == ExportResult::NotExported) return entry.result;
  ++blocks_;
  const std::string_view name = Trim(entry.name);
  const std::string_view formula = Trim(entry.formula);
  const std::string_view registry_number = Trim(entry.registry_number);
  // A title is never empty: the name, else the registry number, else the
  // formula, which may be empty too once cut at its "." ("MF: . UV:").
  if (!name.empty()) {
    WriteRecord("##TITLE=", name);
  } else if (!registry_number.empty()) {
    WriteRecord("##TITLE=CAS ", registry_number);
  } else if (!formula.empty()) {
    WriteRecord("##TITLE=", formula);
  } else {
    library_.Write("##TITLE=unnamed substance\r\n");
  }
  library_.Write(kBlockHead);
  if (!linked_ && blocks_ == 1) WriteEdition();
  if (linked_) {
    library_.Write("##BLOCK_ID=");
    library_.Write(std::to_string(blocks_));
    library_.Write("\r\n");
  }
  library_.Write(kBlockOrigin);
  WriteRecord("##CAS NAME=", name);
  if (!record.synonym.empty()) WriteRecord("##NAMES=", record.synonym);
  const std::string_view listed = record.listed;
  // Masses only of the formula as the listing holds it: one that lost a
  // byte ("CuSO4·5H2O" read as "CuSO45H2O") would get a wrong one.
  const FormulaReading reading =
      record.formula_lost_bytes || !record.formula_known ? FormulaReading{} : ReadFormula(listed);
  // A decimal count ("Li1.5Mn2O4") makes the formula one, never cut.
  const bool one_whole = reading.understood && reading.non_integral;
  WriteRecord("##MOLFORM=", one_whole ? listed : formula);
  if (entry.result == ExportResult::ExportedComplex && !one_whole) {
    WriteRecord("##$TSCA MOLFORM=", listed);
    if (reading.whole_weight) {
      const WholeFormula whole = ReadWholeFormula(listed, name, *reading.whole_weight);
      if (whole.weight) WriteNumber("##$TSCA MW=", *whole.weight, 3);
      if (!whole.hill.empty()) WriteRecord("##$TSCA HILL FORMULA=", whole.hill);
    }
  }
  WriteRecord("##CAS REGISTRY NO=", registry_number);
  // The masses of what ##MOLFORM holds: for a hydrate the anhydrous part,
  // which is what reaches a mass spectrometer's source.
  if (reading.masses) {
    WriteNumber("##MW=", reading.masses->average, 3);
    WriteNumber("##$EXACT MASS=", reading.masses->exact, 5);
    library_.Write("##$NOMINAL MASS=");
    library_.Write(std::to_string(reading.masses->nominal));
    library_.Write("\r\n");
  } else if (one_whole && reading.whole_weight) {
    WriteNumber("##MW=", *reading.whole_weight, 3);
  }
  // What the inventory says of the substance, where it says it.
  if (!record.id.empty()) WriteRecord("##$TSCA ID=", record.id);
  if (!record.activity.empty()) WriteRecord("##$TSCA ACTIVITY=", record.activity);
  if (!record.flag.empty()) WriteRecord("##$TSCA FLAG=", record.flag);
  if (record.uvcb) library_.Write("##$TSCA UVCB=Y\r\n");
  if (!record.definition.empty()) WriteRecord("##$TSCA DEF=", record.definition);
  if (!record.uid.empty()) WriteRecord("##$TSCA UID=", record.uid);
  if (!record.expiry.empty()) WriteRecord("##$TSCA EXP=", record.expiry);
  library_.Write(kBlockTail);
  return entry.result;
}

void JcampLibrary::Finish() {
  if (!linked_) {
    if (blocks_ > 0) library_.Write(kLibraryNote);
    return;
  }
  if (blocks_ == 0) {
    library_.Truncate();
    library_.Write(kEmptyLibrary.substr(0, kEmptyLibrary.size() - kEndRecord.size()));
    WriteEdition();
    library_.Write(kEndRecord);
    library_.Write(kLibraryNote);
    return;
  }
  library_.Write("##END=\r\n");
  library_.Write(kLibraryNote);
  char count[kCountDigits + 1];
  std::snprintf(count, sizeof count, "%0*lld", kCountDigits, static_cast<long long>(blocks_));
  library_.WriteAt(sizeof kLinkHead - 1, std::string_view(count, kCountDigits));
}

}  // namespace tsca
