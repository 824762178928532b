// The outputs of one conversion run and the rules that keep them honest:
// which are locked and emptied, in what order, and what a run that stops
// early leaves of them. The files themselves only write (text_file.h).
//
// Each output has one state, held here and changed only here:
//
//   kOpened -> kLocked -> kEmptied  -> kWritten -> kSynced -> kClosed
//                     \-> kBorrowed -/
//   kOpened -> kHeldElsewhere (another run has it locked)
//   any state but kClosed -> kLeft (a run that stopped early)
//
// kBorrowed is an output the run writes where it stands: a pipe, a device,
// or a file it did not open itself (standard output). What a stopped run
// leaves of an output is LeftBehind of its state alone.
#ifndef TSCA_CONVERSION_RUN_OUTPUTS_H_
#define TSCA_CONVERSION_RUN_OUTPUTS_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/platform/native_file.h"
#include "conversion/platform/text_file.h"

namespace tsca {

enum class OutputRole { kLibrary, kSummary, kReport };

enum class OutputState {
  kOpened,         // open, untouched
  kHeldElsewhere,  // another run holds its lock: theirs, whoever created it
  kLocked,         // locked, while the other outputs are being claimed
  kBorrowed,       // claimed, written where it stands, never emptied
  kEmptied,        // claimed and emptied by this run
  kWritten,        // the summary only: its text handed to the file
  kSynced,         // written out and on its disk
  kClosed,         // closed after its sync: done
  kLeft,           // a stopped run has done with it what LeftBehind says
};

// What a run that stopped early does with an output.
enum class Leaving {
  kNothing,  // it is closed and complete, or already left
  kDiscard,  // closed unwritten: the file keeps what it had
  kRemove,   // closed unwritten and removed: the run created it
  kKeep,     // written out as far as it got, then closed
  kEmpty,    // emptied, so that it vouches for nothing
};

// The one rule for what a stopped run leaves: outputs not yet claimed keep
// what they had (those it created go again), libraries and reports keep
// what was written of them, and a summary the run emptied is emptied again,
// so that it never vouches for a run that failed. A borrowed summary keeps
// what it had; its buffer is dropped.
Leaving LeftBehind(OutputRole role, OutputState state, bool created);

class RunOutputs {
 public:
  using Role = OutputRole;

  RunOutputs();
  // A run that did not Complete: each output is left as LeftBehind says,
  // the last opened first. Errors are ignored: the first failure is the one
  // reported.
  ~RunOutputs();
  RunOutputs(const RunOutputs&) = delete;
  RunOutputs& operator=(const RunOutputs&) = delete;

  // Opens `path` for `role` without emptying it ("-": standard output). A
  // name that reaches the very file or pipe standard output is (/dev/stdout,
  // or the file the shell redirected it to) is written through standard
  // output itself: a second description of it would write at its own
  // offset, over what the first one writes. Throws IoFailure.
  OutputFile& Open(Role role, const std::string& path, std::size_t buffer_size);

  // Throws IoFailure when an output is the listing, or another output,
  // whatever names or links lead there: writing it would destroy the other.
  void RefuseAliases(const InputFile& listing) const;

  // Throws IoFailure when an output is another input of the run, known by
  // `identity` and named `name` (the --formulas table, read and closed
  // before the outputs are opened), whatever names lead there.
  void RefuseInput(FileIdentity identity, const std::string& name, std::string_view role) const;

  // Takes the outputs for this run: locks every regular file among them,
  // standard output included, then empties those the run opened itself,
  // the summary first and durably (its folder's entry too where the run
  // created it), so that from the first emptying on no summary of an
  // earlier run survives, on the disk either. Nothing is emptied unless all
  // could be locked. Throws IoFailure.
  void Claim();

  // Whether the run may write over bytes of `file` it wrote before: an
  // output it emptied itself.
  bool Rewritable(const OutputFile& file) const;

  // Ends a run whose library and report are written: each of them, then the
  // summary with `summary_text`, is written out, made durable on its disk
  // where it is a regular file (its entry in the folder too where the run
  // created it) and closed, in the order they were opened. The summary is
  // so written only once the others are safe, and the run reports success
  // only once the summary is. Nothing is undone afterwards. Throws
  // IoFailure.
  void Complete(std::string_view summary_text);

  // Whether one of the outputs is standard output, by "-" or by any other
  // name of the same file or pipe.
  bool WritesStandardOutput() const;

  // The state of the output `file` (for tests).
  OutputState StateOf(const OutputFile& file) const { return Find(file).state; }

 private:
  struct Output {
    Role role;
    std::unique_ptr<OutputFile> file;
    bool standard_output;
    bool created;
    OutputState state = OutputState::kOpened;
    // Where a borrowed regular standard output stood when the run began.
    std::uint64_t start = 0;
  };

  void CloseDurably(Output& output);
  static void Leave(Output& output);
  const Output& Find(const OutputFile& file) const;

  FileIdentity standard_output_;
  std::vector<Output> outputs_;
};

}  // namespace tsca

#endif  // TSCA_CONVERSION_RUN_OUTPUTS_H_
