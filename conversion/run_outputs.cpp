#include "conversion/run_outputs.h"

#include <algorithm>

#include "conversion/platform/io_failure.h"

namespace tsca {
namespace {

const char* RoleName(RunOutputs::Role role) {
  switch (role) {
    case RunOutputs::Role::kLibrary:
      return "library";
    case RunOutputs::Role::kSummary:
      return "summary";
    case RunOutputs::Role::kReport:
      return "report";
  }
  return "output";
}

// Empties a summary that the run already closed (its close failed, or a
// later step did) by opening it again, as long as the name still leads to
// the same file.
void EmptyByName(const OutputFile& closed) {
  NativeFile file = kNoFile;
  bool created = false;
  if (OpenForWriting(closed.name(), &file, &created) != 0) return;
  FileInfo info;
  if (QueryFile(file, &info) == 0 && SameFile(info.identity, closed.Identity()))
    TruncateToZero(file);
  CloseNative(file);
  if (created) RemoveFile(closed.name());
}

}  // namespace

Leaving LeftBehind(OutputRole role, OutputState state, bool created) {
  const bool summary = role == OutputRole::kSummary;
  switch (state) {
    case OutputState::kOpened:
    case OutputState::kLocked:
      return created ? Leaving::kRemove : Leaving::kDiscard;
    case OutputState::kHeldElsewhere:
      return Leaving::kDiscard;
    case OutputState::kBorrowed:
      return summary ? Leaving::kDiscard : Leaving::kKeep;
    case OutputState::kEmptied:
    case OutputState::kWritten:
    case OutputState::kSynced:
      return summary ? Leaving::kEmpty : Leaving::kKeep;
    case OutputState::kClosed:
    case OutputState::kLeft:
      return Leaving::kNothing;
  }
  return Leaving::kNothing;
}

RunOutputs::RunOutputs() {
  const NativeFile out = StandardOutputFile();
  FileInfo info;
  if (out != kNoFile && QueryFile(out, &info) == 0) standard_output_ = info.identity;
}

RunOutputs::~RunOutputs() {
  for (auto output = outputs_.rbegin(); output != outputs_.rend(); ++output) Leave(*output);
}

// Errors are ignored here: the run's own failure is the one reported.
void RunOutputs::Leave(Output& output) {
  OutputFile& file = *output.file;
  switch (LeftBehind(output.role, output.state, output.created)) {
    case Leaving::kNothing:
      return;
    case Leaving::kDiscard:
      break;
    case Leaving::kRemove:
      file.Discard();
      RemoveFile(file.name());
      break;
    case Leaving::kKeep:
      if (file.is_open()) {
        try {
          file.Flush();
        } catch (const IoFailure&) {
        }
      }
      break;
    case Leaving::kEmpty:
      if (file.is_open()) {
        try {
          file.Truncate();
        } catch (const IoFailure&) {
        }
      } else {
        EmptyByName(file);
      }
      break;
  }
  file.Discard();
  output.state = OutputState::kLeft;
}

OutputFile& RunOutputs::Open(Role role, const std::string& path, std::size_t buffer_size) {
  std::unique_ptr<OutputFile> file;
  bool standard_output = path == "-";
  if (standard_output) {
    file = std::make_unique<OutputFile>(StandardOutputFile(), "standard output", buffer_size);
  } else {
    file = std::make_unique<OutputFile>(path, buffer_size);
    if (SameFile(file->Identity(), standard_output_)) {
      file->Discard();
      file = std::make_unique<OutputFile>(StandardOutputFile(), path, buffer_size);
      standard_output = true;
    }
  }
  const bool created = file->created();
  std::uint64_t start = 0;
  if (standard_output && file->info().kind == FileKind::kRegular) {
    start = file->NextOffset();
    // Another writer of the same file could leave its size as ours.
    file->KeepChecksum();
  }
  outputs_.push_back(
      {role, std::move(file), standard_output, created, OutputState::kOpened, start});
  return *outputs_.back().file;
}

void RunOutputs::RefuseAliases(const InputFile& listing) const {
  for (const Output& output : outputs_)
    if (SameFile(output.file->Identity(), listing.Identity()))
      throw IoFailure(FailureReason::kIsAnotherFile, output.file->name(),
                      {"listing", listing.name()});
  for (std::size_t i = 0; i < outputs_.size(); ++i)
    for (std::size_t j = i + 1; j < outputs_.size(); ++j)
      if (SameFile(outputs_[j].file->Identity(), outputs_[i].file->Identity()))
        throw IoFailure(FailureReason::kIsAnotherFile, outputs_[j].file->name(),
                        {std::string(RoleName(outputs_[i].role)), outputs_[i].file->name()});
}

void RunOutputs::RefuseInput(FileIdentity identity, const std::string& name,
                             std::string_view role) const {
  for (const Output& output : outputs_)
    if (SameFile(output.file->Identity(), identity))
      throw IoFailure(FailureReason::kIsAnotherFile, output.file->name(),
                      {std::string(role), name});
}

void RunOutputs::Claim() {
  // A regular file is locked whoever opened it: a library the shell
  // redirected standard output to is as much this run's as one it opened.
  for (Output& output : outputs_) {
    if (output.file->info().kind != FileKind::kRegular) continue;
    bool locked = false;
    try {
      locked = output.file->TryLock();
    } catch (const IoFailure&) {
      // A stream the run only borrowed is locked where the system lets it;
      // its handle is the shell's, and may not take a lock at all.
      if (output.file->owns_file()) throw;
      continue;
    }
    if (!locked) {
      output.state = OutputState::kHeldElsewhere;
      // A program that only reads the file holds a shared lock: the file
      // is not another run's, but it is not to be written under it either.
      throw IoFailure(output.file->HeldByReadersOnly() ? FailureReason::kOutputBeingRead
                                                       : FailureReason::kOutputBeingWritten,
                      output.file->name());
    }
    output.state = OutputState::kLocked;
  }
  // Regular files the run opened itself are emptied, the summary first, so
  // that whatever stops the run after the first truncation finds no earlier
  // summary beside an emptied library. Pipes, terminals, /dev/null and
  // files the run only borrowed are written where they stand.
  for (const bool summary_pass : {true, false}) {
    for (Output& output : outputs_) {
      if ((output.role == Role::kSummary) != summary_pass) continue;
      if (!output.file->owns_file() || output.file->info().kind != FileKind::kRegular) continue;
      output.file->Truncate();
      output.state = OutputState::kEmptied;
      // The emptied summary reaches the disk before anything else changes:
      // where the file system keeps no journal, a power cut could otherwise
      // leave the earlier run's summary beside the new library.
      if (summary_pass) {
        output.file->Sync();
        if (output.created)
          if (const int error = SyncFolderOf(output.file->name()))
            throw IoFailure(error, output.file->name());
      }
    }
  }
  for (Output& output : outputs_)
    if (output.state != OutputState::kEmptied) output.state = OutputState::kBorrowed;
}

bool RunOutputs::Rewritable(const OutputFile& file) const {
  return Find(file).state == OutputState::kEmptied;
}

void RunOutputs::CloseDurably(Output& output) {
  OutputFile& file = *output.file;
  const bool regular = file.info().kind == FileKind::kRegular;
  if (regular) {
    file.Sync();
    if (output.state != OutputState::kBorrowed) output.state = OutputState::kSynced;
    // A file the shell opened for the run may have been emptied by another
    // shell's ">" meanwhile: the run's later writes then leave a hole where
    // the earlier ones were, and no summary may vouch for that.
    if (output.standard_output && !file.WrittenBytesStand(output.start))
      throw IoFailure(FailureReason::kOutputEmptiedByAnother, file.name());
    if (output.standard_output && !file.WrittenBytesRead(output.start))
      throw IoFailure(FailureReason::kOutputWrittenByAnother, file.name());
  }
  file.Close();
  if (regular && output.created)
    if (const int error = SyncFolderOf(file.name())) throw IoFailure(error, file.name());
  output.state = OutputState::kClosed;
}

void RunOutputs::Complete(std::string_view summary_text) {
  for (Output& output : outputs_)
    if (output.role != Role::kSummary) CloseDurably(output);
  for (Output& output : outputs_) {
    if (output.role != Role::kSummary) continue;
    // In one write, whatever its length: no signal and no kill between two
    // writes can leave it cut inside a count.
    output.file->WriteAtOnce(summary_text);
    if (output.state == OutputState::kEmptied) output.state = OutputState::kWritten;
    CloseDurably(output);
  }
}

bool RunOutputs::WritesStandardOutput() const {
  return std::any_of(outputs_.begin(), outputs_.end(),
                     [](const Output& output) { return output.standard_output; });
}

const RunOutputs::Output& RunOutputs::Find(const OutputFile& file) const {
  return *std::find_if(outputs_.begin(), outputs_.end(),
                       [&](const Output& output) { return output.file.get() == &file; });
}

}  // namespace tsca
