/*
 * Tests RunOutputs, which opens a run's library, summary and report files and decides what each is
 * left as when the run ends or stops. The order the tests use is Open for each output, then Claim,
 * then writes, then Complete with the summary's text. Claim moves every output from kOpened to
 * kEmptied, and Complete moves each to kClosed. A RunOutputs destroyed before Complete leaves each
 * file as LeftBehind rules from its role, its state and whether the run created it. Each test
 * works in its own ScratchFolder and checks the files' bytes on disk.
 */
#include "conversion/run_outputs.h"

#include <gtest/gtest.h>

#include "conversion/platform/io_failure.h"
#include "conversion/test_support.h"

namespace tsca {
namespace {

using Role = RunOutputs::Role;

// Without Claim, the library opened over an existing file keeps its old bytes although an entry
// was written to it. The summary this run created is removed when `outputs` goes out of scope.
TEST(RunOutputsTest, RunStoppedBeforeTheClaimRemovesOnlyWhatItCreated) {
  testing::ScratchFolder folder;
  WriteFile("old.hpj", "previous library");
  {
    RunOutputs outputs;
    // The written entry never reaches old.hpj, as the check after the scope shows.
    outputs.Open(Role::kLibrary, "old.hpj", 128).Write("new entry");
    outputs.Open(Role::kSummary, "new.txt", 128);
    // Open has already created the file; that the run created it is what makes it removable later.
    EXPECT_TRUE(Exists("new.txt"));
  }
  EXPECT_EQ(ReadFile("old.hpj"), "previous library");
  EXPECT_FALSE(Exists("new.txt"));
}

// After Claim, a run stopped before Complete keeps the library with what was written to it. It
// leaves the summary empty, even the part a small buffer already flushed.
TEST(RunOutputsTest, FailedRunKeepsItsLibraryAndEmptiesItsSummary) {
  testing::ScratchFolder folder;
  WriteFile("tsca.txt", "an earlier summary");
  {
    RunOutputs outputs;
    OutputFile& library = outputs.Open(Role::kLibrary, "tsca.hpj", 128);
    // Small enough that part of the summary reaches the file before the end.
    OutputFile& summary = outputs.Open(Role::kSummary, "tsca.txt", 4);
    outputs.Claim();
    // Claim empties the earlier summary at once, before anything is written to it.
    EXPECT_EQ(ReadFile("tsca.txt"), "");
    library.Write("entry");
    summary.Write("Total examined: 1234");
    // The 20 bytes of text exceed the 4-byte buffer, so some of them are on disk before the scope
    // ends.
    EXPECT_FALSE(ReadFile("tsca.txt").empty());
  }
  // The library keeps "entry" although Complete was never called.
  EXPECT_EQ(ReadFile("tsca.hpj"), "entry");
  EXPECT_EQ(ReadFile("tsca.txt"), "");
}

// LeftBehind depends only on its three arguments. The table covers each group: unclaimed, held
// elsewhere, claimed by role, and done.
TEST(RunOutputsTest, WhatAStoppedRunLeavesFollowsFromTheStateAlone) {
  using enum OutputState;
  constexpr Role kLibrary = Role::kLibrary, kReport = Role::kReport, kSummary = Role::kSummary;
  const struct {
    Role role;
    OutputState state;
    bool created;
    Leaving left;
  } kCases[] = {
      // Not claimed: untouched, and gone again where the run created it.
      {kLibrary, kOpened, false, Leaving::kDiscard},
      {kSummary, kOpened, true, Leaving::kRemove},
      {kReport, kLocked, true, Leaving::kRemove},
      {kSummary, kLocked, false, Leaving::kDiscard},
      // Another run's, whoever created it.
      {kLibrary, kHeldElsewhere, true, Leaving::kDiscard},
      {kSummary, kHeldElsewhere, true, Leaving::kDiscard},
      // Claimed: a library or report keeps what was written of it...
      {kLibrary, kBorrowed, false, Leaving::kKeep},
      {kReport, kEmptied, true, Leaving::kKeep},
      {kLibrary, kSynced, false, Leaving::kKeep},
      // ...a summary the run emptied vouches for nothing, at any step
      // before it is closed, and one it borrowed keeps what it had.
      {kSummary, kEmptied, false, Leaving::kEmpty},
      {kSummary, kWritten, true, Leaving::kEmpty},
      {kSummary, kSynced, false, Leaving::kEmpty},
      {kSummary, kBorrowed, false, Leaving::kDiscard},
      // Done.
      {kLibrary, kClosed, true, Leaving::kNothing},
      {kSummary, kClosed, true, Leaving::kNothing},
      {kSummary, kLeft, false, Leaving::kNothing},
  };
  // Role, state and the created flag are printed as numbers so a failing row can be identified.
  for (const auto& c : kCases)
    EXPECT_EQ(LeftBehind(c.role, c.state, c.created), c.left)
        << static_cast<int>(c.role) << " " << static_cast<int>(c.state) << " " << c.created;
}

// Checks the states before Claim, after Claim and after Complete. Complete writes the summary's
// text and closes every file, including the library and report written earlier.
TEST(RunOutputsTest, EveryOutputIsClosedDurablyBeforeTheSummaryAndOnlyThenComplete) {
  testing::ScratchFolder folder;
  RunOutputs outputs;
  OutputFile& library = outputs.Open(Role::kLibrary, "tsca.hpj", 128);
  OutputFile& summary = outputs.Open(Role::kSummary, "tsca.txt", 128);
  OutputFile& report = outputs.Open(Role::kReport, "report.tsv", 128);
  for (const OutputFile* file : {&library, &summary, &report})
    EXPECT_EQ(outputs.StateOf(*file), OutputState::kOpened);
  outputs.Claim();
  for (const OutputFile* file : {&library, &summary, &report})
    EXPECT_EQ(outputs.StateOf(*file), OutputState::kEmptied);
  // A claimed library reports itself rewritable.
  EXPECT_TRUE(outputs.Rewritable(library));
  library.Write("entry");
  report.Write("row");
  outputs.Complete("a whole summary");
  for (const OutputFile* file : {&library, &summary, &report}) {
    EXPECT_EQ(outputs.StateOf(*file), OutputState::kClosed);
    EXPECT_FALSE(file->is_open());
  }
  EXPECT_EQ(ReadFile("tsca.hpj"), "entry");
  EXPECT_EQ(ReadFile("report.tsv"), "row");
  EXPECT_EQ(ReadFile("tsca.txt"), "a whole summary");
}

// The file is created by this run but locked first by another OutputFile. Claim throws IoFailure
// naming the file, and destroying `outputs` afterwards does not remove it, so the holder's bytes
// survive.
TEST(RunOutputsTest, OutputHeldByAnotherRunIsRefusedAndNeverRemoved) {
  testing::ScratchFolder folder;
  {
    RunOutputs outputs;
    // This run creates the file; another opens it after and locks it first.
    outputs.Open(Role::kLibrary, "out", 128);
    // A second OutputFile on the same path takes the lock before this run's Claim.
    OutputFile holder("out", 128);
    ASSERT_TRUE(holder.TryLock());
    try {
      outputs.Claim();
      ADD_FAILURE() << "claimed a file another run holds";
    } catch (const IoFailure& failure) {
      // The message is the path, then ": is being written by another run".
      EXPECT_STREQ(failure.what(), "out: is being written by another run");
    }
    holder.Write("other run");
    holder.Close();
  }
  EXPECT_EQ(ReadFile("out"), "other run");
}

// With the summary locked elsewhere, RunConversion throws without touching the existing library,
// and the locked summary still exists.
TEST(RunOutputsTest, RunHeldOffByALockedOutputTouchesNothing) {
  testing::ScratchFolder folder;
  // A one-line listing gives the conversion something to convert.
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
