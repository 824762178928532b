// The operating system's file services, reduced to the few calls the text
// files of text_file.h are built on. One implementation per platform
// (native_file_posix.cpp, native_file_win32.cpp, and native_file_web.cpp for
// the page); nothing above this header knows which one it runs on.
//
// Each call returns 0 on success or the system's error code, and never
// throws: the classes above decide what a failure means.
#ifndef TSCA_CONVERSION_PLATFORM_NATIVE_FILE_H_
#define TSCA_CONVERSION_PLATFORM_NATIVE_FILE_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tsca {

// An open file of the operating system: a descriptor, or a HANDLE's value.
using NativeFile = std::intptr_t;

// No open file: -1 is both an invalid descriptor and INVALID_HANDLE_VALUE.
inline constexpr NativeFile kNoFile = -1;

// The system's codes for a file that is not there, for a handle that is not
// open, for a file that another process holds locked, and for a wait given
// up.
extern const int kFileNotFound;
extern const int kBadFile;
extern const int kFileLocked;
extern const int kCancelled;

// The user-facing text for an error code of this platform: "File not
// found", "Invalid filename", "Too many open files", "File access denied",
// or "I/O error N" for anything else.
std::string IoMessage(int code);

enum class FileKind {
  kRegular,  // a file on a disk: can be emptied, written at an offset, locked
  kPipe,     // a pipe, socket or FIFO: read or written once, in order
  kDevice,   // a terminal, /dev/null, a console: may serve several roles
};

// Which file an open handle reaches, whatever name it was opened by.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  // False where the platform cannot tell files of this kind apart (devices
  // everywhere, pipes on Windows): such a file is never taken for another.
  bool comparable = false;
};

// True when `a` and `b` are the same regular file or pipe, so that writing
// one would destroy what the other holds.
inline bool SameFile(const FileIdentity& a, const FileIdentity& b) {
  return a.comparable && b.comparable && a.volume == b.volume && a.index == b.index;
}

struct FileInfo {
  FileIdentity identity;
  FileKind kind = FileKind::kDevice;
  // When a regular file's bytes last changed, in the platform's own units
  // (nanoseconds on POSIX, 100 ns on Windows); 0 where it keeps no such time.
  std::int64_t changed = 0;
};

// The process's standard input and output, or kNoFile when the program was
// started without them (see ReserveStandardStreams).
NativeFile StandardInputFile();
NativeFile StandardOutputFile();

// Puts a harmless stand-in on each standard stream (input, output, error)
// that the program was started with closed, so that no file opened later
// takes its place. The stand-in never passes for the stream: the two
// functions above give kNoFile for it, and opening it by any name
// (/dev/stdout, /proc/self/fd/1) fails with kBadFile. Call once at the start
// of a program, before anything opens a file. Nothing to do on Windows,
// where no file can take a standard handle's place.
void ReserveStandardStreams();

// Opens `path` (UTF-8) for reading only. A named pipe that no program
// writes yet is waited for (where the platform has such pipes: POSIX),
// `waiting` called after a second of it and then every tenth of a second:
// while it returns true the wait goes on, as long as it takes; false gives
// it up, and the open fails with kCancelled.
int OpenForReading(const std::string& path, NativeFile* file,
                   const std::function<bool()>& waiting = {});

// Opens `path` for writing, creating it when it is missing, without
// emptying an existing file; `*created` says whether this call created it.
int OpenForWriting(const std::string& path, NativeFile* file, bool* created);

// Reads up to `size` bytes; `*got` is 0 only at the end of the file (a pipe
// whose writer has gone included).
int ReadSome(NativeFile file, char* buffer, std::size_t size, std::size_t* got);

// Reads up to `size` bytes from `offset` of a regular file, fewer only at
// its end. Where ReadSome goes on afterwards is the platform's: a file read
// by offset is read so to its end.
int ReadAt(NativeFile file, std::uint64_t offset, char* buffer, std::size_t size, std::size_t* got);

// The size of a regular file.
int FileSize(NativeFile file, std::uint64_t* size);

// Writes all `size` bytes where the file stands, retrying short writes;
// `*written` says how many reached the file, also on failure.
int WriteAll(NativeFile file, const char* bytes, std::size_t size, std::size_t* written);

// Writes all `size` bytes from `offset` of a regular file; later WriteAll
// calls go on at the end of the file.
int WriteAt(NativeFile file, std::uint64_t offset, const char* bytes, std::size_t size);

// Empties a regular file and writes on from its start.
int TruncateToZero(NativeFile file);

// Takes an exclusive lock on a regular file without waiting, held until the
// file is closed; kFileLocked when another open file holds one.
int LockForWriting(NativeFile file);

// Where LockForWriting found the file locked: 0 when the locks held are
// only shared ones, a reader's (a shared lock can be taken, and is let go
// at once), kFileLocked when a writer holds it.
int ProbeSharedLock(NativeFile file);

// Makes what was written to a regular file durable on its disk before it
// returns (fsync, FlushFileBuffers); 0 where the file cannot be synced
// (pipes, terminals, /dev/null) or the platform has no disk.
int SyncFile(NativeFile file);

// Makes the entry of the file at `path` durable in its folder, for a file
// the run created (POSIX: fsync of the folder); 0 where the platform's files
// need no such step.
int SyncFolderOf(const std::string& path);

int QueryFile(NativeFile file, FileInfo* info);

// Where the next write to a regular file will land: its offset, or its
// size where every write goes to the end (a shell's ">>").
int WriteOffset(NativeFile file, std::uint64_t* offset);

// Whether the `size` bytes a run wrote from `offset` on are all still in
// the regular file: `*whole` is false where the file is now shorter than
// that, or holds a hole among them (someone emptied it meanwhile and the
// run's later writes left the start unwritten), as far as the platform
// can tell.
int WrittenBytesStand(NativeFile file, std::uint64_t offset, std::uint64_t size, bool* whole);

// A second description of the same open file, for reading it back
// (POSIX: /proc/self/fd/N; Windows: ReOpenFile); `*reader` is kNoFile where
// the platform cannot open one, and 0 is returned. Close it with
// CloseNative.
int ReopenForReading(NativeFile file, NativeFile* reader);

int CloseNative(NativeFile file);

// Removes the file at `path`; errors are the caller's to ignore.
int RemoveFile(const std::string& path);

// True when something that is not a folder exists at `path` (following
// links). Only a missing entry counts as absent: any other failure of the
// test reports the path as present, so that opening it names the real error.
bool FileExists(const std::string& path);

// True when a folder exists at `path` (following links).
bool FolderExists(const std::string& path);

// The names of the files in the folder `path` that are not folders
// themselves (following links), in no order; none where it cannot be read.
std::vector<std::string> FilesInFolder(const std::string& path);

}  // namespace tsca

#endif  // TSCA_CONVERSION_PLATFORM_NATIVE_FILE_H_
