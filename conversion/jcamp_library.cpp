#include "conversion/jcamp_library.h"

#include <cstdio>
#include <string>

namespace tsca {
namespace {

constexpr char kLinkHead[] =
    "##TITLE=TSCA inventory library\r\n"
    "##JCAMP-DX=4.24\r\n"
    "##DATA TYPE=LINK\r\n"
    "##BLOCKS=";
// Room for any count; written as zeros, then over with the count.
constexpr int kCountDigits = 19;

}  // namespace

JcampLibrary::JcampLibrary(OutputFile& library)
    : library_(library), linked_(library.Patchable()) {
  if (!linked_) return;
  library_.Write(kLinkHead);
  library_.Write(std::string(kCountDigits, '0') + "\r\n");
}

ExportResult JcampLibrary::Export(std::string_view line, const LineLabels& labels) {
  const LibraryEntry entry = PrepareLibraryEntry(line, labels);
  if (entry.result == ExportResult::NotExported) return entry.result;
  ++blocks_;
  const std::string_view name = Trim(entry.name);
  const std::string_view formula = Trim(entry.formula);
  const std::string_view registry_number = Trim(entry.registry_number);
  std::string block = "##TITLE=";
  // A title is never empty: the name, else the registry number, else the
  // formula, which an exported line always has.
  if (!name.empty()) {
    block += name;
  } else if (!registry_number.empty()) {
    block += "CAS ";
    block += registry_number;
  } else {
    block += formula.empty() ? std::string_view("unnamed substance") : formula;
  }
  block +=
      "\r\n##JCAMP-DX=4.24\r\n"
      "##DATA TYPE=MASS SPECTRUM\r\n"
      "##DATA CLASS=PEAK TABLE\r\n";
  if (linked_) {
    block += "##BLOCK_ID=";
    block += std::to_string(blocks_);
    block += "\r\n";
  }
  block +=
      "##ORIGIN=TSCA chemical substance inventory\r\n"
      "##OWNER=PUBLIC DOMAIN\r\n"
      "##CAS NAME=";
  block += name;
  block += "\r\n##MOLFORM=";
  block += formula;
  block += "\r\n##CAS REGISTRY NO=";
  block += registry_number;
  block +=
      "\r\n##XUNITS=M/Z\r\n"
      "##YUNITS=RELATIVE ABUNDANCE\r\n"
      "##NPOINTS=1\r\n"
      "##PEAK TABLE=(XY..XY)\r\n"
      "2,1000\r\n"
      "##END=\r\n";
  library_.Write(block);
  return entry.result;
}

void JcampLibrary::Finish() {
  if (!linked_) return;
  library_.Write("##END=\r\n");
  char count[kCountDigits + 1];
  std::snprintf(count, sizeof count, "%0*lld", kCountDigits, static_cast<long long>(blocks_));
  library_.Patch(sizeof kLinkHead - 1, std::string_view(count, kCountDigits));
}

}  // namespace tsca
