// Whether the desktop program can show a window at all.
#ifndef TSCA_SHELL_VCL_DISPLAY_H_
#define TSCA_SHELL_VCL_DISPLAY_H_

namespace vcl {

// True when the platform the environment chooses (QT_QPA_PLATFORM, a list
// tried in order, or the default with DISPLAY or WAYLAND_DISPLAY) starts
// within the probe's time (TSCA_DISPLAY_PROBE_MS milliseconds, 5000 unless
// set) and has a screen that someone can look at: Qt's headless platforms
// (offscreen, minimal) and a frame buffer that is not there do not count. A
// real display server counts whether or not anybody looks at it. False when
// the test itself cannot be made; never aborts and never hangs.
bool DisplayAvailable();

// Where the platform passes the check above and still gives up as the
// program starts (a display gone between the check and the start), runs
// `fallback` instead of the window and exits with its status. Has no effect
// once a form has been activated: the run is never repeated.
void RunWithoutWindowIfStartFails(int (*fallback)());

}  // namespace vcl

#endif  // TSCA_SHELL_VCL_DISPLAY_H_
