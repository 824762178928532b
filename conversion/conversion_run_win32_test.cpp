// The run's file failures and aliases with Windows' own codes and links.
#include <windows.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "conversion/conversion_run.h"
#include "conversion/platform/io_failure.h"
#include "conversion/test_support.h"

namespace tsca {
namespace {

namespace fs = std::filesystem;

// Each case sets up one obstacle in a fresh scratch folder, expects the run to throw IoFailure,
// and compares the failure's text, path included, with the report the case gives.
TEST(ConversionRunTest, FailuresCarryWindowsCodes) {
  const struct {
    const char* what;
    void (*arrange)();
    RunOptions options;
    const char* report;
  } kCases[] = {
      {"library is a folder",
       [] { fs::create_directory(LibraryFileName); },
       {},
       "tsca.hpj: File access denied"},
      {"summary is a folder",
       [] { fs::create_directory(SummaryFileName); },
       {},
       "tsca.txt: File access denied"},
      {"library in a missing folder", [] {}, OptionsWritingTo("missing\\tsca.hpj"),
       "missing\\tsca.hpj: Invalid filename"},
      {"library a hard link of the listing",
       [] { CreateHardLinkW(L"tsca.hpj", L"tscainv.dat", nullptr); },
       {},
       "tsca.hpj: is the listing tscainv.dat itself"},
      {"one file for both outputs", [] {}, OptionsWritingTo("out", ".\\OUT"),
       ".\\OUT: is the library out itself"},
  };
  for (const auto& c : kCases) {
    ScratchFolder folder;
    WriteFile(InventoryFileName, "RN: 1 IN: a SN: MF: C UV:\n");
    // This runs after the listing is written, since the hard-link case links the library's name to
    // that existing file.
    c.arrange();
    try {
      RunConversion(c.options);
      // Reached only when RunConversion returns instead of throwing.
      ADD_FAILURE() << c.what << ": no failure";
    } catch (const IoFailure& failure) {
      EXPECT_EQ(FailureWithPath(failure), c.report) << c.what;
    }
    // Whatever the obstacle, even a library name that is the listing itself, the run must fail
    // without altering the listing.
    EXPECT_EQ(ReadFile(InventoryFileName), "RN: 1 IN: a SN: MF: C UV:\n") << c.what;
  }
}

}  // namespace
}  // namespace tsca
