// The whole conversion in one synchronous call: the inventory listing in, the
// spectral library and the six-line run summary out.
#ifndef TSCA_CONVERSION_CONVERSION_RUN_H_
#define TSCA_CONVERSION_CONVERSION_RUN_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "conversion/line_report.h"
#include "conversion/text/short_date.h"

namespace tsca {

inline constexpr char InventoryFileName[] = "tscainv.dat";
inline constexpr char LibraryFileName[] = "tsca.hpj";
inline constexpr char SummaryFileName[] = "tsca.txt";

// Stands for standard input or output in place of a path.
inline constexpr char kStandardStream[] = "-";

inline constexpr std::size_t kInventoryBufferSize = 102400;
inline constexpr std::size_t kLibraryBufferSize = 102400;
inline constexpr std::size_t kSummaryBufferSize = 128;
inline constexpr std::size_t kLineReportBufferSize = 102400;

enum class RunOutcome { Finished, InputMissing };

// kHpj: the sixteen-line entries of the desktop program, byte for byte.
// kJcamp: standard JCAMP-DX for strict readers (conversion/library/jcamp_library.h).
enum class LibraryFormat { kHpj, kJcamp };

// The format a user names: "hpj" or "jcamp"; nothing for any other name.
// The one mapping the command line, the page and the fuzz target share.
std::optional<LibraryFormat> ParseLibraryFormat(std::string_view name);

// 64-bit so that no listing can overflow them.
struct RunTally {
  std::int64_t examined = 0;
  std::int64_t polymers = 0;
  std::int64_t unspecified = 0;
  std::int64_t exported = 0;
  std::int64_t complex = 0;
  // Lines of neither kind whose formula is blank: the summary has no row for
  // them.
  std::int64_t no_formula = 0;
  // Rows of the inventory's table without a registry number, and rows that
  // are not whole, which are not exported: the summary has no row for them
  // either.
  std::int64_t unregistered = 0;
  std::int64_t malformed = 0;
  // Exported substances the inventory says are active or inactive in
  // commerce, and UVCB substances; counted only where the report's reasons
  // are (a table says the first two, a listing only the last).
  std::int64_t active = 0;
  std::int64_t inactive = 0;
  std::int64_t uvcb = 0;
  // Lines with any of the labels "RN:", "IN:" and "MF:": none at all, and
  // the file was most likely not a listing.
  std::int64_t labelled = 0;
};

struct RunOptions {
  // Paths as given, relative to the working directory; kStandardStream reads
  // standard input (the listing) or writes standard output (an output).
  std::string listing = InventoryFileName;
  std::string library = LibraryFileName;
  std::string summary_path = SummaryFileName;
  LibraryFormat format = LibraryFormat::kHpj;
  // Closes each library entry with an "##END=" line (kHpj only).
  bool end_records = false;
  // Where to write the line report (conversion/line_report.h): a row for
  // every line not exported and for exported lines to look at again. Empty:
  // none.
  std::string line_report;
  // Counts the report's reasons for RunResult even without a report.
  bool count_reasons = false;
  // Keeps the report's first rows, this many, in RunResult::report_rows,
  // report or not; the reasons are then counted too.
  std::size_t kept_report_rows = 0;
  // The listing's name as the user knows it, where `listing` is not (the
  // page's chosen file): the inventory table's edition is read from it.
  std::string listing_name;
  // A table of formulas by registry number (conversion/input/formula_table.h),
  // for the inventory's table, which has none; empty: none.
  std::string formulas;
  // Refuses, before any output is touched, a file whose start holds none
  // of the labels, where it is neither an inventory table nor a ZIP
  // holding one: for a file that a file
  // manager's verb hands over, which may be any CSV or ZIP.
  bool refuse_unknown = false;
  // Told what the run waits for, where it waits before any output is
  // touched ("NAME: No program writes this named pipe yet: waiting"); on
  // the thread that runs the conversion. Empty: nothing is told.
  std::function<void(const std::string&)> notice;
  // While the run waits as told above: asked every tenth of a second
  // whether the run is still wanted; false gives it up with nothing
  // touched (an IoFailure of kCancelled). Empty: it waits as long as it
  // takes.
  std::function<bool()> still_wanted;
};

// What a finished run counted, the summary text it wrote, and its date.
struct RunResult {
  RunTally tally;
  std::string summary_text;
  CalendarDate date;
  // Whether one of the outputs was standard output, by "-" or by any other
  // name of the same file or pipe.
  bool wrote_standard_output = false;
  // The report's reasons on exported lines, where a report or the counts
  // were asked for; zero otherwise.
  ReasonCounts reasons;
  // The first RunOptions::kept_report_rows rows of the report, as it writes
  // them, without the header.
  std::string report_rows;
  // The inventory table's edition, "MM/YYYY", from its file's name; empty
  // for a listing, or a table named otherwise.
  std::string edition;
  // Whether RunOptions::formulas was read (a listing has formulas of its
  // own), how many of its rows matched no substance, and for how many
  // registry numbers its rows gave formulas that disagree.
  bool formulas_used = false;
  std::int64_t formulas_unmatched = 0;
  std::int64_t formulas_conflicting = 0;
};

// Converts the listing "tscainv.dat" of the working directory into
// "tsca.hpj" and "tsca.txt" there. Returns InputMissing, touching no file,
// when there is no listing; Finished after a complete run.
//
// All outputs are opened before any is emptied. An output that is standard
// output by another name is written as standard output is: where it stands,
// never emptied. An output that is the listing, or two outputs that are one
// file (by any name or link; devices excepted), are refused with an
// IoFailure, and so is an output that another run holds locked; nothing is
// then emptied or written, and outputs the run created are removed, as they
// are after any failure before the first line is read. Otherwise throws
// IoFailure at the first file failure, and std::bad_alloc when a line does
// not fit in memory: the library is then written out as far as it goes, the
// summary is left empty, and all files are closed; nothing already written
// to the library is rolled back.
RunOutcome RunConversion();

// The same run on the files named in `options`. A standard-input listing is
// never missing. Fills `result`, when given, after a finished run.
RunOutcome RunConversion(const RunOptions& options, RunResult* result = nullptr);

}  // namespace tsca

#endif  // TSCA_CONVERSION_CONVERSION_RUN_H_
