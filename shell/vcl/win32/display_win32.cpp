#include "shell/vcl/display.h"

namespace vcl {

// A Windows desktop always has its window station; there is nothing to probe.
bool DisplayAvailable() { return true; }

}  // namespace vcl
