/*
 * Runs the startup conversion without a window, writing its notices to standard error after
 * "tsca:". Any exception becomes a one-line failure report and exit status 1.
 */
#include "shell/windowless.h"

#include <cstdio>
#include <exception>
#include <string>

#include "conversion/conversion_run.h"
#include "conversion/platform/io_failure.h"
#include "shell/startup.h"

int RunWithoutWindow() {
  try {
    tsca_shell::Waiting waiting;
    waiting.notice = [](const std::string& text) {
      std::fprintf(stderr, "tsca: %s\n", text.c_str());
    };
    tsca_shell::RunStartupConversion(waiting);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "tsca: %s.\n", tsca::FailureWithPath(error).c_str());
    return 1;
  }
  return 0;
}
