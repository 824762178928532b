// The outputs of one conversion run and the rules that keep them honest:
// which are locked and emptied, in what order, and what a run that stops
// early leaves of them. The files themselves only write (text_file.h).
#ifndef TSCA_CONVERSION_RUN_OUTPUTS_H_
#define TSCA_CONVERSION_RUN_OUTPUTS_H_

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "conversion/native_file.h"
#include "conversion/text_file.h"

namespace tsca {

class RunOutputs {
 public:
  enum class Role { kLibrary, kSummary, kReport };

  RunOutputs();
  // A run that did not reach Finish: before Claim, every output is closed
  // unwritten and those the run created are removed again; after it, the
  // library and the report are written out as far as they go, and the
  // summary is emptied, so that it never vouches for a run that failed.
  // Errors are ignored: the first failure is the one reported.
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

  // Takes the outputs for this run: locks every regular file among them,
  // standard output included, then empties those the run opened itself, the summary first, so that
  // from the first emptying on no summary of an earlier run survives.
  // Nothing is emptied unless all could be locked. Throws IoFailure.
  void Claim();

  // Whether the run may write over bytes of `file` it wrote before: a
  // regular file that it opened and emptied itself.
  bool Rewritable(const OutputFile& file) const;

  // Writes out and closes one output, durable on its disk first where it is
  // a regular file, its entry in the folder too where the run created it:
  // the summary is written only once the library is safe, and the run
  // reports success only once the summary is. Throws IoFailure.
  void Close(OutputFile& file);

  // The run is complete: nothing is undone when the object goes.
  void Finish() { finished_ = true; }

  // Whether one of the outputs is standard output, by "-" or by any other
  // name of the same file or pipe.
  bool WritesStandardOutput() const;

 private:
  struct Output {
    Role role;
    std::unique_ptr<OutputFile> file;
    bool standard_output;
    bool emptied = false;
    // Another run holds it locked: whoever created it, it is theirs now, never
    // to be removed by this one.
    bool held_elsewhere = false;
  };

  static bool Empties(const Output& output);
  void Leave(Output& output);
  const Output& Find(const OutputFile& file) const;

  FileIdentity standard_output_;
  std::vector<Output> outputs_;
  bool claimed_ = false;
  bool finished_ = false;
};

}  // namespace tsca

#endif  // TSCA_CONVERSION_RUN_OUTPUTS_H_
