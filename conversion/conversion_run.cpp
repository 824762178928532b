#include "conversion/conversion_run.h"

#include <memory>
#include <utility>

#include "conversion/input/csv_reader.h"
#include "conversion/input/formula_table.h"
#include "conversion/input/inventory_table.h"
#include "conversion/input/line_reader.h"
#include "conversion/input/listing_source.h"
#include "conversion/input/utf16_text.h"
#include "conversion/input/zip_archive.h"
#include "conversion/library/jcamp_library.h"
#include "conversion/library/library_entry.h"
#include "conversion/line_report.h"
#include "conversion/platform/io_failure.h"
#include "conversion/platform/text_file.h"
#include "conversion/run_outputs.h"
#include "conversion/run_summary.h"
#include "conversion/substance_record.h"
#include "conversion/text/regional_settings.h"

namespace tsca {
namespace {

bool IsStandardStream(const std::string& path) { return path == kStandardStream; }

// Whether any line of the start of `listing`, as far as the buffer holds
// it, has one of the labels: a listing may open with a title line.
bool StartsAListing(InputFile& listing) { return HoldsAListingLabel(listing.Available()); }

// The listing or table to convert; for a ZIP archive, the inventory's
// table inside it, whose name is `member`.
std::unique_ptr<InputFile> OpenListing(const std::string& path, std::string* member,
                                       const std::function<bool()>& waiting) {
  std::unique_ptr<InputFile> file =
      IsStandardStream(path)
          ? std::make_unique<InputFile>(StandardInputFile(), "standard input", kInventoryBufferSize)
          : std::make_unique<InputFile>(path, kInventoryBufferSize, waiting);
  if (!StartsAZipArchive(file->Available())) return file;
  // The directory is at the archive's end: a pipe would have to be held
  // whole to reach it, and standard input may not stand at the start.
  if (IsStandardStream(path) || file->kind() != FileKind::kRegular)
    throw IoFailure(FailureReason::kZipFromStream, file->name());
  ZipArchive archive(*file);
  const ZipMember& table = archive.InventoryMember();
  *member = table.name;
  archive.ReadMember(table);
  return file;
}

// The library as the desktop program writes it.
struct HpjLibrary {
  static constexpr bool kWantsRecord = false;
  OutputFile& library;
  bool end_records;
  ExportResult Write(const SubstanceRecord& record) {
    return WriteLibraryEntry(record.entry, library, end_records);
  }
};

// The pass over the inventory, compiled for each source, library format
// and line sink, so that a run without a report does no work for one.
template <class Source, class Library, class Sink>
RunTally ConvertRecords(Source& source, Library& library, Sink& sink) {
  constexpr bool kFull = Sink::kWanted || Library::kWantsRecord;
  using Kind = SubstanceRecord::Kind;
  RunTally tally;
  SubstanceRecord record;
  while (source.template Next<kFull, Sink::kWanted>(record)) {
    ++tally.examined;
    if (record.kind != Kind::kSubstance) {
      const char* reason = kPolymerReason;
      if (record.kind == Kind::kPolymer) {
        ++tally.polymers;
      } else if (record.kind == Kind::kUnspecified) {
        ++tally.unspecified;
        reason = kUnspecifiedReason;
      } else {
        ++(record.kind == Kind::kUnregistered ? tally.unregistered : tally.malformed);
        reason = record.reason;
      }
      sink.Add(source.line(), reason, record);
      continue;
    }
    switch (library.Write(record)) {
      case ExportResult::ExportedComplex:
        ++tally.complex;
        [[fallthrough]];
      case ExportResult::Exported:
        ++tally.exported;
        if constexpr (kFull) {
          tally.active += record.activity == "ACTIVE";
          tally.inactive += record.activity == "INACTIVE";
          tally.uvcb += record.uvcb;
        }
        break;
      case ExportResult::NotExported:
        ++tally.no_formula;
        break;
    }
    sink.Add(source.line(),
             record.entry.result == ExportResult::NotExported ? kNoFormulaReason : nullptr, record);
  }
  tally.labelled = source.labelled();
  return tally;
}

// With a report, or the reasons' counts asked for, the pass works them out;
// without, it does no work for them.
template <class Source, class Library>
RunTally ConvertRecords(Source& source, Library& library, OutputFile* line_report,
                        const RunOptions& options, bool masses, RunResult& result) {
  if (line_report || options.count_reasons || options.kept_report_rows > 0) {
    LineReport report(line_report, masses, options.kept_report_rows, &result.report_rows);
    const RunTally tally = ConvertRecords(source, library, report);
    result.reasons = report.counts();
    return tally;
  }
  NoLineReport none;
  return ConvertRecords(source, library, none);
}

}  // namespace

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
  std::string member;
  // A named pipe no program writes yet is said so, and waited for.
  auto waiting_for = [&options](const std::string& path) -> std::function<bool()> {
    if (!options.notice) return {};
    return [&options, path, told = false]() mutable {
      if (!told) options.notice(path + ": No program writes this named pipe yet: waiting");
      told = true;
      return !options.still_wanted || options.still_wanted();
    };
  };
  std::unique_ptr<InputFile> listing =
      OpenListing(options.listing, &member, waiting_for(options.listing));
  // A table a spreadsheet saved as "Unicode Text" reads as any other.
  ReadUtf16AsUtf8(*listing);
  // A table of the agency's is known by its header, whatever its name, and
  // one without the inventory's columns is refused before any output is
  // touched; so is a listing whose first read fails.
  std::optional<InventoryTable> table;
  std::optional<FormulaTable> formulas;
  const bool is_table = StartsAnInventoryTable(*listing);
  if (!is_table && options.refuse_unknown && !StartsAListing(*listing))
    throw IoFailure(FailureReason::kNeitherListingNorTable, listing->name());
  if (is_table) {
    table.emplace(*listing, listing->name());
    // The user's formulas, read before any output is touched.
    if (!options.formulas.empty()) {
      formulas.emplace(options.formulas, waiting_for(options.formulas));
      table->JoinFormulas(&*formulas);
    }
  }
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
  if (formulas) outputs.RefuseInput(formulas->identity(), formulas->path(), "formula table");
  outputs.Claim();

  RunResult run;
  if (table)
    run.edition = InventoryEdition(!member.empty()                ? member
                                   : options.listing_name.empty() ? options.listing
                                                                  : options.listing_name);
  auto convert = [&](auto& source) {
    if (options.format == LibraryFormat::kJcamp) {
      JcampLibrary jcamp(library, outputs.Rewritable(library), run.edition);
      run.tally = ConvertRecords(source, jcamp, line_report, options, true, run);
      jcamp.Finish();
    } else {
      HpjLibrary hpj{library, options.end_records};
      run.tally = ConvertRecords(source, hpj, line_report, options, false, run);
    }
  };
  if (table) {
    convert(*table);
  } else {
    // A line inside a ZIP is held up to the bound a table's field has: a
    // thousandth of a line's size in deflated bytes could ask gigabytes.
    ListingSource listed(*listing, member.empty() ? kNoLongestLine : CsvReader::kMostFieldBytes);
    convert(listed);
  }
  if (formulas) {
    run.formulas_used = true;
    run.formulas_unmatched = formulas->Unmatched();
    run.formulas_conflicting = formulas->Conflicting();
  }

  run.date = Today();
  const std::string text = FormatRunSummary(run.tally, RegionalShortDate(regional, run.date));
  // A listing another program changed under the run is not vouched for.
  listing->CheckUnchanged();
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
