#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include <QGuiApplication>

#include "shell/vcl/display.h"

namespace vcl {
namespace {

// Long enough for a loaded machine to start Qt on a real display, short
// enough that a display which never answers costs only a short delay.
constexpr int kProbeMilliseconds = 5000;

// Starts Qt's platform exactly as the program would, and reports success by
// the exit status. Qt aborts when no platform of its list can start, and an
// X server that accepts a connection but never answers holds it forever:
// both stay in this child.
[[noreturn]] void Probe() {
  const rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  const int null = open("/dev/null", O_WRONLY);
  if (null >= 0) {
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
  }
  int argc = 1;
  char program[] = "tsca";
  char* argv[] = {program, nullptr};
  { QGuiApplication probe(argc, argv); }
  _exit(0);
}

}  // namespace

bool DisplayAvailable() {
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) Probe();
  int status = 0;
  for (int waited = 0; waited < kProbeMilliseconds; waited += 10) {
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (done < 0 && errno != EINTR) return false;
    const timespec pause{0, 10 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  return false;
}

}  // namespace vcl
