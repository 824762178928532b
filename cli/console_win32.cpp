#include <windows.h>
#include <shellapi.h>

#include "cli/console.h"
#include "conversion/platform/wide_text.h"

namespace tsca_cli {

const char kLicenceLocation[] = "LICENSE.txt beside the program";

bool WriteToConsole(Stream stream, std::string_view text) {
  const HANDLE handle =
      GetStdHandle(stream == Stream::kOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode))
    return false;
  const std::optional<std::wstring> wide = tsca::WideFromUtf8(text);
  if (!wide) return false;
  std::wstring_view rest(*wide);
  while (!rest.empty()) {
    DWORD written = 0;
    const DWORD part = rest.size() > 16384 ? 16384 : static_cast<DWORD>(rest.size());
    if (!WriteConsoleW(handle, rest.data(), part, &written, nullptr) || written == 0) break;
    rest.remove_prefix(written);
  }
  return true;
}

// A console of its own is one with a window and no other process: cmd,
// PowerShell and a terminal each share theirs with the program, and a
// console that Wine makes for a program started from its host has no
// window.
bool StartedInOwnConsole() {
  DWORD processes[2];
  DWORD mode = 0;
  return GetConsoleProcessList(processes, 2) == 1 && GetConsoleWindow() != nullptr &&
         GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) &&
         GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode);
}

void UseParentConsole() {
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (output != nullptr && output != INVALID_HANDLE_VALUE) return;
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
  // A program of the GUI subsystem has no standard handles to take the
  // console's: they are opened by name.
  for (DWORD which : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    const HANDLE console =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (console != INVALID_HANDLE_VALUE) SetStdHandle(which, console);
  }
}

// A drive's own separator counts as one: "C:tscainv.dat" is in "C:".
std::string BesideFile(std::string_view file, std::string_view name) {
  const std::size_t slash = file.find_last_of("\\/:");
  if (slash == std::string_view::npos) return std::string(name);
  return std::string(file.substr(0, slash + 1)) + std::string(name);
}

bool StreamLeadsAnywhere(Stream stream) {
  const HANDLE handle =
      GetStdHandle(stream == Stream::kOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

void WaitForKey() {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  WriteToConsole(Stream::kOutput, "\r\nPress any key to close this window.\r\n");
  FlushConsoleInputBuffer(input);
  INPUT_RECORD record;
  DWORD read = 0;
  while (ReadConsoleInputW(input, &record, 1, &read) && read == 1)
    if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) break;
}

// The arguments as the converter reads them: "/?" and "-?" ask for the
// help, as they do of Windows console programs.
std::optional<std::vector<std::string>> Utf8Arguments(int, char**) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  bool convertible = true;
  for (int i = 0; wide && i < count && convertible; ++i) {
    std::optional<std::string> argument = tsca::Utf8FromWide(wide[i]);
    convertible = argument.has_value();
    if (i > 0 && argument && (*argument == "/?" || *argument == "-?")) argument = "--help";
    if (argument) arguments.push_back(std::move(*argument));
  }
  LocalFree(wide);
  if (!convertible) return std::nullopt;
  return arguments;
}

std::string ConsoleLines(std::string_view text) {
  std::string lines;
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n') lines.push_back('\r');
    lines.push_back(c);
  }
  return lines;
}

}  // namespace tsca_cli
