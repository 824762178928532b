#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QScreen>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shell/vcl/application.h"
#include "shell/vcl/display.h"

namespace vcl {
namespace {

// Long enough for a loaded machine to start Qt on a real display, short
// enough that a display which never answers costs only a short delay; a
// slower machine (a sanitizer build, say) can ask for more.
int ProbeMilliseconds() {
  const char* setting = std::getenv("TSCA_DISPLAY_PROBE_MS");
  const int value = setting ? std::atoi(setting) : 0;
  return value > 0 ? value : 5000;
}

// Qt's platforms that show nothing anybody can see: a window there would
// hide an error box forever.
bool Headless(const QString& platform) {
  return platform == "offscreen" || platform == "minimal" || platform == "minimalegl";
}

// The first platform the environment names, as Qt reads QT_QPA_PLATFORM.
QString FirstPlatform() {
  const QString list = qEnvironmentVariable("QT_QPA_PLATFORM");
  return list.section(';', 0, 0).section(':', 0, 0).trimmed();
}

// Starts Qt's platform exactly as the program would, and reports by the exit
// status whether it has a screen someone can look at. Qt aborts when no
// platform of its list can start, and an X server that accepts a connection
// but never answers holds it forever: both stay in this child.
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
  bool seen = false;
  {
    QGuiApplication probe(argc, argv);
    seen = !Headless(QGuiApplication::platformName()) && QGuiApplication::primaryScreen() &&
           !QGuiApplication::primaryScreen()->geometry().isEmpty();
  }
  _exit(seen ? 0 : 1);
}

int (*start_fallback)() = nullptr;
QtMessageHandler qt_handler = nullptr;

void GuardStart(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  const bool started = Application && Application->ActiveForm();
  if (type == QtFatalMsg && start_fallback && !started) {
    std::fprintf(stderr, "%s\n", qPrintable(message));
    _exit(start_fallback());
  }
  if (qt_handler) {
    qt_handler(type, context, message);
  } else {
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
  }
}

}  // namespace

bool DisplayAvailable() {
  const QString first = FirstPlatform();
  if (Headless(first)) return false;
  // Qt's VNC server is a display of its own that starts without any client:
  // a probe would learn nothing and open its TCP port one more time.
  if (first == "vnc") return true;
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) Probe();
  int status = 0;
  const int limit = ProbeMilliseconds();
  for (int waited = 0; waited < limit; waited += 10) {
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

void RunWithoutWindowIfStartFails(int (*fallback)()) {
  start_fallback = fallback;
  qt_handler = qInstallMessageHandler(GuardStart);
}

}  // namespace vcl
