// The page's one call into the converter: a whole run on the listing the
// worker put into its file store, with the outputs left there for download.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "conversion/conversion_run.h"
#include "conversion/input/zip_archive.h"
#include "conversion/platform/io_failure.h"
#include "conversion/platform/text_file.h"
#include "conversion/run_summary.h"
#include "conversion/text/ascii_text.h"
#include "conversion/text/regional_settings.h"

namespace {

// How many of the report's rows the page shows.
constexpr std::size_t kShownReportRows = 10;
// Enough of a file to tell a ZIP archive by its first bytes.
constexpr std::size_t kProbeBufferSize = 4096;

// The last run's summary, its counts (a JSON object, with the report's
// reasons and their counts as "reasons") and the report's
// first rows, or its failure and the file it names (empty for failures
// that name no file, such as running out of memory).
std::string summary;
std::string counts;
std::string report_rows;
std::string failure;
std::string failure_path;
// What the page tells when the table inflated by the browser is not whole.
std::string inflate_failure;
// Where the inventory's table lies in a ZIP archive, or nothing.
std::string member;
// What the user is told of a file in which no line looked like a listing,
// or nothing.
std::string warning;

// The store's name of the table of formulas.
constexpr char kFormulas[] = "formulas.csv";

// Keeps the failure of a call for the worker. A refusal about the store's
// listing or table of formulas names it as the user chose it: its reason's
// words are said anew about that name.
void Failed(const std::exception& error, const char* listing_name, const char* formulas_name = "") {
  failure = tsca::FailureMessage(error);
  const auto* io = dynamic_cast<const tsca::IoFailure*>(&error);
  if (!io) return;
  failure_path = io->path();
  if (io->reason() == tsca::FailureReason::kSystem) return;
  if (io->subject() == tsca::InventoryFileName)
    failure = tsca::RefusalMessage(io->reason(), listing_name, io->details());
  else if (io->subject() == kFormulas && *formulas_name)
    failure = tsca::RefusalMessage(io->reason(), formulas_name, io->details());
}

}  // namespace

extern "C" {

// Converts "tscainv.dat" of the store into "tsca.hpj", "tsca.txt" and, when
// `report` is set, "tsca-report.tsv", in the format named `format` ("hpj",
// "jcamp"); `listing_name` is the listing's name as the user chose it. With
// a `formulas_name` (the name the user chose it by), the store's
// "formulas.csv" gives the inventory table's formulas. Returns 0 when the
// run finished, 1 when it failed.
EMSCRIPTEN_KEEPALIVE int tsca_page_convert(const char* format, int end_records, int report,
                                           const char* listing_name, const char* formulas_name) {
  summary.clear();
  warning.clear();
  counts.clear();
  report_rows.clear();
  failure.clear();
  failure_path.clear();
  tsca::RunOptions options;
  const std::optional<tsca::LibraryFormat> chosen = tsca::ParseLibraryFormat(format);
  if (!chosen) {
    failure = std::string("Unknown format ") + format;
    return 1;
  }
  options.format = *chosen;
  options.end_records = end_records != 0;
  if (report) options.line_report = "tsca-report.tsv";
  options.listing_name = listing_name;
  if (*formulas_name) options.formulas = kFormulas;
  // The page shows what was not exported and why, report or not.
  options.count_reasons = true;
  options.kept_report_rows = kShownReportRows;
  try {
    tsca::StartupRegionalSettings();
    tsca::RunResult result;
    if (tsca::RunConversion(options, &result) == tsca::RunOutcome::InputMissing) {
      failure = tsca::IoMessage(tsca::kFileNotFound);
      failure_path = options.listing;
      return 1;
    }
    summary = result.summary_text;
    counts = "{" + tsca::RunCountsJson(result) + ", \"reasons\": " +
             tsca::ReasonTalliesJson(result, options.format == tsca::LibraryFormat::kJcamp) + "}";
    report_rows = std::move(result.report_rows);
    if (tsca::LooksLikeNoListing(result.tally)) warning = tsca::NoListingWarning(listing_name);
    return 0;
  } catch (const std::exception& error) {
    Failed(error, listing_name, formulas_name);
  }
  return 1;
}

// Where the inventory's table lies in the store's "tscainv.dat" when that
// is a ZIP archive, for the worker to inflate it before the run: a JSON
// object {"name", "offset", "compressed", "size", "method"}, or an empty
// text for any other file. Returns 1, with the failure, for an archive that
// cannot be converted (no table in it, damaged, encrypted); `listing_name`
// is the archive's name as the user chose it.
EMSCRIPTEN_KEEPALIVE int tsca_page_zip_member(const char* listing_name) {
  member.clear();
  inflate_failure.clear();
  failure.clear();
  failure_path.clear();
  try {
    tsca::InputFile file(tsca::InventoryFileName, kProbeBufferSize);
    if (!tsca::StartsAZipArchive(file.Available())) return 0;
    const tsca::ZipArchive archive(file);
    const tsca::ZipMember located = archive.Locate(archive.InventoryMember());
    std::string name;
    tsca::AppendAscii(located.name, name);
    for (char& c : name)
      if (c == '"' || c == '\\') c = '_';
    member = "{\"name\": \"" + name + "\", \"offset\": " + std::to_string(located.data_offset) +
             ", \"compressed\": " + std::to_string(located.compressed_size) +
             ", \"size\": " + std::to_string(located.size) +
             ", \"method\": " + std::to_string(located.method) + "}";
    inflate_failure =
        tsca::RefusalMessage(tsca::FailureReason::kMemberDeflatedNotWhole, listing_name, {name});
    return 0;
  } catch (const std::exception& error) {
    Failed(error, listing_name);
  }
  return 1;
}

EMSCRIPTEN_KEEPALIVE const char* tsca_page_member() { return member.c_str(); }
EMSCRIPTEN_KEEPALIVE const char* tsca_page_inflate_failure() { return inflate_failure.c_str(); }
EMSCRIPTEN_KEEPALIVE const char* tsca_page_summary() { return summary.c_str(); }
EMSCRIPTEN_KEEPALIVE const char* tsca_page_counts() { return counts.c_str(); }
EMSCRIPTEN_KEEPALIVE const char* tsca_page_warning() { return warning.c_str(); }
// The rows' bytes are the listing's, in any 8-bit code: the page decodes
// them, so they go by address and size rather than as UTF-8.
EMSCRIPTEN_KEEPALIVE const char* tsca_page_report_rows() { return report_rows.data(); }
EMSCRIPTEN_KEEPALIVE std::size_t tsca_page_report_rows_size() { return report_rows.size(); }
EMSCRIPTEN_KEEPALIVE const char* tsca_page_failure() { return failure.c_str(); }
EMSCRIPTEN_KEEPALIVE const char* tsca_page_failure_path() { return failure_path.c_str(); }

}  // extern "C"
