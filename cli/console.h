// What the command line takes from its platform: the arguments as UTF-8,
// and text in the line ends of the platform's consoles and pipes.
#ifndef TSCA_CLI_CONSOLE_H_
#define TSCA_CLI_CONSOLE_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tsca_cli {

// The program's arguments, argv[0] first, in UTF-8: on Windows read from
// the wide command line, so that a path in any script survives. Empty when
// an argument cannot be written in UTF-8 (an unpaired surrogate), which
// would otherwise name another file.
std::optional<std::vector<std::string>> Utf8Arguments(int argc, char** argv);

// `text`, whose lines end in LF or CR LF, with the platform's line ends:
// LF on POSIX, CR LF on Windows.
std::string ConsoleLines(std::string_view text);

enum class Stream { kOutput, kError };

// Writes the UTF-8 `text` to `stream` as a console shows it, and returns
// true, where the stream is a console that takes text rather than bytes
// (Windows' consoles, as UTF-16); false, writing nothing, elsewhere (a file,
// a pipe, any POSIX terminal), where the caller writes the bytes.
bool WriteToConsole(Stream stream, std::string_view text);

// Whether the program started as the only one in a console window of its
// own that it reads and writes: Explorer opens such a console for a double
// click and closes it with the program, before its message can be read.
// False everywhere else: cmd, a batch file, PowerShell, a pipe, a test
// harness, POSIX. Asked at the start, before anything else may attach.
bool StartedInOwnConsole();

// The path of the file `name` in the folder of the file `file`, both
// UTF-8: `name` alone for a file named without a folder.
std::string BesideFile(std::string_view file, std::string_view name);

// For a program without a console of its own (the desktop program on
// Windows): takes its parent's, where it was started from one and its
// standard output goes nowhere else, so that --help reaches the prompt.
// Nothing to do on POSIX.
void UseParentConsole();

// Whether `stream` leads anywhere: false for a program that Explorer or a
// shortcut started without a console, whose standard handles are none.
// Always true on POSIX, where a stream closed at the start is reserved.
bool StreamLeadsAnywhere(Stream stream);

// Writes a line asking for a key and waits for one.
void WaitForKey();

// Where --version says the licence is, in the package of this platform.
extern const char kLicenceLocation[];

}  // namespace tsca_cli

#endif  // TSCA_CLI_CONSOLE_H_
