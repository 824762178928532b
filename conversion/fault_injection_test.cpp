// The run and the file layer over the fault-injecting file system: every
// call failed in turn, writes that reach the file only in part, and the
// sizes and order of the calls the system sees.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "conversion/conversion_run.h"
#include "conversion/platform/fault_file_system.h"
#include "conversion/platform/io_failure.h"
#include "conversion/platform/text_file.h"

namespace tsca {
namespace {

using fault::Call;
using fault::Op;

// Enough lines that the listing takes two buffers and the library sixteen.
std::string Listing() {
  std::string listing;
  for (int i = 0; i < 5000; ++i) listing += "RN: 1 IN: a SN: MF: C UV:\n";
  return listing;
}

// The index (1-based) of the first call of `op`, 0 when there is none.
std::size_t FirstCall(const std::vector<Call>& calls, Op op, const std::string& name) {
  for (std::size_t i = 0; i < calls.size(); ++i)
    if (calls[i].op == op && calls[i].name == name) return i + 1;
  return 0;
}

struct CleanRun {
  std::vector<Call> calls;
  std::string library;
};

// Puts the listing, and the outputs of an earlier run where asked.
void Arrange(const std::string& listing, bool earlier_run) {
  fault::Reset();
  fault::PutFile(InventoryFileName, listing);
  if (earlier_run) {
    fault::PutFile(LibraryFileName, "earlier library");
    fault::PutFile(SummaryFileName, "earlier summary");
  }
}

CleanRun RunWithoutFaults(const std::string& listing, bool earlier_run = false) {
  Arrange(listing, earlier_run);
  EXPECT_EQ(RunConversion(), RunOutcome::Finished);
  return {fault::Calls(), *fault::FileBytes(LibraryFileName)};
}

TEST(FaultInjectionTest, RunFailingAtEachCallReportsItAndLeavesNoSummaryToTrust) {
  const std::string listing = Listing();
  for (bool earlier_run : {false, true}) {
    const CleanRun clean = RunWithoutFaults(listing, earlier_run);
    const std::size_t claim = FirstCall(clean.calls, Op::kTruncate, SummaryFileName);
    ASSERT_GT(claim, 0u);
    ASSERT_GT(clean.calls.size(), claim + 16);
    for (std::size_t n = 1; n <= clean.calls.size(); ++n) {
      SCOPED_TRACE("call " + std::to_string(n) + (earlier_run ? " over an earlier run" : ""));
      Arrange(listing, earlier_run);
      fault::FailCall(n, EIO);
      try {
        RunConversion();
        ADD_FAILURE() << "the run succeeded";
      } catch (const IoFailure& failure) {
        EXPECT_EQ(failure.code(), EIO);
        EXPECT_STREQ(failure.what(), "I/O error 5");
      }
      const std::optional<std::string> library = fault::FileBytes(LibraryFileName);
      const std::optional<std::string> summary = fault::FileBytes(SummaryFileName);
      if (n <= claim) {
        // Stopped before anything was emptied: the earlier outputs stand,
        // and what this run created is gone.
        EXPECT_EQ(library,
                  earlier_run ? std::optional<std::string>("earlier library") : std::nullopt);
        EXPECT_EQ(summary,
                  earlier_run ? std::optional<std::string>("earlier summary") : std::nullopt);
        continue;
      }
      EXPECT_EQ(summary, "");
      // As far as it got, unless the failure kept it from being emptied.
      if (library && library != "earlier library") {
        EXPECT_EQ(clean.library.compare(0, library->size(), *library), 0)
            << "the library is not a start of the whole one";
      }
    }
  }
}

TEST(FaultInjectionTest, ListingAndLibraryMoveInWholeBuffersAndTheSummaryLast) {
  // The sizes the system is defined with, written out: a test against the
  // constants themselves would pass whatever they were changed to.
  constexpr std::size_t kInventoryBufferSize = 102400;
  constexpr std::size_t kLibraryBufferSize = 102400;
  const CleanRun clean = RunWithoutFaults(Listing());
  const std::vector<Call> reads = fault::CallsOf(Op::kRead, InventoryFileName);
  ASSERT_EQ(reads.size(), 3u);  // two buffers, then the end
  for (const Call& read : reads) EXPECT_EQ(read.size, kInventoryBufferSize);

  const std::vector<Call> entries = fault::CallsOf(Op::kWrite, LibraryFileName);
  ASSERT_EQ(entries.size(), clean.library.size() / kLibraryBufferSize + 1);
  for (std::size_t i = 0; i + 1 < entries.size(); ++i)
    EXPECT_EQ(entries[i].size, kLibraryBufferSize);
  EXPECT_EQ(entries.back().size, clean.library.size() % kLibraryBufferSize);

  // The summary in one write, whatever its length, so that no kill
  // between two writes can leave it cut inside a count.
  const std::vector<Call> summary = fault::CallsOf(Op::kWrite, SummaryFileName);
  ASSERT_EQ(summary.size(), 1u);
  EXPECT_EQ(summary[0].size, fault::FileBytes(SummaryFileName)->size());

  // The emptied summary is on the disk before the library is emptied.
  const std::size_t summary_emptied = FirstCall(clean.calls, Op::kTruncate, SummaryFileName);
  const std::size_t emptied_synced = FirstCall(clean.calls, Op::kSync, SummaryFileName);
  EXPECT_LT(summary_emptied, emptied_synced);
  EXPECT_LT(emptied_synced, FirstCall(clean.calls, Op::kTruncate, LibraryFileName));

  // The summary vouches for a library that is whole, on the disk and
  // closed, and the run ends once the summary is on the disk too, its
  // entry and the library's in the folder.
  const std::size_t summary_written = FirstCall(clean.calls, Op::kWrite, SummaryFileName);
  const std::size_t library_synced = FirstCall(clean.calls, Op::kSync, LibraryFileName);
  ASSERT_GT(library_synced, 0u);
  EXPECT_LT(library_synced, FirstCall(clean.calls, Op::kClose, LibraryFileName));
  EXPECT_LT(FirstCall(clean.calls, Op::kSyncFolder, LibraryFileName), summary_written);
  EXPECT_GT(summary_written, FirstCall(clean.calls, Op::kClose, LibraryFileName));
  std::size_t summary_synced = 0;
  for (std::size_t i = summary_written; i < clean.calls.size() && !summary_synced; ++i)
    if (clean.calls[i].op == Op::kSync && clean.calls[i].name == SummaryFileName)
      summary_synced = i + 1;
  EXPECT_GT(summary_synced, summary_written);
  EXPECT_LT(summary_synced, FirstCall(clean.calls, Op::kClose, SummaryFileName));
  EXPECT_EQ(clean.calls.back().op, Op::kSyncFolder);
  EXPECT_EQ(clean.calls.back().name, SummaryFileName);
}

TEST(FaultInjectionTest, PartialWriteNeitherRepeatsNorLosesBytes) {
  const std::string text = "0123456789abcdefghijklmnopqrstuvwxyz";
  for (std::size_t partial : {0, 1, 5, 7}) {
    SCOPED_TRACE("partial " + std::to_string(partial));
    fault::Reset();
    OutputFile out("out", 8);
    // The open and the query, then the first buffer's write.
    fault::FailCall(3, ENOSPC, partial);
    EXPECT_THROW(out.Write(text), IoFailure);
    out.Write(text.substr(8));
    out.Close();
    EXPECT_EQ(fault::FileBytes("out"), text);
  }
}

// A listing another program cuts, grows or writes anew while the run reads
// it: the run fails naming it, and no summary vouches for the library.
TEST(FaultInjectionTest, AListingThatChangesDuringTheRunFailsIt) {
  const std::string listing = Listing();
  const CleanRun clean = RunWithoutFaults(listing);
  std::vector<std::size_t> reads;
  for (std::size_t i = 0; i < clean.calls.size(); ++i)
    if (clean.calls[i].op == Op::kRead && clean.calls[i].name == InventoryFileName)
      reads.push_back(i + 1);
  ASSERT_GE(reads.size(), 2u);
  std::string rewritten = listing;
  rewritten[10] = 'b';
  for (const auto& [then, words] :
       {std::pair{listing.substr(0, listing.size() / 3), "cut short"},
        std::pair{listing + listing, "grown"}, std::pair{rewritten, "written anew"}}) {
    Arrange(listing, true);
    fault::ChangeFileBefore(reads[1], InventoryFileName, then);
    try {
      RunConversion();
      ADD_FAILURE() << words;
    } catch (const IoFailure& failure) {
      EXPECT_EQ(std::string(failure.what()), std::string(InventoryFileName) +
                                                 ": changed while the run read it (" + words +
                                                 "): convert it again once no program writes it");
    }
    EXPECT_EQ(*fault::FileBytes(SummaryFileName), "") << words;
  }
}

}  // namespace
}  // namespace tsca
