// Starts a program with a command line exactly as given, the way Explorer
// and batch files start a verb's command: TSCA_RAW_COMMAND_LINE holds it
// whole, so that no argument rule touches it on the way here. Exits with the
// program's status.
//
// With TSCA_NEW_CONSOLE set, the program gets a console of its own, as a
// double click in Explorer gives it; this then waits until that console
// asks for a key and presses one, and exits with 123 if it never asks. With
// TSCA_NO_CONSOLE set, it gets neither a console nor standard handles, as a
// shortcut or a verb of Explorer's starts a desktop program.
#include <windows.h>

#include <string>

namespace {

// Whether the console the caller is attached to shows `text`.
bool ConsoleShows(const wchar_t* text) {
  const HANDLE output =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (output == INVALID_HANDLE_VALUE) return false;
  CONSOLE_SCREEN_BUFFER_INFO info;
  bool found = false;
  if (GetConsoleScreenBufferInfo(output, &info)) {
    const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    std::wstring screen(cells, L' ');
    DWORD read = 0;
    if (ReadConsoleOutputCharacterW(output, screen.data(), cells, COORD{0, 0}, &read))
      found = screen.find(text) != std::wstring::npos;
  }
  CloseHandle(output);
  return found;
}

void PressKey() {
  const HANDLE input =
      CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  INPUT_RECORD key[2]{};
  for (int i = 0; i < 2; ++i) {
    key[i].EventType = KEY_EVENT;
    key[i].Event.KeyEvent.bKeyDown = i == 0;
    key[i].Event.KeyEvent.wRepeatCount = 1;
    key[i].Event.KeyEvent.wVirtualKeyCode = VK_RETURN;
    key[i].Event.KeyEvent.uChar.UnicodeChar = L'\r';
  }
  DWORD written = 0;
  WriteConsoleInputW(input, key, 2, &written);
  CloseHandle(input);
}

}  // namespace

int wmain() {
  static wchar_t line[32768];
  if (GetEnvironmentVariableW(L"TSCA_RAW_COMMAND_LINE", line, 32768) == 0) return 120;
  const bool new_console = GetEnvironmentVariableW(L"TSCA_NEW_CONSOLE", nullptr, 0) != 0;
  const bool no_console = GetEnvironmentVariableW(L"TSCA_NO_CONSOLE", nullptr, 0) != 0;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  DWORD flags = new_console ? CREATE_NEW_CONSOLE : 0;
  if (no_console) {
    // As Explorer starts a program: no console to attach to, no handles.
    FreeConsole();
    startup.dwFlags = STARTF_USESTDHANDLES;
    flags = DETACHED_PROCESS;
  }
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, line, nullptr, nullptr, FALSE, flags, nullptr, nullptr, &startup,
                      &process))
    return 121;
  if (new_console) {
    FreeConsole();
    // Attached too early, this would be a second process in the program's
    // console; it attaches once the program has used no processor time for
    // a second: done, and waiting for its key, or not waiting at all.
    ULONGLONG last = ~0ull;
    for (int quiet = 0; quiet < 10;) {
      if (WaitForSingleObject(process.hProcess, 100) == WAIT_OBJECT_0) break;
      FILETIME created, ended, kernel, user;
      GetProcessTimes(process.hProcess, &created, &ended, &kernel, &user);
      const ULONGLONG used = (ULONGLONG{kernel.dwHighDateTime} << 32 | kernel.dwLowDateTime) +
                             (ULONGLONG{user.dwHighDateTime} << 32 | user.dwLowDateTime);
      quiet = used == last ? quiet + 1 : 0;
      last = used;
    }
    bool asked = false;
    for (int i = 0; i < 50 && !asked; ++i) {
      if (WaitForSingleObject(process.hProcess, 100) == WAIT_OBJECT_0) break;
      if (AttachConsole(process.dwProcessId)) {
        asked = ConsoleShows(L"Press any key to close this window.");
        if (asked) PressKey();
        FreeConsole();
      }
    }
    if (!asked) {
      TerminateProcess(process.hProcess, 123);
      return 123;
    }
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 122;
  GetExitCodeProcess(process.hProcess, &status);
  return static_cast<int>(status);
}
