/*
 * Sets up the Win32 side of the application: the program's icon at the system's two icon sizes, a
 * hidden popup window used only as an owner, and the window classes of forms and panels. The
 * constructor registers those classes, so it has to run before any form is built, and it then
 * publishes itself through the global Application. RunLoop shows the main form and pumps messages
 * until a quit arrives. ProcessMessages drains only what is already queued. ShowErrorBox blocks
 * input to every other window of the thread while its box is up.
 */
#include <vector>

#include "shell/vcl/win32/native_win32.h"

namespace vcl {
namespace {

constexpr wchar_t kApplicationClass[] = L"TscaApplication";

// Windows names the executable itself; argv[0] is only how it was called.
std::string ExecutablePath(const char* program) {
  // 32768 wide characters hold the longest extended-length path (32767 characters) plus its
  // terminator.
  std::vector<wchar_t> path(32768);
  const DWORD size = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  const std::string fallback = program ? program : "";
  // GetModuleFileNameW returns 0 on failure and the full buffer size when the path was cut. In
  // either case the name the program was called by is used, or empty text when program is null.
  if (size == 0 || size == path.size()) return fallback;
  return tsca::Utf8FromWide(std::wstring_view(path.data(), size)).value_or(fallback);
}

HICON LoadMainIcon(HINSTANCE instance, int size_metric) {
  // One metric gives both width and height, so each icon is square. If no MAINICON resource
  // exists, LoadImageW yields null and the classes get no icon.
  const int size = GetSystemMetrics(size_metric);
  return static_cast<HICON>(
      LoadImageW(instance, L"MAINICON", IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
}

// While a box is up the application's other windows take no input, as the
// box's owner (the hidden window) alone would not ensure.
BOOL CALLBACK DisableWindow(HWND window, LPARAM disabled) {
  // Only windows that are visible and enabled are disabled and recorded. ShowErrorBox re-enables
  // just those, so a window that was already disabled stays disabled.
  if (IsWindowVisible(window) && IsWindowEnabled(window)) {
    EnableWindow(window, FALSE);
    reinterpret_cast<std::vector<HWND>*>(disabled)->push_back(window);
  }
  return TRUE;
}

}  // namespace

TApplication::TApplication(const char* program)
    : native_(std::make_unique<Native>()), title_(ApplicationTitle(ExecutablePath(program))) {
  Native& native = *native_;
  native.instance = GetModuleHandleW(nullptr);
  native.icon = LoadMainIcon(native.instance, SM_CXICON);
  native.small_icon = LoadMainIcon(native.instance, SM_CXSMICON);
  WNDCLASSEXW application_class{};
  application_class.cbSize = sizeof application_class;
  // The hidden window handles no message of its own.
  application_class.lpfnWndProc = DefWindowProcW;
  application_class.hInstance = native.instance;
  application_class.hIcon = native.icon;
  application_class.hIconSm = native.small_icon;
  application_class.lpszClassName = kApplicationClass;
  RegisterClassExW(&application_class);
  native.window = CreateWindowExW(0, kApplicationClass, win32::Wide(title_).c_str(), WS_POPUP, 0, 0,
                                  0, 0, nullptr, nullptr, native.instance, nullptr);
  win32::RegisterFormClasses(native.instance, native.icon, native.small_icon);
  // This is set last, so forms built after this point find the hidden window through it and take
  // it as their owner.
  Application = this;
}

TApplication::~TApplication() {
  // Forms go first, while their owner still exists.
  ReleaseForms();
  if (native_->window) DestroyWindow(native_->window);
  if (Application == this) Application = nullptr;
}

void TApplication::RunLoop() {
  if (main_form_) win32::ShowForm(*main_form_);
  MSG message;
  // GetMessageW returns 0 for WM_QUIT and -1 on error; both end the loop.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void TApplication::ProcessMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    // The end of the loop is the loop's to see, after the handler returns.
    if (message.message == WM_QUIT) {
      // Posting the quit again, with its exit code, leaves it for RunLoop's GetMessageW to end on.
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void TApplication::ShowErrorBox(const std::string& text) {
  // The active window is kept so it can be restored once the box closes and the disabled windows
  // are enabled again; a disabled window cannot be activated.
  const HWND active = GetActiveWindow();
  std::vector<HWND> disabled;
  EnumThreadWindows(GetCurrentThreadId(), DisableWindow, reinterpret_cast<LPARAM>(&disabled));
  MessageBoxW(native_->window, win32::Wide(text).c_str(), win32::Wide(title_).c_str(),
              MB_ICONERROR | MB_OK);
  for (HWND window : disabled) EnableWindow(window, TRUE);
  if (active) SetActiveWindow(active);
}

}  // namespace vcl
