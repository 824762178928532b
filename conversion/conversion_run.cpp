#include "conversion/conversion_run.h"

#include <memory>
#include <vector>

#include "conversion/io_failure.h"
#include "conversion/jcamp_library.h"
#include "conversion/library_entry.h"
#include "conversion/line_reader.h"
#include "conversion/short_date.h"
#include "conversion/text_file.h"

namespace tsca {
namespace {

bool IsStandardStream(const std::string& path) { return path == kStandardStream; }

std::unique_ptr<InputFile> OpenInventory(const std::string& path) {
  if (IsStandardStream(path))
    return std::make_unique<InputFile>(StandardInputFile(), "standard input",
                                       kInventoryBufferSize);
  return std::make_unique<InputFile>(path, kInventoryBufferSize);
}

// An output with the role it plays, for the reports that name it.
struct Output {
  const char* role;
  OutputFile* file;
};

std::unique_ptr<OutputFile> OpenOutput(const std::string& path, std::size_t buffer_size,
                                       OutputFile::Unclosed unclosed) {
  if (IsStandardStream(path))
    return std::make_unique<OutputFile>(StandardOutputFile(), "standard output", buffer_size,
                                        unclosed);
  return std::make_unique<OutputFile>(path, buffer_size, unclosed);
}

// An output that is the listing, or another output, would be destroyed by
// writing it, whatever names or links lead there: refuse the run before any
// byte is truncated, and take back the outputs this run created.
void RefuseAliases(const InputFile& inventory, const std::vector<Output>& outputs) {
  const FileIdentity listing = inventory.Identity();
  std::vector<FileIdentity> identities;
  for (const Output& output : outputs) identities.push_back(output.file->Identity());
  std::string problem;
  for (std::size_t i = 0; i < outputs.size() && problem.empty(); ++i)
    if (SameFile(identities[i], listing))
      problem = outputs[i].file->name() + ": is the listing " + inventory.name() + " itself";
  for (std::size_t i = 0; i < outputs.size() && problem.empty(); ++i)
    for (std::size_t j = i + 1; j < outputs.size() && problem.empty(); ++j)
      if (SameFile(identities[j], identities[i]))
        problem = outputs[j].file->name() + ": is the " + outputs[i].role + " " +
                  outputs[i].file->name() + " itself";
  if (problem.empty()) return;
  for (auto output = outputs.rbegin(); output != outputs.rend(); ++output)
    output->file->Abandon();
  throw IoFailure(problem);
}

// One row of the report, for a line that was not exported or that a curator
// should look at again.
void ReportLine(OutputFile& report, std::int64_t number, std::string_view reasons,
                std::string_view line, const LineLabels& labels) {
  const LibraryEntry fields = PrepareLibraryEntry(line, labels);
  std::string row = std::to_string(number);
  row += '\t';
  row += reasons;
  row += '\t';
  row += fields.registry_number;
  row += '\t';
  row += fields.name;
  row += '\n';
  report.Write(row);
}

// What a curator should know of a line that was exported.
std::string ExportedLineRemarks(std::string_view line, const LineLabels& labels,
                                std::size_t dropped) {
  const LibraryEntry fields = PrepareLibraryEntry(line, labels);
  std::string remarks;
  auto add = [&remarks](const char* remark) {
    if (!remarks.empty()) remarks += ',';
    remarks += remark;
  };
  if (Trim(fields.name).empty()) add("empty name");
  if (Trim(fields.registry_number).empty()) add("empty registry number");
  if (dropped > 0) add("bytes dropped");
  return remarks;
}

// The pass over the listing; compiled with and without the report, so that a
// run without one does no work for it, and for each library format.
// The library as the desktop program writes it.
struct HpjLibrary {
  OutputFile& library;
  bool end_records;
  ExportResult Export(std::string_view line, const LineLabels& labels) {
    return ExportLibraryEntry(line, labels, library, end_records);
  }
};

template <bool kWithReport, class Library>
RunTally ConvertLines(InputFile& inventory, Library& library, OutputFile* line_report) {
  RunTally tally;
  std::string scratch;
  std::size_t dropped = 0;
  while (InventoryHasMoreData(inventory)) {
    std::string_view line;
    if constexpr (kWithReport) {
      line = ReadInventoryLine(inventory, scratch, dropped);
    } else {
      line = ReadInventoryLine(inventory, scratch);
    }
    ++tally.examined;
    const LineLabels labels = ScanLabels(line);
    const char* not_exported = nullptr;
    if (labels.polymer) {
      ++tally.polymers;
      not_exported = "polymer";
    } else if (labels.unspecified) {
      ++tally.unspecified;
      not_exported = "unspecified";
    } else {
      switch (library.Export(line, labels)) {
        case ExportResult::ExportedComplex:
          ++tally.complex;
          [[fallthrough]];
        case ExportResult::Exported:
          ++tally.exported;
          break;
        case ExportResult::NotExported:
          not_exported = "no formula";
          break;
      }
    }
    if constexpr (kWithReport) {
      if (not_exported) {
        ReportLine(*line_report, tally.examined, not_exported, line, labels);
      } else if (const std::string remarks = ExportedLineRemarks(line, labels, dropped);
                 !remarks.empty()) {
        ReportLine(*line_report, tally.examined, remarks, line, labels);
      }
    } else {
      (void)not_exported;
      (void)line_report;
    }
  }
  return tally;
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

RunOutcome RunConversion() { return RunConversion(RunOptions{}); }

RunOutcome RunConversion(const RunOptions& options, RunReport* report) {
  if (!IsStandardStream(options.inventory) && !FileExists(options.inventory))
    return RunOutcome::InputMissing;

  const RegionalSettings& regional = StartupRegionalSettings();
  std::unique_ptr<InputFile> inventory = OpenInventory(options.inventory);
  // Both outputs are open before either is emptied, so that a summary that
  // cannot be opened leaves the previous library as it was.
  std::unique_ptr<OutputFile> library =
      OpenOutput(options.library, kLibraryBufferSize, OutputFile::Unclosed::kWriteOut);
  std::unique_ptr<OutputFile> summary =
      OpenOutput(options.summary, kSummaryBufferSize, OutputFile::Unclosed::kDrop);
  std::vector<Output> outputs = {{"library", library.get()}, {"summary", summary.get()}};
  std::unique_ptr<OutputFile> line_report;
  if (!options.report.empty()) {
    line_report = OpenOutput(options.report, kReportBufferSize, OutputFile::Unclosed::kWriteOut);
    outputs.push_back({"report", line_report.get()});
  }
  RefuseAliases(*inventory, outputs);
  for (const Output& output : outputs) output.file->Truncate();
  if (line_report) line_report->Write("line\treason\tregistry number\tname\n");

  RunTally tally;
  if (options.format == LibraryFormat::kJcamp) {
    JcampLibrary jcamp(*library);
    tally = line_report ? ConvertLines<true>(*inventory, jcamp, line_report.get())
                        : ConvertLines<false>(*inventory, jcamp, nullptr);
    jcamp.Finish();
  } else {
    HpjLibrary hpj{*library, options.end_records};
    tally = line_report ? ConvertLines<true>(*inventory, hpj, line_report.get())
                        : ConvertLines<false>(*inventory, hpj, nullptr);
  }

  const CalendarDate today = Today();
  const std::string text = FormatRunSummary(
      tally, FormatShortDate(regional.pattern, regional.separator, regional.names, today));
  summary->Write(text);

  inventory->Close();
  library->Close();
  summary->Close();
  if (line_report) line_report->Close();
  if (report) *report = {tally, text, today};
  return RunOutcome::Finished;
}

}  // namespace tsca
