/*
 * Builds what a run reports of itself by appending to strings: the summary text with CR LF line
 * ends, the counts as JSON object members without braces, the reasons as a JSON array of pairs,
 * and a warning for an input with no listing lines. The exported-line reasons come from
 * kExportedLineReasons, and each entry reads its count from `result.reasons` through a pointer to
 * member. Names and reason words are written unescaped.
 */
#include "conversion/run_summary.h"

#include "conversion/line_report.h"

namespace tsca {
namespace {

// One summary line: the label, the count in decimal, then CR LF. The labels are padded to one
// width so the counts line up, e.g. "      Total exported: 12\r\n".
void AddLine(std::string& text, std::string_view label, std::int64_t count) {
  text += label;
  text += std::to_string(count);
  text += "\r\n";
}

}  // namespace

// A header line with the date, then five count lines, six lines in all.
std::string FormatRunSummary(const RunTally& tally, std::string_view date) {
  std::string text = "TSCA DATA RUN ON ";
  text += date;
  text += "\r\n";
  AddLine(text, "      Total exported: ", tally.exported);
  AddLine(text, "      Total polymers: ", tally.polymers);
  AddLine(text, "       Total Complex: ", tally.complex);
  AddLine(text, "Total unspecified MF: ", tally.unspecified);
  AddLine(text, "      Total examined: ", tally.examined);
  return text;
}

std::string RunCountsJson(const RunResult& result) {
  const RunTally& t = result.tally;
  std::string json;
  // A comma goes before every member except the first, which is found by `json` still being empty.
  auto member = [&json](std::string_view name, std::int64_t count) {
    if (!json.empty()) json += ", ";
    json += '"';
    json += name;
    json += "\": ";
    json += std::to_string(count);
  };
  member("exported", t.exported);
  member("polymers", t.polymers);
  member("complex", t.complex);
  member("unspecified", t.unspecified);
  member("examined", t.examined);
  member("not_exported_no_formula", t.no_formula);
  member("not_exported_no_registry_number", t.unregistered);
  member("not_exported_malformed", t.malformed);
  member("labelled", t.labelled);
  member("active", t.active);
  member("inactive", t.inactive);
  member("uvcb", t.uvcb);
  member("formulas_unmatched", result.formulas_unmatched);
  member("formulas_conflicting", result.formulas_conflicting);
  // Each reason contributes a member named `reason.name`, with the count that `reason.count`
  // selects in `result.reasons`.
  for (const ExportedLineReason& reason : kExportedLineReasons)
    member(reason.name, result.reasons.*reason.count);
  return json;
}

std::string ReasonTalliesJson(const RunResult& result, bool masses) {
  std::string json = "[";
  // Here the first pair is found by `json` holding only the opening "[", so a count of 5 gives
  // ["<words>", 5].
  auto tally = [&json](std::string_view words, std::int64_t lines) {
    if (json.size() > 1) json += ", ";
    json += "[\"";
    json += words;
    json += "\", ";
    json += std::to_string(lines);
    json += ']';
  };
  // The three kinds of lines that are not exported come first, before the reasons on exported
  // lines.
  tally(kPolymerReason, result.tally.polymers);
  tally(kUnspecifiedReason, result.tally.unspecified);
  tally(kNoFormulaReason, result.tally.no_formula);
  for (const ExportedLineReason& reason : kExportedLineReasons)
    if (masses || !reason.masses_only) tally(reason.words, result.reasons.*reason.count);
  return json + "]";
}

// The listing is named as the caller passes it, followed by a fixed hint about the expected
// formats.
std::string NoListingWarning(std::string_view listing_name) {
  std::string text = "No line of ";
  text += listing_name;
  text +=
      " looked like a listing (RN: ... IN: ... MF: ...), nor was it an inventory table"
      " (CSV with the columns CASRN and ChemName): is it the right file?";
  return text;
}

}  // namespace tsca
