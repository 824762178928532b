/*
 * Builds forms from descriptions stored as RCDATA resources in the executable, scaling the
 * descriptions' 96-dpi pixels to the system's dpi. Each form window holds a pointer to its TForm
 * in the window's user data, stored at WM_NCCREATE from the creation parameter. FormProc uses that
 * pointer to report activation, run posted tasks one per message, stretch panels over the client
 * area and end the message loop when the main form is destroyed. Panels are child windows of a
 * small class of their own that paint a bevel and a centred caption in the form's font.
 */
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "shell/vcl/win32/native_win32.h"

namespace vcl {
namespace win32 {
namespace {

constexpr wchar_t kFormClass[] = L"TscaForm";
constexpr wchar_t kPanelClass[] = L"TscaPanel";
// Each Post queues one task and posts one of these messages. Each message runs one task from the
// front, so tasks run in the order they were posted.
constexpr UINT kPostedTask = WM_APP + 1;

// A stored description: lines of "key value"; "panel NAME" adds a panel that
// fills the client area. Lines starting with "#" are comments.
struct Description {
  std::string caption;
  // In pixels at 96 dpi; 0 if the description has no such line.
  int width = 0;
  int height = 0;
  std::string font_name;
  int font_height = 0;
  std::vector<std::string> panels;
};

Description Parse(std::string_view text) {
  Description description;
  while (!text.empty()) {
    // For a last line with no newline, find gives npos; clamping it to the size makes the line the
    // rest of the text.
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    // With end at the text's size, end + 1 would overrun; the clamp empties the text instead,
    // which ends the loop.
    text.remove_prefix(std::min(end + 1, text.size()));
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    // "width 320" gives key "width" and value "320". A line with no space, such as "panel", gives
    // an empty value, and so here a panel with an empty name.
    const std::size_t space = std::min(line.find(' '), line.size());
    const std::string_view key = line.substr(0, space);
    const std::string value(line.substr(std::min(space + 1, line.size())));
    // Unknown keys are ignored, and atoi gives 0 for a value that is not a number. For a repeated
    // key the last line wins, except for panel, where each line adds another panel.
    if (key == "caption")
      description.caption = value;
    else if (key == "width")
      description.width = std::atoi(value.c_str());
    else if (key == "height")
      description.height = std::atoi(value.c_str());
    else if (key == "font")
      description.font_name = value;
    else if (key == "font-height")
      description.font_height = std::atoi(value.c_str());
    else if (key == "panel")
      description.panels.push_back(value);
  }
  return description;
}

std::string_view LoadDescription(const char* name) {
  const HRSRC found =
      FindResourceW(nullptr, Wide(name).c_str(), MAKEINTRESOURCEW(10));  // RT_RCDATA
  const HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
  if (!loaded) {
    std::fprintf(stderr, "no stored description %s\n", name);
    std::abort();
  }
  // The resource is not null-terminated, so the view takes its length from SizeofResource.
  return {static_cast<const char*>(LockResource(loaded)), SizeofResource(nullptr, found)};
}

// Null until WM_NCCREATE stores the pointer, and null again once the TForm destructor clears it.
TForm* FormOf(HWND window) {
  return reinterpret_cast<TForm*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

void FitPanels(TForm& form) {
  RECT client;
  GetClientRect(form.native().window, &client);
  for (const auto& panel : form.native().panels)
    MoveWindow(panel.second, 0, 0, client.right, client.bottom, TRUE);
}

LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // Messages before WM_NCCREATE, such as WM_GETMINMAXINFO, find no form and go straight to
  // DefWindowProcW.
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  TForm* form = FormOf(window);
  if (!form) return DefWindowProcW(window, message, wparam, lparam);
  switch (message) {
    case WM_ACTIVATE:
      if (LOWORD(wparam) != WA_INACTIVE) form->WindowActivated();
      break;
    case kPostedTask: {
      auto& posted = form->native().posted;
      if (!posted.empty()) {
        // The task is moved out and popped before it runs, so a task that posts further tasks does
        // not disturb the queue entry being run.
        std::function<void()> task = std::move(posted.front());
        posted.pop_front();
        task();
      }
      return 0;
    }
    case WM_SIZE:
      // During CreateWindowExW, WM_SIZE arrives before any panel exists, which is why the
      // constructor calls FitPanels itself.
      if (!form->native().panels.empty()) FitPanels(*form);
      break;
    case WM_DESTROY:
      // Only the main form's destruction ends RunLoop.
      if (Application && Application->MainForm() == form) PostQuitMessage(0);
      // With the handle cleared, the destructor, Close and Visible all treat the window as already
      // gone.
      form->native().window = nullptr;
      break;
    default:
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// A raised bevel one pixel wide on the button face, its caption centred in
// the font it was given (kept in the window's user data).
LRESULT CALLBACK PanelProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_SETFONT:
      // The handle is only kept here, not owned; the form that created the font deletes it.
      SetWindowLongPtrW(window, GWLP_USERDATA, static_cast<LONG_PTR>(wparam));
      return 0;
    case WM_GETFONT:
      return GetWindowLongPtrW(window, GWLP_USERDATA);
    case WM_SETTEXT: {
      // The default handler stores the text, and invalidating the panel makes the new caption get
      // painted.
      const LRESULT result = DefWindowProcW(window, message, wparam, lparam);
      InvalidateRect(window, nullptr, TRUE);
      return result;
    }
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC context = BeginPaint(window, &paint);
      RECT area;
      GetClientRect(window, &area);
      FillRect(context, &area, GetSysColorBrush(COLOR_BTNFACE));
      DrawEdge(context, &area, BDR_RAISEDINNER, BF_RECT);
      wchar_t text[1024];
      // Captions longer than 1023 characters are cut at that length.
      const int length = GetWindowTextW(window, text, 1024);
      if (length > 0) {
        const auto font = reinterpret_cast<HFONT>(GetWindowLongPtrW(window, GWLP_USERDATA));
        // The panel's font is selected only when one was given, and the previous font is put back
        // after drawing.
        const HGDIOBJ before = font ? SelectObject(context, font) : nullptr;
        SetBkMode(context, TRANSPARENT);
        SetTextColor(context, GetSysColor(COLOR_BTNTEXT));
        DrawTextW(context, text, length, &area,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_PATH_ELLIPSIS);
        if (before) SelectObject(context, before);
      }
      EndPaint(window, &paint);
      return 0;
    }
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

}  // namespace

void RegisterFormClasses(HINSTANCE instance, HICON icon, HICON small_icon) {
  WNDCLASSEXW form_class{};
  form_class.cbSize = sizeof form_class;
  form_class.lpfnWndProc = FormProc;
  form_class.hInstance = instance;
  form_class.hIcon = icon;
  form_class.hIconSm = small_icon;
  form_class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  form_class.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  form_class.lpszClassName = kFormClass;
  RegisterClassExW(&form_class);

  // The copy keeps the instance, cursor and background brush; only the procedure, the icons and
  // the name change.
  WNDCLASSEXW panel_class = form_class;
  panel_class.lpfnWndProc = PanelProc;
  panel_class.hIcon = panel_class.hIconSm = nullptr;
  panel_class.lpszClassName = kPanelClass;
  RegisterClassExW(&panel_class);
}

void ShowForm(TForm& form) {
  TForm::Native& native = form.native();
  // The whole primary screen, not its work area.
  const int left = CentredStart(GetSystemMetrics(SM_CXSCREEN), native.outer_width);
  const int top = CentredStart(GetSystemMetrics(SM_CYSCREEN), native.outer_height);
  SetWindowPos(native.window, nullptr, left, top, native.outer_width, native.outer_height,
               SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(native.window, SW_SHOWNORMAL);
  SetForegroundWindow(native.window);
  // Paints the form at once, before control returns to the message loop.
  UpdateWindow(native.window);
}

// The system's dots per inch. GetDpiForSystem came with Windows 10 1607;
// on the older systems the manifest names, the screen's device context
// tells the same, and the loader must not be asked for the function.
UINT SystemDpi() {
  using DpiForSystem = UINT(WINAPI*)();
  if (const HMODULE user32 = GetModuleHandleW(L"user32.dll")) {
    if (const auto own = reinterpret_cast<DpiForSystem>(
            reinterpret_cast<void*>(GetProcAddress(user32, "GetDpiForSystem"))))
      return own();
  }
  const HDC screen = GetDC(nullptr);
  // Falls back to 96 when there is no screen device context or it reports no positive value.
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

}  // namespace win32

TPanel::TPanel(std::unique_ptr<Native> native) : native_(std::move(native)) {}
TPanel::~TPanel() = default;

void TPanel::SetCaption(const std::string& text) {
  SetWindowTextW(native_->window, win32::Wide(text).c_str());
  // Forces the repaint now, so the new caption shows even while the thread is busy and not reading
  // messages.
  UpdateWindow(native_->window);
}

TForm::TForm(const char* description) : native_(std::make_unique<Native>()) {
  const win32::Description stored = win32::Parse(win32::LoadDescription(description));
  Native& native = *native_;
  native.caption = stored.caption;
  // The description's pixels are meant at 96 dots per inch; the program is
  // DPI aware (its manifest), so it scales them to the system's itself.
  const UINT dpi = win32::SystemDpi();
  // For example, a width of 320 at 144 dpi gives MulDiv(320, 144, 96) = 480.
  const int width = MulDiv(stored.width, static_cast<int>(dpi), 96);
  const int height = MulDiv(stored.height, static_cast<int>(dpi), 96);
  // These are outer sizes, frame included, because CreateWindowExW takes them that way; ShowForm
  // centres by them.
  native.outer_width = width;
  native.outer_height = height;
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  // Passing this as the creation parameter lets FormProc find the form while CreateWindowExW is
  // still running. Without an Application, the form has no owner.
  const HWND owner = Application ? Application->native().window : nullptr;
  // Owned by the application's hidden window, a form would have no taskbar
  // button, and a strip left open behind an error would be lost behind
  // other windows: it asks for one.
  native.window = CreateWindowExW(
      WS_EX_APPWINDOW, win32::kFormClass, win32::Wide(stored.caption).c_str(), WS_OVERLAPPEDWINDOW,
      CW_USEDEFAULT, CW_USEDEFAULT, width, height, owner, nullptr, instance, this);
  // The font height is scaled the same way as the form's size.
  native.font =
      CreateFontW(MulDiv(stored.font_height, static_cast<int>(dpi), 96), 0, 0, 0, FW_NORMAL, FALSE,
                  FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                  DEFAULT_QUALITY, DEFAULT_PITCH, win32::Wide(stored.font_name).c_str());
  SendMessageW(native.window, WM_SETFONT, reinterpret_cast<WPARAM>(native.font), FALSE);
  for (const std::string& name : stored.panels) {
    const HWND panel = CreateWindowExW(0, win32::kPanelClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0,
                                       0, native.window, nullptr, instance, nullptr);
    // Every panel shares the form's one font. The destructor deletes it after DestroyWindow has
    // removed the panels along with the form.
    SendMessageW(panel, WM_SETFONT, reinterpret_cast<WPARAM>(native.font), FALSE);
    native.panels.emplace_back(name, panel);
  }
  // Needed here because the WM_SIZE sent during creation came before these panels existed.
  win32::FitPanels(*this);
}

TForm::~TForm() {
  if (native_->window) {
    // Clearing the pointer first means FormProc's WM_DESTROY handling never runs for this form, so
    // destroying the object posts no quit.
    SetWindowLongPtrW(native_->window, GWLP_USERDATA, 0);
    DestroyWindow(native_->window);
  }
  if (native_->font) DeleteObject(native_->font);
}

void TForm::Close() {
  // The window is destroyed later, when DefWindowProcW handles WM_CLOSE; that leads to the
  // WM_DESTROY handling in FormProc.
  if (native_->window) PostMessageW(native_->window, WM_CLOSE, 0, 0);
}

// This is the description's caption, not the window's current title text.
std::string TForm::Caption() const { return native_->caption; }

bool TForm::Visible() const { return native_->window && IsWindowVisible(native_->window); }

std::unique_ptr<TPanel> TForm::MakePanel(const std::string& name) {
  // The first panel with a matching name wins, and an unknown name gives null. Each call makes a
  // new TPanel that refers to the same child window, which the form still owns.
  for (const auto& panel : native_->panels)
    if (panel.first == name)
      return std::make_unique<TPanel>(
          std::make_unique<TPanel::Native>(TPanel::Native{panel.second}));
  return nullptr;
}

void TForm::Post(std::function<void()> task) {
  // The task runs later, on this thread, when the message loop dispatches the posted message.
  native_->posted.push_back(std::move(task));
  PostMessageW(native_->window, win32::kPostedTask, 0, 0);
}

}  // namespace vcl
