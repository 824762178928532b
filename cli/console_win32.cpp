#include <windows.h>
#include <shellapi.h>

#include "cli/console.h"
#include "conversion/wide_text.h"

namespace tsca_cli {

const char kLicenceLocation[] = "LICENSE.txt beside the program";

bool WriteToConsole(Stream stream, std::string_view text) {
  const HANDLE handle = GetStdHandle(stream == Stream::kOutput ? STD_OUTPUT_HANDLE
                                                                : STD_ERROR_HANDLE);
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

// The arguments as the converter reads them: "/?" asks for the help, as it
// does of every Windows console program.
std::optional<std::vector<std::string>> Utf8Arguments(int, char**) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  bool convertible = true;
  for (int i = 0; wide && i < count && convertible; ++i) {
    std::optional<std::string> argument = tsca::Utf8FromWide(wide[i]);
    convertible = argument.has_value();
    if (i > 0 && argument && *argument == "/?") argument = "--help";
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
