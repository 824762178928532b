#include "shell/vcl/display.h"

namespace vcl {

// A Windows desktop always has its window station; there is nothing to probe.
bool DisplayAvailable() { return true; }

// Win32 never gives up at start: a window that cannot be made is reported
// as a failure like any other.
void RunWithoutWindowIfStartFails(int (*)()) {}

}  // namespace vcl
