// The run's file failures, aliases and descriptors, made for real with
// POSIX means: links, devices, limits and an unprivileged user.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <set>

#include "conversion/conversion_run.h"
#include "conversion/platform/io_failure.h"
#include "conversion/test_support.h"

namespace tsca {
namespace {

namespace fs = std::filesystem;

// Counts the process's open descriptors by listing /proc/self/fd. The listing holds one descriptor
// of its own while it runs, but it does so on every call, so two counts still compare, and a
// difference means the run left a file open.
int OpenDescriptorCount() {
  int count = 0;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++count;
  }
  return count;
}

// A listing that is absent, a folder, or a dangling link gives InputMissing, and outputs from an
// earlier run keep their contents.
TEST(ConversionRunTest, MissingListingTouchesNothing) {
  ScratchFolder folder;
  EXPECT_EQ(RunConversion(), RunOutcome::InputMissing);
  EXPECT_FALSE(Exists(LibraryFileName));
  EXPECT_FALSE(Exists(SummaryFileName));

  WriteFile(LibraryFileName, "old library");
  WriteFile(SummaryFileName, "old summary");
  // A folder in the listing's place counts as no listing, not as a read failure.
  fs::create_directory(InventoryFileName);
  EXPECT_EQ(RunConversion(), RunOutcome::InputMissing);
  fs::remove(InventoryFileName);
  // The link points at a name that does not exist, so it dangles and the listing is missing again.
  fs::create_symlink("nowhere", InventoryFileName);
  EXPECT_EQ(RunConversion(), RunOutcome::InputMissing);
  EXPECT_EQ(ReadFile(LibraryFileName), "old library");
  EXPECT_EQ(ReadFile(SummaryFileName), "old summary");
}

// Runs the conversion in a child process, as an unprivileged user when the
// tests run as root, and gives back the failure's message ("" on success).
std::string RunAsUnprivilegedUser() {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return "pipe failed";
  pid_t child = fork();
  if (child == 0) {
    close(pipe_fds[0]);
    std::string message;
    // The group is dropped before the user, because once the user is 65534 the process can no
    // longer change its group; without root the file modes would not apply.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
      message = "cannot drop privileges";
    } else {
      // Counted inside the child, around the run alone, so a descriptor the run forgets to close
      // shows up in the message the parent gets back.
      const int descriptors = OpenDescriptorCount();
      try {
        RunConversion();
      } catch (const IoFailure& failure) {
        message = failure.what();
      }
      if (OpenDescriptorCount() != descriptors) message += " (descriptor leaked)";
    }
    (void)!write(pipe_fds[1], message.data(), message.size());
    // _exit skips the atexit handlers and stdio flushing that the child shares with the test
    // process.
    _exit(0);
  }
  // The parent closes its write end so that read sees end of file once the child exits; otherwise
  // the loop below would block forever.
  close(pipe_fds[1]);
  std::string message;
  char buffer[256];
  for (ssize_t got; (got = read(pipe_fds[0], buffer, sizeof buffer)) > 0;)
    message.append(buffer, static_cast<std::size_t>(got));
  close(pipe_fds[0]);
  waitpid(child, nullptr, 0);
  return message;
}

// Each case arranges one failure and gives the expected message and whether the summary exists
// afterwards; the summary is absent where the run removed the outputs it created after failing
// before the first line.
TEST(ConversionRunTest, FileFailures) {
  const struct {
    const char* what;
    std::function<void()> arrange;
    const char* message;
    bool summary_created;
  } kCases[] = {
      {"library is a folder", [] { fs::create_directory(LibraryFileName); }, "I/O error 21", false},
      {"summary is a folder", [] { fs::create_directory(SummaryFileName); }, "I/O error 21", true},
      {"library on a full device", [] { fs::create_symlink("/dev/full", LibraryFileName); },
       "I/O error 28", true},
      {"summary on a full device", [] { fs::create_symlink("/dev/full", SummaryFileName); },
       "I/O error 28", true},
      // Read before any output is opened: nothing is created.
      {"listing fails to read",
       [] {
         fs::remove(InventoryFileName);
         // The link opens as the listing, but reading it fails, before any output is opened.
         fs::create_symlink("/proc/self/mem", InventoryFileName);
       },
       "I/O error 5", false},
      {"too many open files",
       [] {
         // Room for the listing only.
         const int lowest_free = dup(0);
         // dup returns the lowest free descriptor; with the soft limit set one above it, exactly
         // one descriptor is left, which the listing takes, so opening the library fails.
         close(lowest_free);
         rlimit limit;
         getrlimit(RLIMIT_NOFILE, &limit);
         limit.rlim_cur = static_cast<rlim_t>(lowest_free) + 1;
         setrlimit(RLIMIT_NOFILE, &limit);
       },
       "Too many open files", false},
  };
  rlimit original;
  getrlimit(RLIMIT_NOFILE, &original);
  for (const auto& c : kCases) {
    ScratchFolder folder;
    // One line with every label; exported, it makes one entry of kEntrySize bytes.
    WriteFile(InventoryFileName, "RN: 1 IN: a SN: MF: C UV:\n");
    const int descriptors = OpenDescriptorCount();
    c.arrange();
    try {
      RunConversion();
      ADD_FAILURE() << c.what << ": no failure";
    } catch (const IoFailure& failure) {
      EXPECT_STREQ(failure.what(), c.message) << c.what;
    }
    // Restored before counting, because the count itself needs a free descriptor.
    setrlimit(RLIMIT_NOFILE, &original);
    EXPECT_EQ(OpenDescriptorCount(), descriptors) << c.what;
    EXPECT_EQ(Exists(SummaryFileName), c.summary_created) << c.what;
  }
}

TEST(ConversionRunTest, ReadOnlyLibraryIsAccessDenied) {
  ScratchFolder folder;
  WriteFile(InventoryFileName, "RN: 1 IN: a SN: MF: C UV:\n");
  WriteFile(LibraryFileName, "");
  // A read-only library can be refused only for a user without root, hence the child process.
  chmod(LibraryFileName, 0444);
  // The folder is opened to everyone, so the unprivileged child can create the summary and the
  // failure comes from the library's own mode alone.
  chmod(folder.path().c_str(), 0777);
  EXPECT_EQ(RunAsUnprivilegedUser(), "File access denied");
  EXPECT_FALSE(Exists(SummaryFileName));
}

TEST(ConversionRunTest, BufferedLibraryIsWrittenOutWhenTheRunFails) {
  ScratchFolder folder;
  WriteFile(InventoryFileName, "RN: 1 IN: a SN: MF: C UV:\n");
  fs::create_symlink("/dev/full", SummaryFileName);
  EXPECT_THROW(RunConversion(), IoFailure);
  // The summary fails on the full device, yet the library's buffered entry was written out.
  EXPECT_EQ(fs::file_size(LibraryFileName), kEntrySize);
}

TEST(ConversionRunTest, OutputsThatAreTheListingOrEachOtherAreRefused) {
  const std::string listing = "RN: 1 IN: a SN: MF: C UV:\n";
  const struct {
    const char* what;
    std::function<void()> arrange;
    RunOptions options;
    const char* message;
  } kCases[] = {
      {"library linked to the listing",
       [] { fs::create_symlink(InventoryFileName, LibraryFileName); },
       {},
       "tsca.hpj: is the listing tscainv.dat itself"},
      {"summary a hard link of the listing",
       [] { fs::create_hard_link(InventoryFileName, SummaryFileName); },
       {},
       "tsca.txt: is the listing tscainv.dat itself"},
      {"summary linked to the library",
       [] {
         WriteFile(LibraryFileName, "old library");
         fs::create_symlink(LibraryFileName, SummaryFileName);
       },
       {},
       "tsca.txt: is the library tsca.hpj itself"},
      {"summary linked to a library not made yet",
       [] { fs::create_symlink(LibraryFileName, SummaryFileName); },
       {},
       "tsca.txt: is the library tsca.hpj itself"},
      {"library named the listing by another path", [] {}, OptionsWritingTo("./tscainv.dat"),
       "./tscainv.dat: is the listing tscainv.dat itself"},
      {"one new file for both outputs", [] {}, OptionsWritingTo("out", "./out"),
       "./out: is the library out itself"},
  };
  for (const auto& c : kCases) {
    ScratchFolder folder;
    WriteFile(InventoryFileName, listing);
    c.arrange();
    std::set<std::string> before;
    // The folder's names before the run; compared below to show that a refused run created no
    // output.
    for (const auto& entry : fs::directory_iterator(".")) before.insert(entry.path().filename());
    const int descriptors = OpenDescriptorCount();
    try {
      RunConversion(c.options);
      ADD_FAILURE() << c.what << ": not refused";
    } catch (const IoFailure& failure) {
      EXPECT_EQ(FailureWithPath(failure), c.message) << c.what;
    }
    EXPECT_EQ(OpenDescriptorCount(), descriptors) << c.what;
    EXPECT_EQ(ReadFile(InventoryFileName), listing) << c.what;
    std::set<std::string> after;
    for (const auto& entry : fs::directory_iterator(".")) after.insert(entry.path().filename());
    EXPECT_EQ(after, before) << c.what << ": an output was created";
    // A real library file, where there is one, must keep its earlier contents; a link in its place
    // is skipped.
    if (Exists(LibraryFileName) && !fs::is_symlink(LibraryFileName)) {
      EXPECT_EQ(ReadFile(LibraryFileName), "old library") << c.what;
    }
  }
}

TEST(ConversionRunTest, CharacterDevicesServeEveryOutput) {
  ScratchFolder folder;
  WriteFile(InventoryFileName, "RN: 1 IN: a SN: MF: C UV:\n");
  // Devices are exempt from the check that two outputs are one file, so /dev/null may take both.
  EXPECT_EQ(RunConversion(OptionsWritingTo("/dev/null", "/dev/null")), RunOutcome::Finished);
}

TEST(ConversionRunTest, SummaryGetsNothingMoreAfterAFailure) {
  ScratchFolder folder;
  WriteFile(InventoryFileName, "RN: 1 IN: a SN: MF: C UV:\n");
  // Fails when the library's last buffer is written at its close: the
  // summary, and whoever reads it, must not take the run for a finished one.
  WriteFile(SummaryFileName, "an earlier run's summary");
  // The library fails only when its last buffer is written at close, after the summary was opened
  // and emptied.
  fs::create_symlink("/dev/full", LibraryFileName);
  EXPECT_THROW(RunConversion(), IoFailure);
  EXPECT_EQ(ReadFile(SummaryFileName), "");
}

}  // namespace
}  // namespace tsca
