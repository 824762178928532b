#include "conversion/conversion_run.h"

#include <memory>

#include "conversion/io_failure.h"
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

std::unique_ptr<OutputFile> OpenOutput(const std::string& path, std::size_t buffer_size,
                                       OutputFile::Unclosed unclosed) {
  if (IsStandardStream(path))
    return std::make_unique<OutputFile>(StandardOutputFile(), "standard output", buffer_size,
                                        unclosed);
  return std::make_unique<OutputFile>(path, buffer_size, unclosed);
}

// An output that is the listing, or the other output, would be destroyed by
// writing it, whatever names or links lead there: refuse the run before any
// byte is truncated, and take back the outputs this run created.
void RefuseAliases(const InputFile& inventory, OutputFile& library, OutputFile& summary) {
  const FileIdentity listing = inventory.Identity();
  const FileIdentity library_id = library.Identity();
  const FileIdentity summary_id = summary.Identity();
  std::string problem;
  if (SameFile(library_id, listing)) {
    problem = library.name() + ": is the listing " + inventory.name() + " itself";
  } else if (SameFile(summary_id, listing)) {
    problem = summary.name() + ": is the listing " + inventory.name() + " itself";
  } else if (SameFile(summary_id, library_id)) {
    problem = summary.name() + ": is the library " + library.name() + " itself";
  } else {
    return;
  }
  summary.Abandon();
  library.Abandon();
  throw IoFailure(problem);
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
  RefuseAliases(*inventory, *library, *summary);
  library->Truncate();
  summary->Truncate();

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
