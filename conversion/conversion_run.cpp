#include "conversion/conversion_run.h"

#include <memory>
#include <utility>

#include "conversion/io_failure.h"
#include "conversion/jcamp_library.h"
#include "conversion/library_entry.h"
#include "conversion/line_reader.h"
#include "conversion/line_report.h"
#include "conversion/regional_settings.h"
#include "conversion/run_outputs.h"
#include "conversion/text_file.h"

namespace tsca {
namespace {

bool IsStandardStream(const std::string& path) { return path == kStandardStream; }

std::unique_ptr<InputFile> OpenListing(const std::string& path) {
  if (IsStandardStream(path))
    return std::make_unique<InputFile>(StandardInputFile(), "standard input", kInventoryBufferSize);
  return std::make_unique<InputFile>(path, kInventoryBufferSize);
}

// The library as the desktop program writes it.
struct HpjLibrary {
  static constexpr bool kWantsDropped = false;
  OutputFile& library;
  bool end_records;
  ExportResult Write(const LibraryEntry& entry, std::string_view, const LineLabels&,
                     const DroppedBytes&) {
    return WriteLibraryEntry(entry, library, end_records);
  }
};

// Out of the pass's way: nearly every line has "MF:", and then the one test
// of the caller is all that counting the lines without a label costs.
[[gnu::cold, gnu::noinline]] void CountUnlabelled(const LineLabels& labels,
                                                  std::int64_t& unlabelled) {
  if (labels.rn == 0 && labels.in == 0) ++unlabelled;
}

// The pass over the listing, compiled for each library format and line
// sink, so that a run without a report does no work for one.
template <class Library, class Sink>
RunTally ConvertLines(InputFile& listing, Library& library, Sink& sink) {
  RunTally tally;
  std::int64_t unlabelled = 0;
  std::string scratch;
  DroppedBytes dropped;
  while (InventoryHasMoreData(listing)) {
    std::string_view line;
    if constexpr (Sink::kWanted || Library::kWantsDropped) {
      line = ReadInventoryLine(listing, scratch, dropped);
    } else {
      line = ReadInventoryLine(listing, scratch);
    }
    ++tally.examined;
    const LineLabels labels = ScanLabels(line);
    if (labels.mf == 0) [[unlikely]]
      CountUnlabelled(labels, unlabelled);
    if (labels.polymer || labels.unspecified) {
      ++(labels.polymer ? tally.polymers : tally.unspecified);
      if constexpr (Sink::kWanted)
        sink.Add(tally.examined, labels.polymer ? kPolymerReason : kUnspecifiedReason,
                 PrepareLibraryEntry(line, labels), line, labels, dropped);
      continue;
    }
    const LibraryEntry entry = PrepareLibraryEntry(line, labels);
    switch (library.Write(entry, line, labels, dropped)) {
      case ExportResult::ExportedComplex:
        ++tally.complex;
        [[fallthrough]];
      case ExportResult::Exported:
        ++tally.exported;
        break;
      case ExportResult::NotExported:
        ++tally.no_formula;
        break;
    }
    sink.Add(tally.examined, entry.result == ExportResult::NotExported ? kNoFormulaReason : nullptr,
             entry, line, labels, dropped);
  }
  tally.labelled = tally.examined - unlabelled;
  return tally;
}

// With a report, or the reasons' counts asked for, the pass works them out;
// without, it does no work for them.
template <class Library>
RunTally ConvertLines(InputFile& listing, Library& library, OutputFile* line_report,
                      const RunOptions& options, bool masses, RunResult& result) {
  if (line_report || options.count_reasons || options.kept_report_rows > 0) {
    LineReport report(line_report, masses, options.kept_report_rows, &result.report_rows);
    const RunTally tally = ConvertLines(listing, library, report);
    result.reasons = report.counts();
    return tally;
  }
  NoLineReport none;
  return ConvertLines(listing, library, none);
}

void AddLine(std::string& text, std::string_view label, std::int64_t count) {
  text += label;
  text += std::to_string(count);
  text += "\r\n";
}

}  // namespace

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
  member("labelled", t.labelled);
  for (const ExportedLineReason& reason : kExportedLineReasons)
    member(reason.name, result.reasons.*reason.count);
  return json;
}

std::string ReasonTalliesJson(const RunResult& result, bool masses) {
  std::string json = "[";
  auto tally = [&json](std::string_view words, std::int64_t lines) {
    if (json.size() > 1) json += ", ";
    json += "[\"";
    json += words;
    json += "\", ";
    json += std::to_string(lines);
    json += ']';
  };
  tally(kPolymerReason, result.tally.polymers);
  tally(kUnspecifiedReason, result.tally.unspecified);
  tally(kNoFormulaReason, result.tally.no_formula);
  for (const ExportedLineReason& reason : kExportedLineReasons)
    if (masses || !reason.masses_only) tally(reason.words, result.reasons.*reason.count);
  return json + "]";
}

std::string NoListingWarning(std::string_view listing_name) {
  std::string text = "No line of ";
  text += listing_name;
  text += " looked like a listing: is it the right file?";
  return text;
}

std::optional<LibraryFormat> ParseLibraryFormat(std::string_view name) {
  if (name == "hpj") return LibraryFormat::kHpj;
  if (name == "jcamp") return LibraryFormat::kJcamp;
  return std::nullopt;
}

RunOutcome RunConversion() { return RunConversion(RunOptions{}); }

RunOutcome RunConversion(const RunOptions& options, RunResult* result) {
  if (!IsStandardStream(options.listing) && !FileExists(options.listing))
    return RunOutcome::InputMissing;

  const RegionalSettings& regional = StartupRegionalSettings();
  std::unique_ptr<InputFile> listing = OpenListing(options.listing);
  // All outputs are open, checked and locked before any is emptied, so that
  // a run that cannot go ahead leaves the previous outputs as they were.
  RunOutputs outputs;
  using Role = RunOutputs::Role;
  OutputFile& library = outputs.Open(Role::kLibrary, options.library, kLibraryBufferSize);
  outputs.Open(Role::kSummary, options.summary_path, kSummaryBufferSize);
  OutputFile* line_report = nullptr;
  if (!options.line_report.empty())
    line_report = &outputs.Open(Role::kReport, options.line_report, kLineReportBufferSize);
  outputs.RefuseAliases(*listing);
  outputs.Claim();

  RunResult run;
  if (options.format == LibraryFormat::kJcamp) {
    JcampLibrary jcamp(library, outputs.Rewritable(library));
    run.tally = ConvertLines(*listing, jcamp, line_report, options, true, run);
    jcamp.Finish();
  } else {
    HpjLibrary hpj{library, options.end_records};
    run.tally = ConvertLines(*listing, hpj, line_report, options, false, run);
  }

  run.date = Today();
  const std::string text = FormatRunSummary(run.tally, RegionalShortDate(regional, run.date));
  listing->Close();
  // The summary is written only once the library and the report are on the
  // disk: a summary must never vouch for a library that failed.
  outputs.Complete(text);
  if (result) {
    run.summary_text = text;
    run.wrote_standard_output = outputs.WritesStandardOutput();
    *result = std::move(run);
  }
  return RunOutcome::Finished;
}

}  // namespace tsca
