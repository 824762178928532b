// Whether the desktop program can reach a display at all.
#ifndef TSCA_SHELL_VCL_DISPLAY_H_
#define TSCA_SHELL_VCL_DISPLAY_H_

namespace vcl {

// False when Qt would find no display and abort: no QT_QPA_PLATFORM and no
// DISPLAY, or an X server (the default platform, or QT_QPA_PLATFORM=xcb)
// that cannot be connected to. Other chosen platforms are trusted.
bool DisplayAvailable();

}  // namespace vcl

#endif  // TSCA_SHELL_VCL_DISPLAY_H_
