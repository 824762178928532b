/*
 * Runs whole conversions in a scratch folder and checks the summary text, the library's size and
 * the counts in RunResult. Summary builds the six expected lines, and SummaryWithoutDate masks the
 * date in the written summary so both compare on any day. The cases cover the kinds of line, the
 * character 26 that ends a listing, a second run replacing both outputs, options naming the files,
 * kept report rows, each reason counted under its own name and JSON member, the labelled count,
 * and a summary that cannot be opened.
 */
#include "conversion/conversion_run.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <set>

#include "conversion/platform/io_failure.h"
#include "conversion/run_summary.h"
#include "conversion/test_support.h"

namespace tsca {
namespace {

namespace fs = std::filesystem;

// The six lines as a reader expects them, with DATE for the date.
std::string Summary(std::int64_t exported, std::int64_t polymers, std::int64_t complex,
                    std::int64_t unspecified, std::int64_t examined) {
  // Order and padding match the written file: each label ends with its colon in the same column,
  // and every line ends in CR LF.
  return "TSCA DATA RUN ON DATE\r\n"
         "      Total exported: " +
         std::to_string(exported) +
         "\r\n"
         "      Total polymers: " +
         std::to_string(polymers) +
         "\r\n"
         "       Total Complex: " +
         std::to_string(complex) +
         "\r\n"
         "Total unspecified MF: " +
         std::to_string(unspecified) +
         "\r\n"
         "      Total examined: " +
         std::to_string(examined) + "\r\n";
}

// The summary with its date replaced, so that it compares across days and
// locales; which date the locale gives is tested where the clock and the
// locale are fixed (regional_settings_*_test.cpp, tests/cli_test.py).
std::string SummaryWithoutDate() {
  std::string text = ReadFile(SummaryFileName);
  const std::size_t end = text.find("\r\n");
  const std::string head = "TSCA DATA RUN ON ";
  // A summary without CR LF, with another first line or with an empty date is returned unchanged,
  // so it fails the comparison instead of being masked.
  if (end == std::string::npos || text.compare(0, head.size(), head) != 0 || end == head.size())
    return text;
  // For example "TSCA DATA RUN ON X\r\nrest" becomes "TSCA DATA RUN ON DATE\r\nrest".
  return head + "DATE" + text.substr(end);
}

TEST(ConversionRunTest, SampleListingMatchesTheGoldenFiles) {
  const std::string source = TSCA_SOURCE_DIR;
  ScratchFolder folder;
  fs::copy_file(source + "/examples/tscainv.dat", InventoryFileName);
  ASSERT_EQ(RunConversion(), RunOutcome::Finished);
  EXPECT_EQ(ReadFile(LibraryFileName), ReadFile(source + "/tests/golden/tsca.hpj"));
  std::string golden = ReadFile(source + "/tests/golden/tsca.txt");
  // The golden file's whole first line is replaced, whatever date it was made with.
  golden.replace(0, golden.find("\r\n"), "TSCA DATA RUN ON DATE");
  EXPECT_EQ(SummaryWithoutDate(), golden);
}

TEST(ConversionRunTest, LineKindsAndCounts) {
  const std::string entry = "RN: 1 IN: a SN: MF: C UV:";
  // Every expected library size is counted from this one entry.
  const std::size_t size = kEntrySize;  // of `entry`, fields of 2 characters each
  const struct {
    const char* what;
    std::string listing;
    std::string summary;
    std::size_t library_size;
  } kCases[] = {
      {"empty listing", "", Summary(0, 0, 0, 0, 0), 0},
      {"26 first", "\x1a" + entry + "\n", Summary(0, 0, 0, 0, 0), 0},
      {"only line feeds", "\n\n\n\n", Summary(0, 0, 0, 0, 4), 0},
      {"unspecified with a formula", "RN: 1 IN: a SN: MF: C UV: Unspecified\n",
       Summary(0, 0, 0, 1, 1), 0},
      {"polymer that says Unspecified", "RN: 1 MF: (C)x Unspecified UV:\n", Summary(0, 1, 0, 0, 1),
       0},
      {"lower-case unspecified is exported", "RN: 1 IN: a SN: MF: unspecified UV:\n",
       Summary(1, 0, 0, 0, 1), size + 10},
      {"MF:( without space is no polymer", "RN: 1 IN: a SN: MF:(C)x UV:\n", Summary(1, 0, 0, 0, 1),
       size + 2},
      {"complex", "RN: 1 IN: a SN: MF: C.Na UV:\n", Summary(1, 0, 1, 0, 1), size - 1},
      {"last line without line feed", entry + "\n" + entry, Summary(2, 0, 0, 0, 2), 2 * size},
      {"last line cut by 26", entry + "\n" + entry + "\x1a" + entry + "\n", Summary(2, 0, 0, 0, 2),
       2 * size},
  };
  for (const auto& c : kCases) {
    ScratchFolder folder;
    WriteFile(InventoryFileName, c.listing);
    ASSERT_EQ(RunConversion(), RunOutcome::Finished) << c.what;
    EXPECT_EQ(SummaryWithoutDate(), c.summary) << c.what;
    EXPECT_EQ(fs::file_size(LibraryFileName), c.library_size) << c.what;
  }
}

TEST(ConversionRunTest, SecondRunReplacesBothOutputs) {
  ScratchFolder folder;
  WriteFile(InventoryFileName, "RN: 1 IN: a SN: MF: C UV:\n");
  ASSERT_EQ(RunConversion(), RunOutcome::Finished);
  // The large old library shows that the second run empties its output rather than overwriting
  // only its start.
  WriteFile(LibraryFileName, std::string(100000, 'x'));
  // One blank line: examined once, nothing exported, so the library becomes empty.
  WriteFile(InventoryFileName, "\n");
  ASSERT_EQ(RunConversion(), RunOutcome::Finished);
  EXPECT_EQ(fs::file_size(LibraryFileName), 0u);
  EXPECT_EQ(SummaryWithoutDate(), Summary(0, 0, 0, 0, 1));
}

TEST(ConversionRunTest, OptionsNameTheFilesAndReportTheRun) {
  ScratchFolder folder;
  WriteFile("in.dat", "RN: 1 IN: a SN: MF: C.H UV:\n\n");
  RunOptions options;
  options.listing = "in.dat";
  options.library = "out.jdx";
  options.summary_path = "out.txt";
  options.end_records = true;
  RunResult result;
  ASSERT_EQ(RunConversion(options, &result), RunOutcome::Finished);
  EXPECT_EQ(result.tally.examined, 2);
  EXPECT_EQ(result.tally.complex, 1);
  EXPECT_EQ(result.summary_text, ReadFile("out.txt"));
  const std::string library = ReadFile("out.jdx");
  // With end_records, the entry's last data line is followed by "##END=", both ending in CR LF.
  EXPECT_EQ(library.substr(library.size() - 19), "  2  1000\r\n##END=\r\n");
  // Named outputs leave the default names alone.
  EXPECT_FALSE(Exists(LibraryFileName));
}

TEST(ConversionRunTest, KeptReportRowsAreTheReportsFirstRows) {
  ScratchFolder folder;
  std::string listing;
  // One line in three is a complex with a byte outside ASCII in its name, ten in all; the other
  // twenty are polymers.
  for (int i = 0; i < 30; ++i)
    listing +=
        i % 3 ? "RN: 50-00-0 IN: a SN: MF: (C)x UV:\n" : "RN: 1 IN: b\xe9 SN: MF: C.Na UV:\n";
  WriteFile(InventoryFileName, listing);
  RunOptions options;
  options.kept_report_rows = 4;
  RunResult without_report;
  // Kept rows are taken even with no report file, and compared below with the file's rows.
  ASSERT_EQ(RunConversion(options, &without_report), RunOutcome::Finished);
  options.line_report = "report.tsv";
  RunResult with_report;
  ASSERT_EQ(RunConversion(options, &with_report), RunOutcome::Finished);
  const std::string report = ReadFile("report.tsv");
  // The first line of the report is its header, skipped; the next four rows are the ones kept.
  std::size_t start = report.find('\n') + 1;
  std::size_t end = start;
  for (int row = 0; row < 4; ++row) end = report.find('\n', end) + 1;
  EXPECT_EQ(with_report.report_rows, report.substr(start, end - start));
  EXPECT_EQ(without_report.report_rows, with_report.report_rows);
  EXPECT_EQ(without_report.reasons.formula_cut, 10);
  EXPECT_EQ(without_report.tally.labelled, 30);
  // Twenty polymers; the ten complex lines are each counted for a dropped byte and a cut formula.
  EXPECT_EQ(ReasonTalliesJson(without_report, false),
            "[[\"polymer\", 20], [\"unspecified\", 0], [\"no formula\", 0], "
            "[\"empty name\", 0], [\"empty registry number\", 0], [\"empty formula\", 0], "
            "[\"bytes dropped\", 10], [\"written as ASCII\", 0], [\"$$ in a field\", 0], "
            "[\"formula cut\", 10], [\"formulas disagree\", 0], [\"formula not understood\", 0], "
            "[\"not in Hill order\", 0], [\"registry number check digit\", 0], "
            "[\"registry number rebuilt\", 0]]");
}

// Each reason on as many lines as its place in the table, so that two
// reasons whose counts were exchanged differ; the counts read by the names
// a caller of RunResult uses, and by the names --json gives.
TEST(ConversionRunTest, EachReasonIsCountedUnderItsOwnName) {
  ScratchFolder folder;
  const struct {
    const char* line;
    int times;
  } kLines[] = {
      {"RN: 50-00-0 IN:  SN: MF: CH2O UV:", 1},          // empty name
      {"RN:  IN: Formaldehyde SN: MF: CH2O UV:", 2},     // empty registry number
      {"RN: 50-00-0 IN: Dot SN: MF: . UV:", 3},          // empty formula, cut, not understood
      {"RN: 50-00-0 IN: Bell\x07 SN: MF: CH2O UV:", 4},  // bytes dropped
      {"RN: 50-00-0 IN: A$$B SN: MF: CH2O UV:", 5},      // $$ in a field
      {"RN: 7758-99-8 IN: Hydrate SN: MF: CuO4S.5H2O UV:", 6},  // formula cut
      {"RN: 50-00-0 IN: Unknown SN: MF: C2Xx UV:", 7},          // formula not understood
      {"RN: 127-09-3 IN: Salt SN: MF: C2H4O2.xNa UV:", 8},      // cut, no molecular weight
      {"RN: 7440-26-8 IN: Technetium SN: MF: Tc UV:", 10},      // no standard atomic weight
      {"RN: 50-00-1 IN: Check SN: MF: CH2O UV:", 9},            // registry number check digit
  };
  std::string listing;
  for (const auto& l : kLines)
    for (int i = 0; i < l.times; ++i) listing += std::string(l.line) + "\n";
  WriteFile(InventoryFileName, listing);
  RunOptions options;
  options.format = LibraryFormat::kJcamp;
  options.count_reasons = true;
  RunResult result;
  ASSERT_EQ(RunConversion(options, &result), RunOutcome::Finished);
  const ReasonCounts& r = result.reasons;
  EXPECT_EQ(r.empty_name, 1);
  EXPECT_EQ(r.empty_registry_number, 2);
  EXPECT_EQ(r.empty_formula, 3);
  EXPECT_EQ(r.bytes_dropped, 4);
  EXPECT_EQ(r.comment_mark, 5);
  EXPECT_EQ(r.formula_cut, 3 + 6 + 8);
  EXPECT_EQ(r.formula_not_understood, 3 + 7);
  EXPECT_EQ(r.no_molecular_weight, 8);
  EXPECT_EQ(r.no_standard_atomic_weight, 10);
  EXPECT_EQ(r.registry_number_check_digit, 9);
  EXPECT_EQ(RunCountsJson(result),
            "\"exported\": 55, \"polymers\": 0, \"complex\": 17, \"unspecified\": 0, "
            "\"examined\": 55, \"not_exported_no_formula\": 0, "
            "\"not_exported_no_registry_number\": 0, \"not_exported_malformed\": 0, "
            "\"labelled\": 55, \"active\": 0, \"inactive\": 0, \"uvcb\": 0, "
            "\"formulas_unmatched\": 0, \"formulas_conflicting\": 0, "
            "\"empty_name\": 1, \"empty_registry_number\": 2, \"empty_formula\": 3, "
            "\"bytes_dropped\": 4, \"written_as_ascii\": 0, \"comment_mark\": 5, "
            "\"formula_cut\": 17, \"formulas_disagree\": 0, "
            "\"formula_not_understood\": 10, \"no_molecular_weight\": 8, "
            "\"no_standard_atomic_weight\": 10, \"charge_of_the_metal_unknown\": 0, "
            "\"non_integral_count\": 0, \"not_in_hill_order\": 0, "
            "\"registry_number_check_digit\": 9, \"registry_number_rebuilt\": 0");
}

// The reasons only a table gives, each on as many rows as its place here.
TEST(ConversionRunTest, EachReasonOfATableIsCountedUnderItsOwnName) {
  ScratchFolder folder;
  // A table, not a listing: its CASRN and ChemName columns name each row, and formulas come from
  // the formula table.
  std::string table = "CASRN,casregno,ChemName\n";
  for (int i = 0; i < 1; ++i) table += "50-00-0,50000,\xc2\xb5-Oxo\n";        // written as ASCII
  for (int i = 0; i < 2; ++i) table += "1975-09-02,75092,Dichloromethane\n";  // rebuilt
  for (int i = 0; i < 3; ++i) table += "64-17-5,64175,Ethanol\n";             // formulas disagree
  WriteFile(InventoryFileName, table);
  // Two different formulas for 64-17-5: formulas_disagree counts the three rows that use it,
  // formulas_conflicting the one registry number.
  WriteFile("formulas.csv", "CAS,MF\n64-17-5,C2H6O\n64-17-5,C2H5OH\n75-09-2,CH2Cl2\n");
  RunOptions options;
  options.count_reasons = true;
  options.formulas = "formulas.csv";
  RunResult result;
  ASSERT_EQ(RunConversion(options, &result), RunOutcome::Finished);
  EXPECT_EQ(result.reasons.written_as_ascii, 1);
  EXPECT_EQ(result.reasons.registry_number_rebuilt, 2);
  EXPECT_EQ(result.reasons.formulas_disagree, 3);
  EXPECT_EQ(result.formulas_conflicting, 1);
  const std::string json = RunCountsJson(result);
  for (const char* member : {"\"written_as_ascii\": 1", "\"registry_number_rebuilt\": 2",
                             "\"formulas_disagree\": 3", "\"formulas_conflicting\": 1"})
    EXPECT_NE(json.find(member), std::string::npos) << member;
}

// Only RN:, IN: and MF: count as labels; lines holding just SN: or UV: and binary data count none,
// and LooksLikeNoListing holds exactly where the count is zero.
TEST(ConversionRunTest, LinesWithoutAnyLabelAreNoListing) {
  const struct {
    const char* listing;
    std::int64_t labelled;
  } kCases[] = {
      {"", 0},
      {"\x89PNG\r\n\x1a\n", 0},
      {"no label here\nUV: Unspecified\nSN: only a synonym\n", 0},
      {"text\nRN: 1\n", 1},
      {"IN: a name\nMF: C\nRN: 1 IN: a SN: MF: C UV:\n", 3},
  };
  for (const auto& c : kCases) {
    ScratchFolder folder;
    WriteFile(InventoryFileName, c.listing);
    RunResult result;
    ASSERT_EQ(RunConversion(RunOptions{}, &result), RunOutcome::Finished);
    EXPECT_EQ(result.tally.labelled, c.labelled) << c.listing;
    EXPECT_EQ(LooksLikeNoListing(result.tally), c.labelled == 0) << c.listing;
  }
  EXPECT_EQ(NoListingWarning("a.png"),
            "No line of a.png looked like a listing (RN: ... IN: ... MF: ...), nor was it an "
            "inventory table (CSV with the columns CASRN and ChemName): is it the right file?");
}

TEST(ConversionRunTest, SummaryThatCannotBeOpenedLeavesTheLibraryAsItWas) {
  ScratchFolder folder;
  WriteFile(InventoryFileName, "RN: 1 IN: a SN: MF: C UV:\n");
  WriteFile(LibraryFileName, "previous run");
  // The summary cannot be opened while it is a folder; since all outputs are opened before any is
  // emptied, the library keeps its earlier contents.
  fs::create_directory(SummaryFileName);
  EXPECT_THROW(RunConversion(), IoFailure);
  EXPECT_EQ(ReadFile(LibraryFileName), "previous run");
  EXPECT_TRUE(fs::is_directory(SummaryFileName));
}

}  // namespace
}  // namespace tsca
