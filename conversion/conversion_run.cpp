#include "conversion/conversion_run.h"

#include <unistd.h>

#include <memory>

#include "conversion/library_entry.h"
#include "conversion/line_reader.h"
#include "conversion/short_date.h"
#include "conversion/text_file.h"

namespace tsca {
namespace {

bool IsStandardStream(const std::string& path) { return path == kStandardStream; }

std::unique_ptr<InputFile> OpenInventory(const std::string& path) {
  if (IsStandardStream(path))
    return std::make_unique<InputFile>(STDIN_FILENO, "standard input",
                                       kInventoryBufferSize);
  return std::make_unique<InputFile>(path, kInventoryBufferSize);
}

std::unique_ptr<OutputFile> CreateOutput(const std::string& path,
                                         std::size_t buffer_size) {
  if (IsStandardStream(path))
    return std::make_unique<OutputFile>(STDOUT_FILENO, "standard output",
                                        buffer_size);
  return std::make_unique<OutputFile>(path, buffer_size);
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
  std::unique_ptr<OutputFile> library =
      CreateOutput(options.library, kLibraryBufferSize);
  std::unique_ptr<OutputFile> summary =
      CreateOutput(options.summary, kSummaryBufferSize);

  RunTally tally;
  std::string scratch;
  while (InventoryHasMoreData(*inventory)) {
    const std::string_view line = ReadInventoryLine(*inventory, scratch);
    ++tally.examined;
    const LineLabels labels = ScanLabels(line);
    if (labels.polymer) {
      ++tally.polymers;
    } else if (labels.unspecified) {
      ++tally.unspecified;
    } else {
      switch (ExportLibraryEntry(line, labels, *library, options.end_records)) {
        case ExportResult::ExportedComplex:
          ++tally.complex;
          [[fallthrough]];
        case ExportResult::Exported:
          ++tally.exported;
          break;
        case ExportResult::NotExported:
          break;
      }
    }
  }

  const std::string text = FormatRunSummary(
      tally, FormatShortDate(regional.pattern, regional.separator,
                             regional.names, Today()));
  summary->Write(text);

  inventory->Close();
  library->Close();
  summary->Close();
  if (report) *report = {tally, text};
  return RunOutcome::Finished;
}

}  // namespace tsca
