#include "conversion/conversion_run.h"

#include <memory>
#include <vector>

#include "conversion/io_failure.h"
#include "conversion/jcamp_library.h"
#include "conversion/library_entry.h"
#include "conversion/line_reader.h"
#include "conversion/line_report.h"
#include "conversion/regional_settings.h"
#include "conversion/text_file.h"

namespace tsca {
namespace {

bool IsStandardStream(const std::string& path) { return path == kStandardStream; }

std::unique_ptr<InputFile> OpenListing(const std::string& path) {
  if (IsStandardStream(path))
    return std::make_unique<InputFile>(StandardInputFile(), "standard input",
                                       kInventoryBufferSize);
  return std::make_unique<InputFile>(path, kInventoryBufferSize);
}

// The outputs of a run, each with the role it plays for the messages that
// name it. Until ClaimAll, every output is abandoned when the object goes, so
// that a run stopped before its first line leaves no file it created.
class Outputs {
 public:
  struct Output {
    const char* role;
    std::unique_ptr<OutputFile> file;
    bool standard_output;
  };

  Outputs() {
    const NativeFile out = StandardOutputFile();
    FileInfo info;
    if (out != kNoFile && QueryFile(out, &info) == 0) standard_output_ = info.identity;
  }
  ~Outputs() {
    if (kept_) return;
    for (auto output = outputs_.rbegin(); output != outputs_.rend(); ++output)
      output->file->Abandon();
  }

  // Opens `path` without emptying it. A name that reaches the very file or
  // pipe standard output is (/dev/stdout, or the file the shell redirected
  // it to) is written through standard output itself: a second description
  // of it would write at its own offset, over what the first one writes.
  OutputFile& Open(const char* role, const std::string& path, std::size_t buffer_size,
                   OutputFile::Unclosed unclosed) {
    std::unique_ptr<OutputFile> file;
    bool standard_output = IsStandardStream(path);
    if (standard_output) {
      file = std::make_unique<OutputFile>(StandardOutputFile(), "standard output", buffer_size,
                                          unclosed);
    } else {
      file = std::make_unique<OutputFile>(path, buffer_size, unclosed);
      if (SameFile(file->Identity(), standard_output_)) {
        file->Abandon();
        file = std::make_unique<OutputFile>(StandardOutputFile(), path, buffer_size, unclosed);
        standard_output = true;
      }
    }
    outputs_.push_back({role, std::move(file), standard_output});
    return *outputs_.back().file;
  }

  // An output that is the listing, or another output, would be destroyed by
  // writing it, whatever names or links lead there.
  void RefuseAliases(const InputFile& listing) const {
    for (const Output& output : outputs_)
      if (SameFile(output.file->Identity(), listing.Identity()))
        throw IoFailure(output.file->name() + ": is the listing " + listing.name() + " itself");
    for (std::size_t i = 0; i < outputs_.size(); ++i)
      for (std::size_t j = i + 1; j < outputs_.size(); ++j)
        if (SameFile(outputs_[j].file->Identity(), outputs_[i].file->Identity()))
          throw IoFailure(outputs_[j].file->name() + ": is the " + outputs_[i].role + " " +
                          outputs_[i].file->name() + " itself");
  }

  // Locks every output, then empties them; from here on they are the run's.
  // Nothing is emptied unless all could be locked.
  void ClaimAll() {
    for (Output& output : outputs_) output.file->Lock();
    for (Output& output : outputs_) output.file->Claim();
    kept_ = true;
  }

  bool WritesStandardOutput() const {
    for (const Output& output : outputs_)
      if (output.standard_output) return true;
    return false;
  }

 private:
  FileIdentity standard_output_;
  std::vector<Output> outputs_;
  bool kept_ = false;
};

// The library as the desktop program writes it.
struct HpjLibrary {
  OutputFile& library;
  bool end_records;
  ExportResult Write(const LibraryEntry& entry) {
    return WriteLibraryEntry(entry, library, end_records);
  }
};

// The pass over the listing, compiled for each library format and line
// sink, so that a run without a report does no work for one.
template <class Library, class Sink>
RunTally ConvertLines(InputFile& listing, Library& library, Sink& sink) {
  RunTally tally;
  std::string scratch;
  while (InventoryHasMoreData(listing)) {
    std::size_t dropped = 0;
    std::string_view line;
    if constexpr (Sink::kWanted) {
      line = ReadInventoryLine(listing, scratch, dropped);
    } else {
      line = ReadInventoryLine(listing, scratch);
    }
    ++tally.examined;
    const LineLabels labels = ScanLabels(line);
    if (labels.polymer || labels.unspecified) {
      ++(labels.polymer ? tally.polymers : tally.unspecified);
      if constexpr (Sink::kWanted)
        sink.Add(tally.examined, labels.polymer ? "polymer" : "unspecified",
                 PrepareLibraryEntry(line, labels), dropped);
      continue;
    }
    const LibraryEntry entry = PrepareLibraryEntry(line, labels);
    switch (library.Write(entry)) {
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
    sink.Add(tally.examined,
             entry.result == ExportResult::NotExported ? "no formula" : nullptr, entry,
             dropped);
  }
  return tally;
}

template <class Library>
RunTally ConvertLines(InputFile& listing, Library& library, OutputFile* line_report) {
  if (line_report) {
    LineReport report(*line_report);
    return ConvertLines(listing, library, report);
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

RunOutcome RunConversion() { return RunConversion(RunOptions{}); }

RunOutcome RunConversion(const RunOptions& options, RunResult* result) {
  if (!IsStandardStream(options.listing) && !FileExists(options.listing))
    return RunOutcome::InputMissing;

  const RegionalSettings& regional = StartupRegionalSettings();
  std::unique_ptr<InputFile> listing = OpenListing(options.listing);
  // All outputs are open, checked and locked before any is emptied, so that
  // a run that cannot go ahead leaves the previous outputs as they were.
  Outputs outputs;
  OutputFile& library =
      outputs.Open("library", options.library, kLibraryBufferSize, OutputFile::Unclosed::kWriteOut);
  OutputFile& summary =
      outputs.Open("summary", options.summary, kSummaryBufferSize, OutputFile::Unclosed::kDrop);
  OutputFile* line_report = nullptr;
  if (!options.line_report.empty())
    line_report = &outputs.Open("report", options.line_report, kLineReportBufferSize,
                                OutputFile::Unclosed::kWriteOut);
  outputs.RefuseAliases(*listing);
  outputs.ClaimAll();

  RunTally tally;
  if (options.format == LibraryFormat::kJcamp) {
    JcampLibrary jcamp(library);
    tally = ConvertLines(*listing, jcamp, line_report);
    jcamp.Finish();
  } else {
    HpjLibrary hpj{library, options.end_records};
    tally = ConvertLines(*listing, hpj, line_report);
  }

  const CalendarDate today = Today();
  const std::string text = FormatRunSummary(tally, RegionalShortDate(regional, today));
  listing->Close();
  library.Close();
  if (line_report) line_report->Close();
  // Written only once the library is complete: a summary must never vouch
  // for a library that failed.
  summary.Write(text);
  summary.Close();
  if (result) *result = {tally, text, today, outputs.WritesStandardOutput()};
  return RunOutcome::Finished;
}

}  // namespace tsca
