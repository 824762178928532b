/*
 * The POSIX side of the console layer: arguments pass through as their bytes, and the console-only
 * calls do nothing or answer so that callers write plain bytes.
 */
#include "cli/console.h"

namespace tsca_cli {

std::optional<std::vector<std::string>> Utf8Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

const char kLicenceLocation[] = "the file LICENSE of the sources, or the package's copyright file";

bool WriteToConsole(Stream, std::string_view) { return false; }

bool StartedInOwnConsole() { return false; }

bool StreamLeadsAnywhere(Stream) { return true; }

void WaitForKey() {}

void UseParentConsole() {}

// The folder part keeps its trailing slash, so "data/tscainv.dat" with "x" gives "data/x".
std::string BesideFile(std::string_view file, std::string_view name) {
  const std::size_t slash = file.find_last_of('/');
  if (slash == std::string_view::npos) return std::string(name);
  return std::string(file.substr(0, slash + 1)) + std::string(name);
}

// Every CR is dropped, a lone one too, so CR LF becomes LF.
std::string ConsoleLines(std::string_view text) {
  std::string lines;
  for (char c : text)
    if (c != '\r') lines.push_back(c);
  return lines;
}

}  // namespace tsca_cli
