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
    _exit(body());
  }
  int status = -1;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(TextFileTest, ClosedStandardStreamsAreReservedAndStayUnusable) {
  testing::ScratchFolder folder;
  testing::WriteFile("listing", "x\n");
  for (int closed = 1; closed < 8; ++closed) {
    const int status = InChildWithClosedStreams(closed, [closed] {
      ReserveStandardStreams();
      OutputFile file("out", 128);
      InputFile listing("listing", 128);
      // Neither may take the place of a standard stream.
      if (fcntl(0, F_GETFD) < 0 || fcntl(1, F_GETFD) < 0 || fcntl(2, F_GETFD) < 0) return 10;
      for (int fd = 0; fd <= 2; ++fd) {
        const bool was_closed = closed & (1 << fd);
        try {
          if (fd == 0) InputFile stream(fd, "standard input", 128);
          else OutputFile stream(fd, "standard stream", 128);
          if (was_closed) return 11 + fd;
        } catch (const IoFailure& failure) {
          if (!was_closed || failure.code() != EBADF) return 14 + fd;
        }
      }
      return 0;
    });
    EXPECT_EQ(status, 0) << "closed streams " << closed;
  }
}

TEST(TextFileTest, OutputKeepsItsBytesUntilTruncated) {
  testing::ScratchFolder folder;
  testing::WriteFile("out", "previous");
  {
    OutputFile out("out", 128);
    EXPECT_EQ(testing::ReadFile("out"), "previous");
    out.Truncate();
    out.Write("new");
    out.Close();
  }
  EXPECT_EQ(testing::ReadFile("out"), "new");

  // Abandoning removes only a file that the object itself created.
  OutputFile("out", 128).Abandon();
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
  EXPECT_EQ(testing::ReadFile("dropped"), "");
}

TEST(TextFileTest, TrailingSlashOnAFileIsAnInvalidName) {
  testing::ScratchFolder folder;
  testing::WriteFile("listing", "x\n");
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
