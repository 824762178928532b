// What the desktop program was started for, from its arguments. Without
// one it converts the listing of its working folder, as it always has;
// given a file (a listing, the agency's table or its ZIP, as the file
// managers' verbs hand one over) it converts that and writes beside it;
// --help and --version print instead of converting.
#ifndef TSCA_SHELL_STARTUP_H_
#define TSCA_SHELL_STARTUP_H_

#include <functional>
#include <string>
#include <vector>

#include "conversion/conversion_run.h"

namespace tsca_shell {

enum class StartAction { kConvert, kPrint, kUsageError };

struct Start {
  StartAction action = StartAction::kConvert;
  // What to print for kPrint (on standard output) and kUsageError (on
  // standard error).
  std::string text;
};

// Reads the arguments, argv[0] first, in UTF-8, and keeps the listing one
// names for the run.
Start ReadArguments(const std::vector<std::string>& arguments);

// What the run tells while it waits before touching anything, and asks of
// its caller meanwhile (RunOptions::notice and still_wanted).
struct Waiting {
  std::function<void(const std::string&)> notice;
  std::function<bool()> still_wanted;
};

// The run the window and the windowless program make: RunConversion on
// the listing of the working folder, or on the one named, whose outputs go
// beside it. A folder named stands for its listing, or where it has none
// for the one inventory table or ZIP in it. A file named that is missing,
// or that is neither a listing nor an inventory table nor a ZIP holding
// one, fails the run (IoFailure) rather than ending it without a word: the
// user asked for that file.
tsca::RunOutcome RunStartupConversion(const Waiting& waiting = {});

}  // namespace tsca_shell

#endif  // TSCA_SHELL_STARTUP_H_
