#include "shell/windowless.h"

#include <cstdio>

#include "conversion/conversion_run.h"
#include "conversion/io_failure.h"

int RunWithoutWindow() {
  try {
    tsca::RunConversion();
  } catch (const tsca::IoFailure& failure) {
    std::fprintf(stderr, "%s.\n", failure.what());
    return 1;
  }
  return 0;
}
