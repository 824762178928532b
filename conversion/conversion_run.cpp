#include "conversion/conversion_run.h"

#include <memory>
#include <utility>

#include "conversion/csv_reader.h"
#include "conversion/formula_table.h"
#include "conversion/inventory_table.h"
#include "conversion/io_failure.h"
#include "conversion/jcamp_library.h"
#include "conversion/library_entry.h"
#include "conversion/line_reader.h"
#include "conversion/line_report.h"
#include "conversion/regional_settings.h"
#include "conversion/run_outputs.h"
#include "conversion/substance_record.h"
#include "conversion/text_file.h"
#include "conversion/utf16_text.h"
#include "conversion/zip_archive.h"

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
    throw IoFailure(file->name() +
                    ": is a ZIP archive, which is read only from a file: name the file itself");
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

// Out of the pass's way: nearly every line has "MF:", and then the one test
// of the caller is all that counting the lines without a label costs.
[[gnu::cold, gnu::noinline]] void CountUnlabelled(const LineLabels& labels,
                                                  std::int64_t& unlabelled) {
  if (labels.rn == 0 && labels.in == 0) ++unlabelled;
}

// The labelled listing, a record a line.
class ListingSource {
 public:
  // A line past `longest_line` bytes is not held: it is reported and not
  // exported (kNoLongestLine for none).
  ListingSource(InputFile& listing, std::size_t longest_line)
      : listing_(listing), longest_line_(longest_line) {}

  // The next line as a record; false at the end of the data. With kFull
  // the record has all the report and the standard library tell of it; a
  // line of a kind that is never exported is only sorted, unless kEvery.
  // Throws IoFailure.
  template <bool kFull, bool kEvery>
  bool Next(SubstanceRecord& record) {
    if (!InventoryHasMoreData(listing_)) return false;
    std::string_view line;
    bool too_long = false;
    if constexpr (kFull) {
      line = ReadInventoryLine(listing_, scratch_, dropped_, longest_line_, too_long);
    } else {
      line = ReadInventoryLine(listing_, scratch_, longest_line_, too_long);
    }
    ++lines_;
    const LineLabels labels = ScanLabels(line);
    if (labels.mf == 0) [[unlikely]]
      CountUnlabelled(labels, unlabelled_);
    using Kind = SubstanceRecord::Kind;
    record.kind = labels.polymer       ? Kind::kPolymer
                  : labels.unspecified ? Kind::kUnspecified
                                       : Kind::kSubstance;
    if (too_long) [[unlikely]] {
      record.kind = Kind::kMalformed;
      record.reason = kLineTooLongReason;
    }
    if (!kEvery && record.kind != Kind::kSubstance) return true;
    record.entry = PrepareLibraryEntry(line, labels);
    if constexpr (kFull) {
      record.listed = Trim(Substring(line, labels.mf + 4, labels.uv - labels.mf - 4));
      record.synonym = Trim(Substring(line, labels.sn + 4, labels.mf - labels.sn - 4));
      record.bytes_dropped = dropped_.count > 0;
      record.formula_lost_bytes = dropped_.Inside(line, record.listed);
      record.uvcb =
          labels.uv != 0 &&
          Trim(Substring(line, labels.uv + 4, static_cast<std::int64_t>(line.size()))) == "Y";
    }
    return true;
  }

  // Lines with any of the labels "RN:", "IN:" and "MF:".
  std::int64_t labelled() const { return lines_ - unlabelled_; }
  // The line the last record is.
  std::int64_t line() const { return lines_; }

 private:
  InputFile& listing_;
  std::size_t longest_line_;
  std::string scratch_;
  DroppedBytes dropped_;
  std::int64_t lines_ = 0;
  std::int64_t unlabelled_ = 0;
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
  member("not_exported_no_registry_number", t.unregistered);
  member("not_exported_malformed", t.malformed);
  member("labelled", t.labelled);
  member("active", t.active);
  member("inactive", t.inactive);
  member("uvcb", t.uvcb);
  member("formulas_unmatched", result.formulas_unmatched);
  member("formulas_conflicting", result.formulas_conflicting);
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
  text +=
      " looked like a listing (RN: ... IN: ... MF: ...), nor was it an inventory table"
      " (CSV with the columns CASRN and ChemName): is it the right file?";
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
    throw IoFailure(listing->name() +
                    ": is neither a listing (RN: ... IN: ... MF: ...) nor an inventory table"
                    " (CSV with the columns CASRN and ChemName), nor a ZIP archive holding one");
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
