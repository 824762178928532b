#include "conversion/run_outputs.h"

#include <gtest/gtest.h>

#include "conversion/io_failure.h"
#include "conversion/test_support.h"

namespace tsca {
namespace {

using Role = RunOutputs::Role;
using testing::Exists;
using testing::ReadFile;
using testing::WriteFile;

TEST(RunOutputsTest, RunStoppedBeforeTheClaimRemovesOnlyWhatItCreated) {
  testing::ScratchFolder folder;
  WriteFile("old.hpj", "previous library");
  {
    RunOutputs outputs;
    outputs.Open(Role::kLibrary, "old.hpj", 128).Write("new entry");
    outputs.Open(Role::kSummary, "new.txt", 128);
    EXPECT_TRUE(Exists("new.txt"));
  }
  EXPECT_EQ(ReadFile("old.hpj"), "previous library");
  EXPECT_FALSE(Exists("new.txt"));
}

TEST(RunOutputsTest, FailedRunKeepsItsLibraryAndEmptiesItsSummary) {
  testing::ScratchFolder folder;
  WriteFile("tsca.txt", "an earlier summary");
  {
    RunOutputs outputs;
    OutputFile& library = outputs.Open(Role::kLibrary, "tsca.hpj", 128);
    // Small enough that part of the summary reaches the file before the end.
    OutputFile& summary = outputs.Open(Role::kSummary, "tsca.txt", 4);
    outputs.Claim();
    EXPECT_EQ(ReadFile("tsca.txt"), "");
    library.Write("entry");
    summary.Write("Total examined: 1234");
    EXPECT_FALSE(ReadFile("tsca.txt").empty());
  }
  EXPECT_EQ(ReadFile("tsca.hpj"), "entry");
  EXPECT_EQ(ReadFile("tsca.txt"), "");
}

TEST(RunOutputsTest, SummaryWhoseCloseCameBeforeTheFailureIsEmptiedToo) {
  testing::ScratchFolder folder;
  {
    RunOutputs outputs;
    outputs.Open(Role::kLibrary, "tsca.hpj", 128);
    OutputFile& summary = outputs.Open(Role::kSummary, "tsca.txt", 128);
    outputs.Claim();
    summary.Write("a whole summary");
    outputs.Close(summary);
  }
  EXPECT_EQ(ReadFile("tsca.txt"), "");
}

TEST(RunOutputsTest, OutputHeldByAnotherRunIsRefusedAndNeverRemoved) {
  testing::ScratchFolder folder;
  {
    RunOutputs outputs;
    // This run creates the file; another opens it after and locks it first.
    outputs.Open(Role::kLibrary, "out", 128);
    OutputFile holder("out", 128);
    ASSERT_TRUE(holder.TryLock());
    try {
      outputs.Claim();
      ADD_FAILURE() << "claimed a file another run holds";
    } catch (const IoFailure& failure) {
      EXPECT_STREQ(failure.what(), "out: is being written by another run");
    }
    holder.Write("other run");
    holder.Close();
  }
  EXPECT_EQ(ReadFile("out"), "other run");
}

TEST(RunOutputsTest, RunHeldOffByALockedOutputTouchesNothing) {
  testing::ScratchFolder folder;
  WriteFile(InventoryFileName, "RN: 1 IN: a SN: MF: C UV:\n");
  WriteFile(LibraryFileName, "previous library");
  OutputFile holder(SummaryFileName, 128);
  ASSERT_TRUE(holder.TryLock());
  EXPECT_THROW(RunConversion(), IoFailure);
  EXPECT_EQ(ReadFile(LibraryFileName), "previous library");
  EXPECT_TRUE(Exists(SummaryFileName));
}

}  // namespace
}  // namespace tsca
