// The fault-injecting file system of fault_file_system.h. Files are byte
// strings by name; a handle is an index into the open files. Every call is
// recorded before its fault is looked up, so that a test can count calls in
// one run and fail each of them in the next.
#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>

#include "conversion/platform/fault_file_system.h"
#include "conversion/platform/native_file.h"

namespace tsca {
namespace {

// A file's bytes, shared through shared_ptr by every handle on it, so a write, a truncation or a
// ChangeFileBefore through one shows in all, and a handle keeps the bytes after its name is
// removed or put anew.
struct File {
  std::string bytes;
  // Taken from next_index, so each File since Reset has its own; QueryFile gives it as the
  // identity with volume 1, so two handles are SameFile exactly when they share this File.
  std::uint64_t index;
  // Bumped by every change of the bytes: the file's time of change.
  std::int64_t changes = 0;
  // Set by the handle that took the lock and cleared when that handle closes.
  bool locked = false;
};

// One handle: the name it was opened by, which its calls record, its own position for ReadSome and
// WriteAll, and whether it is the handle holding the lock.
struct Open {
  std::string name;
  std::shared_ptr<File> file;
  std::size_t position = 0;
  bool locks = false;
};

struct Fault {
  int error;
  std::size_t partial;
};

struct State {
  std::map<std::string, std::shared_ptr<File>> files;
  // Indexed by handle; a closed handle's slot is emptied, not erased, so handles are never reused
  // and a closed one finds no Open.
  std::vector<std::unique_ptr<Open>> open;
  std::vector<fault::Call> calls;
  std::map<std::size_t, Fault> faults;
  // Before the call of that number, another program's change to a file.
  std::map<std::size_t, std::pair<std::string, std::string>> changes;
  std::uint64_t next_index = 1;
};

State& state() {
  static State the_state;
  return the_state;
}

// Records the call and gives the fault set for it, if any.
const Fault* Record(fault::Op op, const std::string& name, std::size_t size) {
  State& s = state();
  // A change set for the call about to be made, number calls.size() + 1, lands before that call is
  // recorded or its fault looked up: ChangeFileBefore(3, ...) lands after the second call. A
  // change for a name with no file is dropped.
  if (auto change = s.changes.find(s.calls.size() + 1); change != s.changes.end()) {
    auto file = s.files.find(change->second.first);
    if (file != s.files.end()) {
      file->second->bytes = change->second.second;
      // A new time of change, so QueryFile shows the file as changed.
      ++file->second->changes;
    }
  }
  s.calls.push_back({op, name, size});
  // Looked up after recording, so FailCall's n counts the failing call itself.
  auto found = s.faults.find(s.calls.size());
  return found == s.faults.end() ? nullptr : &found->second;
}

Open* Find(NativeFile file) {
  State& s = state();
  // kNoFile and numbers past the handles given find nothing, as does a closed slot.
  if (file < 0 || static_cast<std::size_t>(file) >= s.open.size()) return nullptr;
  return s.open[static_cast<std::size_t>(file)].get();
}

const std::string& NameOf(NativeFile file) {
  static const std::string kNone = "(no file)";
  Open* open = Find(file);
  // A handle that is not open is still recorded, under "(no file)".
  return open ? open->name : kNone;
}

NativeFile Add(const std::string& name, std::shared_ptr<File> file) {
  State& s = state();
  s.open.push_back(std::make_unique<Open>(Open{name, std::move(file)}));
  return static_cast<NativeFile>(s.open.size() - 1);
}

std::shared_ptr<File> NewFile() {
  auto file = std::make_shared<File>();
  file->index = state().next_index++;
  return file;
}

}  // namespace

namespace fault {

// Handles from before now find no Open, and call numbers start at 1 again.
void Reset() { state() = State{}; }

void PutFile(const std::string& name, std::string bytes) {
  auto file = NewFile();
  file->bytes = std::move(bytes);
  // One change, so a file put in place never reports a time of 0.
  ++file->changes;
  state().files[name] = file;
}

std::optional<std::string> FileBytes(const std::string& name) {
  auto found = state().files.find(name);
  if (found == state().files.end()) return std::nullopt;
  return found->second->bytes;
}

const std::vector<Call>& Calls() { return state().calls; }

std::vector<Call> CallsOf(Op op, const std::string& name) {
  std::vector<Call> found;
  for (const Call& call : state().calls)
    if (call.op == op && call.name == name) found.push_back(call);
  return found;
}

void FailCall(std::size_t n, int error, std::size_t partial) {
  state().faults[n] = {error, partial};
}

void ChangeFileBefore(std::size_t n, const std::string& name, std::string bytes) {
  state().changes[n] = {name, std::move(bytes)};
}

}  // namespace fault

NativeFile StandardInputFile() { return kNoFile; }
NativeFile StandardOutputFile() { return kNoFile; }
void ReserveStandardStreams() {}

// Never waits, because there are no pipes here.
int OpenForReading(const std::string& path, NativeFile* file, const std::function<bool()>&) {
  // Recorded before the lookup, so opening a missing file is a call a test can count and fail.
  if (const Fault* f = Record(fault::Op::kOpenForReading, path, 0)) return f->error;
  auto found = state().files.find(path);
  if (found == state().files.end()) return ENOENT;
  *file = Add(path, found->second);
  return 0;
}

int OpenForWriting(const std::string& path, NativeFile* file, bool* created) {
  *created = false;
  if (const Fault* f = Record(fault::Op::kOpenForWriting, path, 0)) return f->error;
  std::shared_ptr<File>& entry = state().files[path];
  if (!entry) {
    entry = NewFile();
    *created = true;
  }
  *file = Add(path, entry);
  return 0;
}

int ReadSome(NativeFile file, char* buffer, std::size_t size, std::size_t* got) {
  *got = 0;
  Open* open = Find(file);
  if (const Fault* f = Record(fault::Op::kRead, NameOf(file), size)) return f->error;
  if (!open) return EBADF;
  const std::string& bytes = open->file->bytes;
  // From a 10-byte file at position 8, a read of 4 gets 2; at or past the end *got stays 0, which
  // marks the end of the file.
  if (open->position < bytes.size()) *got = bytes.copy(buffer, size, open->position);
  open->position += *got;
  return 0;
}

int ReadAt(NativeFile file, std::uint64_t offset, char* buffer, std::size_t size,
           std::size_t* got) {
  *got = 0;
  Open* open = Find(file);
  if (const Fault* f = Record(fault::Op::kRead, NameOf(file), size)) return f->error;
  if (!open) return EBADF;
  const std::string& bytes = open->file->bytes;
  if (offset < bytes.size()) *got = bytes.copy(buffer, size, static_cast<std::size_t>(offset));
  return 0;
}

int FileSize(NativeFile file, std::uint64_t* size) {
  Open* open = Find(file);
  if (const Fault* f = Record(fault::Op::kQuery, NameOf(file), 0)) return f->error;
  if (!open) return EBADF;
  *size = open->file->bytes.size();
  return 0;
}

int WriteAll(NativeFile file, const char* bytes, std::size_t size, std::size_t* written) {
  *written = 0;
  Open* open = Find(file);
  const Fault* f = Record(fault::Op::kWrite, NameOf(file), size);
  if (!open) return EBADF;
  // A fault lets its partial bytes through, capped at size, and still reports them written:
  // FailCall(n, ENOSPC, 3) on a 10-byte write puts 3 bytes and returns ENOSPC.
  const std::size_t count = f ? std::min(f->partial, size) : size;
  std::string& content = open->file->bytes;
  // Another handle may have emptied the file below this one's position; the gap up to it fills
  // with zero bytes.
  if (content.size() < open->position) content.resize(open->position, '\0');
  content.replace(open->position, count, bytes, count);
  ++open->file->changes;
  open->position += count;
  *written = count;
  return f ? f->error : 0;
}

int WriteAt(NativeFile file, std::uint64_t offset, const char* bytes, std::size_t size) {
  Open* open = Find(file);
  if (const Fault* f = Record(fault::Op::kWriteAt, NameOf(file), size)) return f->error;
  if (!open) return EBADF;
  std::string& content = open->file->bytes;
  const std::size_t at = static_cast<std::size_t>(offset);
  if (content.size() < at + size) content.resize(at + size, '\0');
  content.replace(at, size, bytes, size);
  ++open->file->changes;
  // Later WriteAll calls go on at the end of the file, as the header promises.
  open->position = content.size();
  return 0;
}

int TruncateToZero(NativeFile file) {
  Open* open = Find(file);
  if (const Fault* f = Record(fault::Op::kTruncate, NameOf(file), 0)) return f->error;
  if (!open) return EBADF;
  open->file->bytes.clear();
  ++open->file->changes;
  open->position = 0;
  return 0;
}

int LockForWriting(NativeFile file) {
  Open* open = Find(file);
  if (const Fault* f = Record(fault::Op::kLock, NameOf(file), 0)) return f->error;
  if (!open) return EBADF;
  // Taking the lock again through the holding handle succeeds; any other handle on the same File
  // gets kFileLocked.
  if (open->file->locked && !open->locks) return kFileLocked;
  open->file->locked = open->locks = true;
  return 0;
}

// Neither this nor WrittenBytesStand is recorded, so neither counts as a call or can be made to
// fail.
int WriteOffset(NativeFile file, std::uint64_t* offset) {
  Open* open = Find(file);
  if (!open) return EBADF;
  *offset = open->position;
  return 0;
}

int WrittenBytesStand(NativeFile file, std::uint64_t offset, std::uint64_t size, bool* whole) {
  Open* open = Find(file);
  if (!open) return EBADF;
  *whole = open->file->bytes.size() >= offset + size;
  return 0;
}

// Its locks are all exclusive ones.
int ProbeSharedLock(NativeFile) { return kFileLocked; }

int QueryFile(NativeFile file, FileInfo* info) {
  Open* open = Find(file);
  if (const Fault* f = Record(fault::Op::kQuery, NameOf(file), 0)) return f->error;
  if (!open) return EBADF;
  info->identity = {1, open->file->index, true};
  info->kind = FileKind::kRegular;
  // The count of changes serves as the time, so any change between two queries shows.
  info->changed = open->file->changes;
  return 0;
}

int ReopenForReading(NativeFile file, NativeFile* reader) {
  *reader = kNoFile;
  Open* open = Find(file);
  if (!open) return EBADF;
  *reader = Add(open->name, open->file);
  return 0;
}

int SyncFile(NativeFile file) {
  Open* open = Find(file);
  if (const Fault* f = Record(fault::Op::kSync, NameOf(file), 0)) return f->error;
  return open ? 0 : EBADF;
}

int SyncFolderOf(const std::string& path) {
  if (const Fault* f = Record(fault::Op::kSyncFolder, path, 0)) return f->error;
  return 0;
}

// The handle is gone whatever the result, as a descriptor is.
int CloseNative(NativeFile file) {
  Open* open = Find(file);
  const Fault* f = Record(fault::Op::kClose, NameOf(file), 0);
  if (!open) return EBADF;
  // The lock and the slot go even when a fault makes the close fail.
  if (open->locks) open->file->locked = false;
  state().open[static_cast<std::size_t>(file)].reset();
  return f ? f->error : 0;
}

int RemoveFile(const std::string& path) {
  if (const Fault* f = Record(fault::Op::kRemove, path, 0)) return f->error;
  // Only the name goes; open handles keep the File.
  return state().files.erase(path) ? 0 : ENOENT;
}

bool FileExists(const std::string& path) { return state().files.count(path) != 0; }

bool FolderExists(const std::string&) { return false; }

std::vector<std::string> FilesInFolder(const std::string&) { return {}; }

}  // namespace tsca
