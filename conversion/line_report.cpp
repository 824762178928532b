#include "conversion/line_report.h"

#include <string>

namespace tsca {
namespace {

bool HoldsCommentMark(const LibraryEntry& entry) {
  for (std::string_view field : {entry.registry_number, entry.name, entry.formula})
    if (field.find("$$") != std::string_view::npos) return true;
  return false;
}

}  // namespace

LineReport::LineReport(OutputFile& file) : file_(file) {
  file_.Write("line\treason\tregistry_number\tname\n");
}

void LineReport::Add(std::int64_t number, const char* not_exported, const LibraryEntry& entry,
                     std::size_t dropped) {
  std::string reasons;
  if (not_exported) {
    reasons = not_exported;
  } else {
    auto add = [&reasons](const char* remark) {
      if (!reasons.empty()) reasons += ',';
      reasons += remark;
    };
    if (Trim(entry.name).empty()) add("empty name");
    if (Trim(entry.registry_number).empty()) add("empty registry number");
    if (Trim(entry.formula).empty()) add("empty formula");
    if (dropped > 0) add("bytes dropped");
    if (HoldsCommentMark(entry)) add("$$ in a field");
    if (reasons.empty()) return;
  }
  file_.Write(std::to_string(number));
  file_.Write("\t");
  file_.Write(reasons);
  file_.Write("\t");
  file_.Write(Trim(entry.registry_number));
  file_.Write("\t");
  file_.Write(Trim(entry.name));
  file_.Write("\n");
}

}  // namespace tsca
