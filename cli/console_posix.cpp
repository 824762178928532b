#include "cli/console.h"

namespace tsca_cli {

std::optional<std::vector<std::string>> Utf8Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

std::string ConsoleLines(std::string_view text) {
  std::string lines;
  for (char c : text)
    if (c != '\r') lines.push_back(c);
  return lines;
}

}  // namespace tsca_cli
