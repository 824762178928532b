// The Win32 side of the window classes: the windows behind TForm and
// TPanel, and the application's hidden window.
#ifndef TSCA_SHELL_VCL_WIN32_NATIVE_WIN32_H_
#define TSCA_SHELL_VCL_WIN32_NATIVE_WIN32_H_

#include <windows.h>

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "conversion/platform/wide_text.h"
#include "shell/vcl/application.h"
#include "shell/vcl/form.h"
#include "shell/vcl/panel.h"

struct vcl::TForm::Native {
  HWND window = nullptr;
  HFONT font = nullptr;
  int outer_width = 0;
  int outer_height = 0;
  std::string caption;
  std::vector<std::pair<std::string, HWND>> panels;  // by name, from the description
  std::deque<std::function<void()>> posted;
};

struct vcl::TPanel::Native {
  HWND window;  // a child of its form's window, destroyed with it
};

struct vcl::TApplication::Native {
  HINSTANCE instance = nullptr;
  HWND window = nullptr;  // hidden; owns the forms and the message boxes
  HICON icon = nullptr;
  HICON small_icon = nullptr;
};

namespace vcl::win32 {

// The program's own texts (captions, messages, names of resources) for the
// wide API; they are UTF-8 by construction, and a text that is not shows
// as empty rather than as another text.
inline std::wstring Wide(const std::string& utf8) {
  return tsca::WideFromUtf8(utf8).value_or(std::wstring());
}

// Registers the window classes of forms and panels, with the program's icon.
void RegisterFormClasses(HINSTANCE instance, HICON icon, HICON small_icon);

// Centres `form` on the whole primary screen by its outer size and shows
// it; done once, just before the form is first shown.
void ShowForm(TForm& form);

}  // namespace vcl::win32

#endif  // TSCA_SHELL_VCL_WIN32_NATIVE_WIN32_H_
