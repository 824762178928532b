// The page's files: the listing the user chose and the outputs offered for
// download, kept by the worker's file store (web/file_store.js) and reached
// through the imports of native_file_web.js. There is no disk, no standard
// stream and no other run, so locks always succeed and the standard streams
// are never open.
#include <algorithm>
#include <cerrno>

#include "conversion/platform/native_file.h"

extern "C" {
// Each returns a handle or byte count, or one of the store's failures below.
int tsca_store_open(const char* path, int for_writing, int* created);
int tsca_store_read(int handle, char* buffer, int size);
int tsca_store_read_at(int handle, double offset, char* buffer, int size);
double tsca_store_size(int handle);
int tsca_store_write(int handle, const char* bytes, int size);
int tsca_store_write_at(int handle, double offset, const char* bytes, int size);
int tsca_store_truncate(int handle);
int tsca_store_entry(int handle);
int tsca_store_close(int handle);
int tsca_store_remove(const char* path);
int tsca_store_exists(const char* path);
}

namespace tsca {
namespace {

// The store's failures, as file_store.js numbers them.
constexpr int kStoreNotFound = -1;
constexpr int kStoreNotReadable = -2;
constexpr int kStoreBadHandle = -3;
constexpr int kStoreFull = -4;

int ErrorOf(int result) {
  switch (result) {
    case kStoreNotFound:
      return ENOENT;
    case kStoreNotReadable:
      return EACCES;
    case kStoreBadHandle:
      return EBADF;
    case kStoreFull:
      return ENOSPC;
    default:
      return result < 0 ? EIO : 0;
  }
}

int Handle(NativeFile file) { return static_cast<int>(file); }

// The store takes at most this much per call, so that sizes fit its int.
constexpr std::size_t kMostPerCall = std::size_t{1} << 30;

}  // namespace

NativeFile StandardInputFile() { return kNoFile; }
NativeFile StandardOutputFile() { return kNoFile; }
void ReserveStandardStreams() {}

int OpenForReading(const std::string& path, NativeFile* file, const std::function<bool()>&) {
  int created = 0;
  const int result = tsca_store_open(path.c_str(), 0, &created);
  if (result < 0) return ErrorOf(result);
  *file = result;
  return 0;
}

int OpenForWriting(const std::string& path, NativeFile* file, bool* created) {
  int made = 0;
  const int result = tsca_store_open(path.c_str(), 1, &made);
  if (result < 0) return ErrorOf(result);
  *file = result;
  *created = made != 0;
  return 0;
}

int ReadSome(NativeFile file, char* buffer, std::size_t size, std::size_t* got) {
  const int result =
      tsca_store_read(Handle(file), buffer, static_cast<int>(std::min(size, kMostPerCall)));
  if (result < 0) return ErrorOf(result);
  *got = static_cast<std::size_t>(result);
  return 0;
}

int ReadAt(NativeFile file, std::uint64_t offset, char* buffer, std::size_t size,
           std::size_t* got) {
  *got = 0;
  while (*got < size) {
    const int result =
        tsca_store_read_at(Handle(file), static_cast<double>(offset + *got), buffer + *got,
                           static_cast<int>(std::min(size - *got, kMostPerCall)));
    if (result < 0) return ErrorOf(result);
    if (result == 0) break;
    *got += static_cast<std::size_t>(result);
  }
  return 0;
}

int FileSize(NativeFile file, std::uint64_t* size) {
  const double result = tsca_store_size(Handle(file));
  if (result < 0) return ErrorOf(static_cast<int>(result));
  *size = static_cast<std::uint64_t>(result);
  return 0;
}

int WriteAll(NativeFile file, const char* bytes, std::size_t size, std::size_t* written) {
  *written = 0;
  while (*written < size) {
    const int part = static_cast<int>(std::min(size - *written, kMostPerCall));
    const int result = tsca_store_write(Handle(file), bytes + *written, part);
    if (result < 0) return ErrorOf(result);
    *written += static_cast<std::size_t>(result);
  }
  return 0;
}

int WriteAt(NativeFile file, std::uint64_t offset, const char* bytes, std::size_t size) {
  while (size > 0) {
    const int part = static_cast<int>(std::min(size, kMostPerCall));
    const int result = tsca_store_write_at(Handle(file), static_cast<double>(offset), bytes, part);
    if (result < 0) return ErrorOf(result);
    bytes += part;
    size -= static_cast<std::size_t>(part);
    offset += static_cast<std::uint64_t>(part);
  }
  return 0;
}

int TruncateToZero(NativeFile file) { return ErrorOf(tsca_store_truncate(Handle(file))); }

int LockForWriting(NativeFile) { return 0; }
int ProbeSharedLock(NativeFile) { return 0; }

// The page's outputs are its own: nothing else writes them.
int WriteOffset(NativeFile, std::uint64_t* offset) {
  *offset = 0;
  return 0;
}
int WrittenBytesStand(NativeFile, std::uint64_t, std::uint64_t, bool* whole) {
  *whole = true;
  return 0;
}

// The outputs end as Blobs in the page's memory: there is no disk to reach.
int SyncFile(NativeFile) { return 0; }
int SyncFolderOf(const std::string&) { return 0; }

// Every name in the store is one entry, however often it is opened; the
// entry's number tells the files apart.
int QueryFile(NativeFile file, FileInfo* info) {
  const int entry = tsca_store_entry(Handle(file));
  if (entry < 0) return ErrorOf(entry);
  info->kind = FileKind::kRegular;
  info->identity = {1, static_cast<std::uint64_t>(entry), true};
  return 0;
}

// The page's outputs are its own: no other program writes them.
int ReopenForReading(NativeFile, NativeFile* reader) {
  *reader = kNoFile;
  return 0;
}

int CloseNative(NativeFile file) { return ErrorOf(tsca_store_close(Handle(file))); }

int RemoveFile(const std::string& path) { return ErrorOf(tsca_store_remove(path.c_str())); }

bool FileExists(const std::string& path) { return tsca_store_exists(path.c_str()) != 0; }

// The page is handed files, never folders.
bool FolderExists(const std::string&) { return false; }

std::vector<std::string> FilesInFolder(const std::string&) { return {}; }

}  // namespace tsca
