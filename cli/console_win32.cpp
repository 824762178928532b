#include <windows.h>
#include <shellapi.h>

#include "cli/console.h"
#include "conversion/wide_text.h"

namespace tsca_cli {

std::optional<std::vector<std::string>> Utf8Arguments(int, char**) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  bool convertible = true;
  for (int i = 0; wide && i < count && convertible; ++i) {
    std::optional<std::string> argument = tsca::Utf8FromWide(wide[i]);
    convertible = argument.has_value();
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
