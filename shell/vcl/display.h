// Whether the desktop program can show a window at all.
#ifndef TSCA_SHELL_VCL_DISPLAY_H_
#define TSCA_SHELL_VCL_DISPLAY_H_

namespace vcl {

// True when the platform the environment chooses (QT_QPA_PLATFORM, a list
// tried in order, or the default with DISPLAY) starts within a few seconds.
// False when none can start, when the display does not answer in time, or
// when the test itself cannot be made; never aborts and never hangs.
bool DisplayAvailable();

}  // namespace vcl

#endif  // TSCA_SHELL_VCL_DISPLAY_H_
