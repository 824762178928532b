#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <thread>

#include "conversion/platform/io_failure.h"
#include "conversion/platform/text_file.h"
#include "conversion/test_support.h"

namespace tsca {
namespace {

std::atomic<int> signals_caught{0};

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

TEST(NativeFileTest, MessageIsChosenByCondition) {
  const struct {
    int code;
    const char* message;
  } kCases[] = {
      {ENOENT, "File not found"},
      {ENOTDIR, "Invalid filename"},
      {ENAMETOOLONG, "Invalid filename"},
      {EMFILE, "Too many open files"},
      {ENFILE, "Too many open files"},
      {EACCES, "File access denied"},
      {EPERM, "File access denied"},
      {EROFS, "File access denied"},
      {ENOSPC, "I/O error 28"},
      {EISDIR, "I/O error 21"},
      {EIO, "I/O error 5"},
      {ELOOP, "I/O error 40"},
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
  for (int closed = 1; closed < 8; ++closed) {
    const int status = InChildWithClosedStreams(closed, [closed] {
      ReserveStandardStreams();
      OutputFile file("out", 128);
      InputFile listing("listing", 128);
      // Neither may take the place of a standard stream.
      if (fcntl(0, F_GETFD) < 0 || fcntl(1, F_GETFD) < 0 || fcntl(2, F_GETFD) < 0) return 10;
      if ((StandardInputFile() == kNoFile) != bool(closed & 1)) return 11;
      if ((StandardOutputFile() == kNoFile) != bool(closed & 2)) return 12;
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
      if ((closed & 2) &&
          !refused([] { OutputFile(StandardOutputFile(), "standard output", 128); }))
        return 14;
      for (int fd = 0; fd <= 2; ++fd) {
        const std::string names[] = {fd == 0   ? "/dev/stdin"
                                     : fd == 1 ? "/dev/stdout"
                                               : "/dev/stderr",
                                     "/dev/fd/" + std::to_string(fd),
                                     "/proc/self/fd/" + std::to_string(fd)};
        for (const std::string& name : names) {
          const bool was_closed = closed & (1 << fd);
          if (was_closed != refused([&] { InputFile(name, 128); })) return 20 + fd;
          if (was_closed && !refused([&] { OutputFile(name, 128); })) return 23 + fd;
        }
      }
      OutputFile("/dev/null", 128).Close();
      InputFile("/dev/null", 128).Close();
      return 0;
    });
    EXPECT_EQ(status, 0) << "closed streams " << closed;
  }
}

void CountSignal(int) { ++signals_caught; }

TEST(NativeFileTest, SignalsThatCutPipeWritesAndReadsShortLoseNothing) {
  // A handler without SA_RESTART: a signal that lands in a write blocked on
  // a full pipe ends it short, or with EINTR when no byte went yet, and one
  // that lands in a blocked read ends it with EINTR. Both calls must go on
  // where they stopped.
  struct sigaction action {};
  action.sa_handler = CountSignal;
  sigemptyset(&action.sa_mask);
  struct sigaction previous {};
  ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);
  // A reader that stops early closes its end, and the writer must then fail
  // rather than wait.
  void (*previous_pipe)(int) = signal(SIGPIPE, SIG_IGN);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  fcntl(ends[1], F_SETPIPE_SZ, 4096);
  std::string sent(8 << 20, '\0');
  for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<char>(i * 7 % 251);

  std::atomic<bool> done{false};
  int write_error = -1;
  std::size_t written = 0;
  std::thread writer([&] {
    write_error = WriteAll(ends[1], sent.data(), sent.size(), &written);
    close(ends[1]);
  });
  std::string received;
  int read_error = 0;
  std::thread reader([&] {
    char buffer[1000];
    for (std::size_t got = 1; got != 0 && read_error == 0;) {
      read_error = ReadSome(ends[0], buffer, sizeof buffer, &got);
      received.append(buffer, got);
    }
    close(ends[0]);
    done = true;
  });
  const pthread_t targets[] = {writer.native_handle(), reader.native_handle()};
  for (int i = 0; !done; ++i) {
    pthread_kill(targets[i % 2], SIGUSR1);
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  writer.join();
  reader.join();
  sigaction(SIGUSR1, &previous, nullptr);
  signal(SIGPIPE, previous_pipe);
  EXPECT_EQ(write_error, 0);
  EXPECT_EQ(written, sent.size());
  EXPECT_EQ(read_error, 0);
  EXPECT_TRUE(received == sent) << received.size() << " bytes of " << sent.size();
  EXPECT_GT(signals_caught, 100);
}

TEST(NativeFileTest, TrailingSlashOnAFileIsAnInvalidName) {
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
