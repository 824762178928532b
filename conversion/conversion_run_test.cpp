#include "conversion/conversion_run.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <set>

#include "conversion/io_failure.h"
#include "conversion/short_date.h"
#include "conversion/test_support.h"

namespace tsca {
namespace {

namespace fs = std::filesystem;
using testing::Exists;
using testing::ReadFile;
using testing::ScratchFolder;
using testing::WriteFile;

// The library entry of "RN: 1 IN: a SN: MF: C UV:".
constexpr std::size_t kEntrySize = 328;

std::string TodayLine() {
  const RegionalSettings& regional = StartupRegionalSettings();
  return "TSCA DATA RUN ON " +
         FormatShortDate(regional.pattern, regional.separator, regional.names,
                         Today()) +
         "\r\n";
}

std::string Summary(std::int64_t exported, std::int64_t polymers,
                    std::int64_t complex, std::int64_t unspecified,
                    std::int64_t examined) {
  return FormatRunSummary({examined, polymers, unspecified, exported, complex},
                          "DATE");
}

// The summary with its date line replaced, so it compares across days.
std::string SummaryWithoutDate() {
  std::string text = ReadFile(SummaryFileName);
  const std::size_t end = text.find("\r\n");
  if (end == std::string::npos) return text;
  EXPECT_EQ(text.substr(0, end + 2), TodayLine());
  return "TSCA DATA RUN ON DATE" + text.substr(end);
}

TEST(ConversionRunTest, SampleListingMatchesTheGoldenFiles) {
  const std::string source = TSCA_SOURCE_DIR;
  ScratchFolder folder;
  fs::copy_file(source + "/examples/tscainv.dat", InventoryFileName);
  ASSERT_EQ(RunConversion(), RunOutcome::Finished);
  EXPECT_EQ(ReadFile(LibraryFileName), ReadFile(source + "/tests/golden/tsca.hpj"));
  std::string golden = ReadFile(source + "/tests/golden/tsca.txt");
  golden.replace(0, golden.find("\r\n"), "TSCA DATA RUN ON DATE");
  EXPECT_EQ(SummaryWithoutDate(), golden);
}

TEST(ConversionRunTest, LineKindsAndCounts) {
  const std::string entry = "RN: 1 IN: a SN: MF: C UV:";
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
      {"unspecified with a formula",
       "RN: 1 IN: a SN: MF: C UV: Unspecified\n", Summary(0, 0, 0, 1, 1), 0},
      {"polymer that says Unspecified", "RN: 1 MF: (C)x Unspecified UV:\n",
       Summary(0, 1, 0, 0, 1), 0},
      {"lower-case unspecified is exported",
       "RN: 1 IN: a SN: MF: unspecified UV:\n", Summary(1, 0, 0, 0, 1), size + 10},
      {"MF:( without space is no polymer", "RN: 1 IN: a SN: MF:(C)x UV:\n",
       Summary(1, 0, 0, 0, 1), size + 2},
      {"complex", "RN: 1 IN: a SN: MF: C.Na UV:\n", Summary(1, 0, 1, 0, 1), size - 1},
      {"last line without line feed", entry + "\n" + entry,
       Summary(2, 0, 0, 0, 2), 2 * size},
      {"last line cut by 26", entry + "\n" + entry + "\x1a" + entry + "\n",
       Summary(2, 0, 0, 0, 2), 2 * size},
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
  WriteFile(LibraryFileName, std::string(100000, 'x'));
  WriteFile(InventoryFileName, "\n");
  ASSERT_EQ(RunConversion(), RunOutcome::Finished);
  EXPECT_EQ(fs::file_size(LibraryFileName), 0u);
  EXPECT_EQ(SummaryWithoutDate(), Summary(0, 0, 0, 0, 1));
}

TEST(ConversionRunTest, OptionsNameTheFilesAndReportTheRun) {
  ScratchFolder folder;
  WriteFile("in.dat", "RN: 1 IN: a SN: MF: C.H UV:\n\n");
  RunOptions options;
  options.inventory = "in.dat";
  options.library = "out.jdx";
  options.summary = "out.txt";
  options.end_records = true;
  RunReport report;
  ASSERT_EQ(RunConversion(options, &report), RunOutcome::Finished);
  EXPECT_EQ(report.tally.examined, 2);
  EXPECT_EQ(report.tally.complex, 1);
  EXPECT_EQ(report.summary, ReadFile("out.txt"));
  const std::string library = ReadFile("out.jdx");
  EXPECT_EQ(library.substr(library.size() - 19), "  2  1000\r\n##END=\r\n");
  EXPECT_FALSE(Exists(LibraryFileName));
}

}  // namespace
}  // namespace tsca
