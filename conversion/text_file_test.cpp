/*
 * Tests OutputFile's life cycle and how a run treats outputs held by someone else. A constructed
 * output leaves the file's earlier bytes alone until Claim, and Close leaves only what was written
 * after Claim. Abandon removes a file only where the object itself created it. An object destroyed
 * without Close either writes its buffer out or, with kDrop, leaves the file empty. A second
 * claimant of a held file gets an IoFailure naming the file, and a run refused that way changes
 * neither the library nor the summary.
 */
#include "conversion/text_file.h"

#include <gtest/gtest.h>

#include "conversion/io_failure.h"
#include "conversion/test_support.h"

namespace tsca {
namespace {

TEST(TextFileTest, OutputKeepsItsBytesUntilTruncated) {
  testing::ScratchFolder folder;
  testing::WriteFile("out", "previous");
  {
    OutputFile out("out", 128);
    // Opening alone leaves the earlier bytes in place; the content changes only once the file is
    // claimed and written.
    EXPECT_EQ(testing::ReadFile("out"), "previous");
    out.Claim();
    out.Write("new");
    out.Close();
  }
  EXPECT_EQ(testing::ReadFile("out"), "new");

  // Abandoning removes only a file that the object itself created.
  OutputFile("out", 128).Abandon();
  // The file already existed before this object opened it, so Abandon keeps it.
  EXPECT_TRUE(testing::Exists("out"));
  OutputFile("fresh", 128).Abandon();
  EXPECT_FALSE(testing::Exists("fresh"));
}

TEST(TextFileTest, UnclosedOutputWritesOutOrDrops) {
  testing::ScratchFolder folder;
  {
    OutputFile kept("kept", 128, OutputFile::Unclosed::kWriteOut);
    OutputFile dropped("dropped", 128, OutputFile::Unclosed::kDrop);
    kept.Write("entry");
    dropped.Write("summary");
  }
  EXPECT_EQ(testing::ReadFile("kept"), "entry");
  // The dropped file ends empty even though its object wrote to a buffer before destruction.
  EXPECT_EQ(testing::ReadFile("dropped"), "");

  // What a claimed file had already written out goes too: a summary cut
  // anywhere would read as a run's.
  {
    testing::WriteFile("partial", "an earlier summary");
    // A four-byte buffer makes the write reach the file before destruction, so the next check sees
    // bytes already written out.
    OutputFile partial("partial", 4, OutputFile::Unclosed::kDrop);
    partial.Claim();
    partial.Write("Total examined: 1234");
    EXPECT_FALSE(testing::ReadFile("partial").empty());
  }
  EXPECT_EQ(testing::ReadFile("partial"), "");
}

TEST(TextFileTest, OutputHeldByAnotherRunIsRefusedAndNeverRemoved) {
  testing::ScratchFolder folder;
  // `late` creates the file; `first` opens it after and claims it first.
  OutputFile late("out", 128);
  OutputFile first("out", 128);
  first.Claim();
  first.Write("first run");
  try {
    // Creating the file gives `late` no claim to it; the object that claimed first holds it.
    late.Claim();
    ADD_FAILURE() << "claimed a file another run holds";
  } catch (const IoFailure& failure) {
    EXPECT_STREQ(failure.what(), "out: is being written by another run");
  }
  // Although `late` created the file, abandoning it after the refused claim leaves `first`'s bytes
  // in place.
  late.Abandon();
  first.Close();
  EXPECT_EQ(testing::ReadFile("out"), "first run");
}

TEST(TextFileTest, RunHeldOffByALockedOutputTouchesNothing) {
  testing::ScratchFolder folder;
  testing::WriteFile(InventoryFileName, "RN: 1 IN: a SN: MF: C UV:\n");
  testing::WriteFile(LibraryFileName, "previous library");
  OutputFile holder(SummaryFileName, 128);
  holder.Claim();
  // The summary is held, so the run throws before it replaces the library or removes the held
  // summary.
  EXPECT_THROW(RunConversion(), IoFailure);
  EXPECT_EQ(testing::ReadFile(LibraryFileName), "previous library");
  EXPECT_TRUE(testing::Exists(SummaryFileName));
}

}  // namespace
}  // namespace tsca
