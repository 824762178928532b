#include <windows.h>

#include <algorithm>
#include <cstring>

#include "conversion/platform/native_file.h"
#include "conversion/platform/wide_text.h"

namespace tsca {
namespace {

HANDLE Handle(NativeFile file) { return reinterpret_cast<HANDLE>(file); }
NativeFile Native(HANDLE handle) { return reinterpret_cast<NativeFile>(handle); }

int LastError() { return static_cast<int>(GetLastError()); }

// Every file is shared for reading and writing, so that an output that is
// the listing opens and is then refused by name, rather than failing with a
// sharing violation that says nothing of why; runs keep out of each other's
// outputs by LockForWriting instead.
int Open(const std::string& path, DWORD access, DWORD disposition, NativeFile* file) {
  const std::optional<std::wstring> wide = WideFromUtf8(path);
  if (!wide) return ERROR_INVALID_NAME;
  const HANDLE handle =
      CreateFileW(wide->c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return LastError();
  *file = Native(handle);
  return 0;
}

// A process without a console has no standard handles: null, or invalid.
NativeFile Standard(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  return handle == nullptr || handle == INVALID_HANDLE_VALUE ? kNoFile : Native(handle);
}

}  // namespace

const int kFileNotFound = ERROR_FILE_NOT_FOUND;
const int kBadFile = ERROR_INVALID_HANDLE;
const int kFileLocked = ERROR_LOCK_VIOLATION;
const int kCancelled = ERROR_CANCELLED;

std::string IoMessage(int code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
      return "File not found";
    case ERROR_PATH_NOT_FOUND:
      return "Invalid filename";
    case ERROR_TOO_MANY_OPEN_FILES:
      return "Too many open files";
    case ERROR_ACCESS_DENIED:
      return "File access denied";
    default:
      return "I/O error " + std::to_string(code);
  }
}

NativeFile StandardInputFile() { return Standard(STD_INPUT_HANDLE); }
NativeFile StandardOutputFile() { return Standard(STD_OUTPUT_HANDLE); }

void ReserveStandardStreams() {}

int OpenForReading(const std::string& path, NativeFile* file, const std::function<bool()>&) {
  return Open(path, GENERIC_READ, OPEN_EXISTING, file);
}

int OpenForWriting(const std::string& path, NativeFile* file, bool* created) {
  *created = false;
  const int error = Open(path, GENERIC_WRITE, CREATE_NEW, file);
  if (error == 0) {
    *created = true;
    return 0;
  }
  if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return error;
  return Open(path, GENERIC_WRITE, OPEN_EXISTING, file);
}

int ReadSome(NativeFile file, char* buffer, std::size_t size, std::size_t* got) {
  DWORD count = 0;
  *got = 0;
  if (!ReadFile(Handle(file), buffer, static_cast<DWORD>(size), &count, nullptr)) {
    const int error = LastError();
    // A pipe whose writer has gone is at its end, not broken.
    return error == ERROR_BROKEN_PIPE ? 0 : error;
  }
  *got = count;
  return 0;
}

// On a handle opened for reading in order, ReadFile at an offset moves the
// file's position too: a file read so is read so to its end.
int ReadAt(NativeFile file, std::uint64_t offset, char* buffer, std::size_t size,
           std::size_t* got) {
  *got = 0;
  while (*got < size) {
    OVERLAPPED at = {};
    const std::uint64_t from = offset + *got;
    at.Offset = static_cast<DWORD>(from);
    at.OffsetHigh = static_cast<DWORD>(from >> 32);
    DWORD count = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size - *got, 1u << 30));
    if (!ReadFile(Handle(file), buffer + *got, want, &count, &at)) {
      const int error = LastError();
      return error == ERROR_HANDLE_EOF ? 0 : error;
    }
    if (count == 0) break;
    *got += count;
  }
  return 0;
}

int FileSize(NativeFile file, std::uint64_t* size) {
  LARGE_INTEGER length;
  if (!GetFileSizeEx(Handle(file), &length)) return LastError();
  *size = static_cast<std::uint64_t>(length.QuadPart);
  return 0;
}

int WriteAll(NativeFile file, const char* bytes, std::size_t size, std::size_t* written) {
  *written = 0;
  while (*written < size) {
    DWORD put = 0;
    const std::size_t left = size - *written;
    const DWORD part = left > 0x40000000 ? 0x40000000 : static_cast<DWORD>(left);
    if (!WriteFile(Handle(file), bytes + *written, part, &put, nullptr)) return LastError();
    *written += put;
  }
  return 0;
}

// A write at an offset given in OVERLAPPED moves the file pointer to its end;
// it is put back at the end of the file for the writes that follow.
int WriteAt(NativeFile file, std::uint64_t offset, const char* bytes, std::size_t size) {
  while (size > 0) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD put = 0;
    const DWORD part = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    if (!WriteFile(Handle(file), bytes, part, &put, &at)) return LastError();
    bytes += put;
    size -= put;
    offset += put;
  }
  LARGE_INTEGER none{};
  return SetFilePointerEx(Handle(file), none, nullptr, FILE_END) ? 0 : LastError();
}

int TruncateToZero(NativeFile file) {
  LARGE_INTEGER start{};
  if (!SetFilePointerEx(Handle(file), start, nullptr, FILE_BEGIN) || !SetEndOfFile(Handle(file)))
    return LastError();
  return 0;
}

// The files are shared for writing on purpose (see Open), so a byte-range
// lock over all of the file is what keeps a second run out: its writes
// through another handle fail until this handle is closed. A file that
// takes no locks (a redirection Wine inherited from its host, a file system
// without them) cannot keep runs apart, and refusing every run there would
// help nobody.
int LockForWriting(NativeFile file) {
  OVERLAPPED whole{};
  if (LockFileEx(Handle(file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                 MAXDWORD, &whole))
    return 0;
  const int error = LastError();
  return error == ERROR_INVALID_FUNCTION || error == ERROR_NOT_SUPPORTED ? 0 : error;
}

int ProbeSharedLock(NativeFile file) {
  OVERLAPPED whole{};
  if (!LockFileEx(Handle(file), LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole)) {
    const int error = LastError();
    return error == ERROR_LOCK_VIOLATION ? kFileLocked : error;
  }
  OVERLAPPED again{};
  UnlockFileEx(Handle(file), 0, MAXDWORD, MAXDWORD, &again);
  return 0;
}

int WriteOffset(NativeFile file, std::uint64_t* offset) {
  LARGE_INTEGER at{}, zero{};
  if (!SetFilePointerEx(Handle(file), zero, &at, FILE_CURRENT)) return LastError();
  *offset = static_cast<std::uint64_t>(at.QuadPart);
  return 0;
}

// Windows makes no holes in a file that is not marked sparse: an emptied
// file written on at the old offset is filled with zeros, so only its size
// can tell, and does only where it is shorter.
int WrittenBytesStand(NativeFile file, std::uint64_t offset, std::uint64_t size, bool* whole) {
  LARGE_INTEGER length{};
  if (!GetFileSizeEx(Handle(file), &length)) return LastError();
  *whole = static_cast<std::uint64_t>(length.QuadPart) >= offset + size;
  return 0;
}

// Consoles and the NUL device refuse the flush; they hold nothing to keep.
int SyncFile(NativeFile file) {
  if (FlushFileBuffers(Handle(file))) return 0;
  const int error = LastError();
  return error == ERROR_INVALID_HANDLE || error == ERROR_INVALID_FUNCTION ? 0 : error;
}

// NTFS makes a new file's entry durable with the file's own metadata.
int SyncFolderOf(const std::string&) { return 0; }

int ReopenForReading(NativeFile file, NativeFile* reader) {
  *reader = kNoFile;
  const HANDLE again = ReOpenFile(Handle(file), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0);
  if (again == INVALID_HANDLE_VALUE) return 0;  // a file ReOpenFile cannot open again
  *reader = reinterpret_cast<NativeFile>(again);
  return 0;
}

int QueryFile(NativeFile file, FileInfo* info) {
  *info = FileInfo{};
  switch (GetFileType(Handle(file))) {
    case FILE_TYPE_DISK:
      info->kind = FileKind::kRegular;
      break;
    case FILE_TYPE_PIPE:
      // Pipes carry no file index, so they cannot be told apart.
      info->kind = FileKind::kPipe;
      return 0;
    default:
      info->kind = FileKind::kDevice;
      return 0;
  }
  FILE_ID_INFO id;
  if (!GetFileInformationByHandleEx(Handle(file), FileIdInfo, &id, sizeof id)) return LastError();
  // The 128-bit identifier is the 64-bit file index on NTFS, with nothing in
  // its upper half; ReFS uses both halves.
  std::uint64_t low = 0;
  std::uint64_t high = 0;
  std::memcpy(&low, id.FileId.Identifier, sizeof low);
  std::memcpy(&high, id.FileId.Identifier + sizeof low, sizeof high);
  info->identity = {id.VolumeSerialNumber, low ^ (high * 0x9E3779B97F4A7C15ull), true};
  FILE_BASIC_INFO basic;
  if (!GetFileInformationByHandleEx(Handle(file), FileBasicInfo, &basic, sizeof basic))
    return LastError();
  info->changed = basic.LastWriteTime.QuadPart;
  return 0;
}

int CloseNative(NativeFile file) { return CloseHandle(Handle(file)) ? 0 : LastError(); }

int RemoveFile(const std::string& path) {
  const std::optional<std::wstring> wide = WideFromUtf8(path);
  if (!wide) return ERROR_INVALID_NAME;
  return DeleteFileW(wide->c_str()) ? 0 : LastError();
}

bool FileExists(const std::string& path) {
  const std::optional<std::wstring> wide = WideFromUtf8(path);
  // A name that cannot be a file's is reported by the open that follows.
  if (!wide) return true;
  const DWORD attributes = GetFileAttributesW(wide->c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) return !(attributes & FILE_ATTRIBUTE_DIRECTORY);
  const DWORD error = GetLastError();
  return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
}

std::vector<std::string> FilesInFolder(const std::string& path) {
  std::vector<std::string> names;
  const std::optional<std::wstring> wide = WideFromUtf8(path);
  if (!wide) return names;
  WIN32_FIND_DATAW entry;
  const std::wstring pattern =
      *wide + (wide->empty() || wide->back() == L'\\' || wide->back() == L'/' ? L"*" : L"\\*");
  const HANDLE search = FindFirstFileW(pattern.c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    if (std::optional<std::string> name = Utf8FromWide(entry.cFileName))
      names.push_back(std::move(*name));
  } while (FindNextFileW(search, &entry));
  FindClose(search);
  return names;
}

bool FolderExists(const std::string& path) {
  const std::optional<std::wstring> wide = WideFromUtf8(path);
  if (!wide) return false;
  const DWORD attributes = GetFileAttributesW(wide->c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace tsca
