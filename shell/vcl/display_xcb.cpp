/*
 * Reports whether a window can be shown by connecting to the X server, when xcb is the first
 * platform named or, with none named, DISPLAY is set.
 */
#include <xcb/xcb.h>

#include <cstdlib>
#include <string_view>

#include "shell/vcl/display.h"

namespace vcl {

bool DisplayAvailable() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform && *platform) {
    std::string_view name(platform);
    name = name.substr(0, name.find_first_of(":;"));
    // Any other first platform named counts as available without a test.
    if (name != "xcb") return true;
  } else {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return false;
  }
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  const bool reached = xcb_connection_has_error(connection) == 0;
  xcb_disconnect(connection);
  return reached;
}

}  // namespace vcl
