#include "conversion/jcamp_library.h"

#include <cmath>
#include <cstdio>

#include "conversion/formula.h"

namespace tsca {
namespace {

// JSpecView's file loader takes a file of fewer than 400 characters for
// binary and refuses it: the first JCAMP-DX line of every library carries
// this comment, which brings the smallest one (the empty library, or one
// block on standard output) past that. Readers drop a comment after the
// version.
#define TSCA_LIBRARY_NOTE                                                                   \
  " $$ The TSCA chemical substance inventory as a JCAMP-DX library, one block per"          \
  " substance with its CAS name, synonym, molecular formula, registry number and, where"    \
  " the formula gives them, its molecular weight and masses. Every spectrum holds the same" \
  " placeholder peak at m/z 2: the entries identify substances, they are no measurements."

constexpr char kLinkHead[] =
    "##TITLE=TSCA inventory library\r\n"
    "##JCAMP-DX=4.24" TSCA_LIBRARY_NOTE
    "\r\n"
    "##DATA TYPE=LINK\r\n"
    "##BLOCKS=";
// A library without a block: JSpecView opens no LINK block that links
// nothing, but a block that holds nothing.
constexpr std::string_view kEmptyLibrary =
    "##TITLE=TSCA inventory library\r\n"
    "##JCAMP-DX=4.24" TSCA_LIBRARY_NOTE
    "\r\n"
    "##DATA TYPE=MASS SPECTRUM\r\n"
    "##END=\r\n";
// Room for any count; written as zeros, then over with the count.
constexpr int kCountDigits = 19;

constexpr std::string_view kBlockHead =
    "\r\n##JCAMP-DX=4.24\r\n"
    "##DATA TYPE=MASS SPECTRUM\r\n"
    "##DATA CLASS=PEAK TABLE\r\n";
// The first block of a library without a LINK block.
constexpr std::string_view kFirstBlockHead = "\r\n##JCAMP-DX=4.24" TSCA_LIBRARY_NOTE
                                             "\r\n"
                                             "##DATA TYPE=MASS SPECTRUM\r\n"
                                             "##DATA CLASS=PEAK TABLE\r\n";
constexpr std::string_view kBlockOrigin =
    "##ORIGIN=TSCA chemical substance inventory\r\n"
    "##OWNER=PUBLIC DOMAIN\r\n"
    "##CAS NAME=";
constexpr std::string_view kBlockTail =
    "\r\n##XUNITS=M/Z\r\n"
    "##YUNITS=RELATIVE ABUNDANCE\r\n"
    "##NPOINTS=1\r\n"
    "##PEAK TABLE=(XY..XY)\r\n"
    "2,1000\r\n"
    "##END=\r\n";

}  // namespace

std::string_view JcampLibraryNote() { return TSCA_LIBRARY_NOTE; }

JcampLibrary::JcampLibrary(OutputFile& library, bool rewritable)
    : library_(library), linked_(rewritable) {
  if (!linked_) return;
  library_.Write(kLinkHead);
  library_.Write(std::string(kCountDigits, '0') + "\r\n");
}

// "$$" opens a comment that runs to the end of the line, and readers drop it
// with the rest of the value; a blank between the two keeps every character
// of the value in sight. The values are written in place, never copied
// whole, so that a long line costs no more memory here than in hpj.
void JcampLibrary::WriteValue(std::string_view value) {
  for (std::size_t pair; (pair = value.find("$$")) != std::string_view::npos;) {
    library_.Write(value.substr(0, pair + 1));
    library_.Write(" ");
    value.remove_prefix(pair + 1);
  }
  library_.Write(value);
}

// `value`, which is positive, with `decimals` decimals, rounded half away
// from zero: the same digits on every platform and in every locale, where C
// libraries round halves each their own way and printf follows LC_NUMERIC.
void JcampLibrary::WriteNumber(double value, int decimals) {
  std::int64_t scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  const std::int64_t scaled = std::llround(value * static_cast<double>(scale));
  const std::string fraction = std::to_string(scaled % scale);
  library_.Write(std::to_string(scaled / scale));
  library_.Write(".");
  library_.Write(std::string(static_cast<std::size_t>(decimals) - fraction.size(), '0'));
  library_.Write(fraction);
}

ExportResult JcampLibrary::Write(const LibraryEntry& entry, std::string_view line,
                                 const LineLabels& labels) {
  if (entry.result == ExportResult::NotExported) return entry.result;
  ++blocks_;
  const std::string_view name = Trim(entry.name);
  const std::string_view formula = Trim(entry.formula);
  const std::string_view registry_number = Trim(entry.registry_number);
  // A title is never empty: the name, else the registry number, else the
  // formula, which may be empty too once cut at its "." ("MF: . UV:").
  library_.Write("##TITLE=");
  if (!name.empty()) {
    WriteValue(name);
  } else if (!registry_number.empty()) {
    library_.Write("CAS ");
    WriteValue(registry_number);
  } else if (!formula.empty()) {
    WriteValue(formula);
  } else {
    library_.Write("unnamed substance");
  }
  library_.Write(!linked_ && blocks_ == 1 ? kFirstBlockHead : kBlockHead);
  if (linked_) {
    library_.Write("##BLOCK_ID=");
    library_.Write(std::to_string(blocks_));
    library_.Write("\r\n");
  }
  library_.Write(kBlockOrigin);
  WriteValue(name);
  const std::string_view synonym = Trim(Substring(line, labels.sn + 4, labels.mf - labels.sn - 4));
  if (!synonym.empty()) {
    library_.Write("\r\n##NAMES=");
    WriteValue(synonym);
  }
  library_.Write("\r\n##MOLFORM=");
  WriteValue(formula);
  const std::string_view listed = Trim(Substring(line, labels.mf + 4, labels.uv - labels.mf - 4));
  if (entry.result == ExportResult::ExportedComplex) {
    library_.Write("\r\n##$TSCA MOLFORM=");
    WriteValue(listed);
  }
  library_.Write("\r\n##CAS REGISTRY NO=");
  WriteValue(registry_number);
  if (const std::optional<FormulaMasses> masses = ReadFormula(listed).masses) {
    library_.Write("\r\n##MW=");
    WriteNumber(masses->average, 3);
    library_.Write("\r\n##$EXACT MASS=");
    WriteNumber(masses->exact, 5);
    library_.Write("\r\n##$NOMINAL MASS=");
    library_.Write(std::to_string(masses->nominal));
  }
  library_.Write(kBlockTail);
  return entry.result;
}

void JcampLibrary::Finish() {
  if (!linked_) return;
  if (blocks_ == 0) {
    library_.Truncate();
    library_.Write(kEmptyLibrary);
    return;
  }
  library_.Write("##END=\r\n");
  char count[kCountDigits + 1];
  std::snprintf(count, sizeof count, "%0*lld", kCountDigits, static_cast<long long>(blocks_));
  library_.WriteAt(sizeof kLinkHead - 1, std::string_view(count, kCountDigits));
}

}  // namespace tsca
