/*
 * Tests the POSIX file layer in three ways: IoFailure's message chosen by errno, closed standard
 * streams staying closed under every path that names them once ReserveStandardStreams has run, and
 * a file path with a trailing slash. Each closed-stream case runs in a forked child, so closing
 * descriptors 0 to 2 does not disturb the test process.
 */
#include "conversion/text_file.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include "conversion/io_failure.h"
#include "conversion/test_support.h"

namespace tsca {
namespace {

// Runs `body` in a child process whose standard streams `closed` (a bit per
// descriptor) are closed, and gives back its exit status.
int InChildWithClosedStreams(int closed, const std::function<int()>& body) {
  const pid_t child = fork();
  if (child == 0) {
    for (int fd = 0; fd <= 2; ++fd)
      if (closed & (1 << fd)) close(fd);
    // _exit ends the child without running exit handlers in its copy of the test program.
    _exit(body());
  }
  int status = -1;
  waitpid(child, &status, 0);
  // A child killed by a signal gives -1, which no case expects.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Codes with no message of their own fall back to "I/O error" and the number.
TEST(NativeFileTest, MessageIsChosenByCondition) {
  const struct {
    int code;
    const char* message;
  } kCases[] = {
      {ENOENT, "File not found"},      {ENOTDIR, "Invalid filename"},
      {ENAMETOOLONG, "Invalid filename"}, {EMFILE, "Too many open files"},
      {ENFILE, "Too many open files"}, {EACCES, "File access denied"},
      {EPERM, "File access denied"},   {EROFS, "File access denied"},
      {ENOSPC, "I/O error 28"},        {EISDIR, "I/O error 21"},
      {EIO, "I/O error 5"},            {ELOOP, "I/O error 40"},
  };
  for (const auto& c : kCases) {
    IoFailure failure(c.code, "some/path");
    EXPECT_STREQ(failure.what(), c.message) << "errno " << c.code;
    EXPECT_EQ(failure.code(), c.code);
    EXPECT_EQ(failure.path(), "some/path");
  }
}

// A closed stream stays closed by every name that leads to it, and the
// stand-in never passes for it; /dev/null itself stays usable.
TEST(NativeFileTest, ClosedStandardStreamsStayClosedByAnyName) {
  testing::ScratchFolder folder;
  testing::WriteFile("listing", "x\n");
  // The values 1 to 7 cover every nonempty set of closed streams: bit 0 is standard input, bit 1
  // standard output, bit 2 standard error.
  for (int closed = 1; closed < 8; ++closed) {
    const int status = InChildWithClosedStreams(closed, [closed] {
      ReserveStandardStreams();
      OutputFile file("out", 128);
      InputFile listing("listing", 128);
      // Neither may take the place of a standard stream.
      if (fcntl(0, F_GETFD) < 0 || fcntl(1, F_GETFD) < 0 || fcntl(2, F_GETFD) < 0) return 10;
      if ((StandardInputFile() == kNoFile) != bool(closed & 1)) return 11;
      if ((StandardOutputFile() == kNoFile) != bool(closed & 2)) return 12;
      // True only for an IoFailure with EBADF; an open that succeeds counts as not refused.
      auto refused = [](auto open) {
        try {
          open();
        } catch (const IoFailure& failure) {
          return failure.code() == EBADF;
        }
        return false;
      };
      if ((closed & 1) && !refused([] { InputFile(StandardInputFile(), "standard input", 128); }))
        return 13;
      if ((closed & 2) && !refused([] { OutputFile(StandardOutputFile(), "standard output", 128); }))
        return 14;
      for (int fd = 0; fd <= 2; ++fd) {
        const std::string names[] = {fd == 0 ? "/dev/stdin" : fd == 1 ? "/dev/stdout" : "/dev/stderr",
                                     "/dev/fd/" + std::to_string(fd),
                                     "/proc/self/fd/" + std::to_string(fd)};
        for (const std::string& name : names) {
          const bool was_closed = closed & (1 << fd);
          // Input must be refused exactly when the stream was closed; output is only checked for
          // refusal when closed.
          if (was_closed != refused([&] { InputFile(name, 128); })) return 20 + fd;
          if (was_closed && !refused([&] { OutputFile(name, 128); })) return 23 + fd;
        }
      }
      // /dev/null must still open both ways.
      OutputFile("/dev/null", 128).Close();
      InputFile("/dev/null", 128).Close();
      return 0;
    });
    EXPECT_EQ(status, 0) << "closed streams " << closed;
  }
}

TEST(NativeFileTest, TrailingSlashOnAFileIsAnInvalidName) {
  testing::ScratchFolder folder;
  testing::WriteFile("listing", "x\n");
  // The name exists by FileExists, yet opening it must fail as an invalid name.
  EXPECT_TRUE(FileExists("listing/"));
  try {
    InputFile("listing/", 128);
    ADD_FAILURE() << "opened";
  } catch (const IoFailure& failure) {
    EXPECT_STREQ(failure.what(), "Invalid filename");
  }
}

}  // namespace
}  // namespace tsca
