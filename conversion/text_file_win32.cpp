#include <windows.h>

#include <cstring>
#include <string>
#include <utility>

#include "conversion/io_failure.h"
#include "conversion/text_file.h"

namespace tsca {
namespace {

HANDLE Handle(NativeFile file) { return reinterpret_cast<HANDLE>(file); }
NativeFile Native(HANDLE handle) { return reinterpret_cast<NativeFile>(handle); }

std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                       nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
  return wide;
}

// Every file is shared for reading and writing, so that an output that is
// the listing opens and is then refused by name, rather than failing with a
// sharing violation that says nothing of why.
HANDLE Open(const std::string& path, DWORD access, DWORD disposition) {
  return CreateFileW(Wide(path).c_str(), access,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

HANDLE OpenOrThrow(const std::string& path, DWORD access, DWORD disposition) {
  const HANDLE handle = Open(path, access, disposition);
  if (handle == INVALID_HANDLE_VALUE) throw IoFailure(static_cast<int>(GetLastError()), path);
  return handle;
}

// Opens `path` for writing without truncating it, and says whether the open
// created it.
HANDLE OpenForWriting(const std::string& path, bool& created) {
  created = false;
  HANDLE handle = Open(path, GENERIC_WRITE, CREATE_NEW);
  if (handle != INVALID_HANDLE_VALUE) {
    created = true;
    return handle;
  }
  const DWORD error = GetLastError();
  if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
    throw IoFailure(static_cast<int>(error), path);
  return OpenOrThrow(path, GENERIC_WRITE, OPEN_EXISTING);
}

// A process without a console has no standard handles: null, or invalid.
NativeFile Borrowed(NativeFile file, const std::string& name) {
  if (file == 0 || Handle(file) == INVALID_HANDLE_VALUE) throw IoFailure(ERROR_INVALID_HANDLE, name);
  return file;
}

DWORD CloseFile(NativeFile file) { return CloseHandle(Handle(file)) ? 0 : GetLastError(); }

FileIdentity IdentityOf(NativeFile file, const std::string& name) {
  // Pipes and character devices carry no file index; only files on a disk
  // can be told apart, and only they can be destroyed by a second name.
  if (GetFileType(Handle(file)) != FILE_TYPE_DISK) return {};
  FILE_ID_INFO info;
  if (!GetFileInformationByHandleEx(Handle(file), FileIdInfo, &info, sizeof info))
    throw IoFailure(static_cast<int>(GetLastError()), name);
  // The 128-bit identifier is the 64-bit file index on NTFS, with nothing in
  // its upper half; ReFS uses both halves.
  std::uint64_t low = 0;
  std::uint64_t high = 0;
  std::memcpy(&low, info.FileId.Identifier, sizeof low);
  std::memcpy(&high, info.FileId.Identifier + sizeof low, sizeof high);
  return {info.VolumeSerialNumber, low ^ (high * 0x9E3779B97F4A7C15ull), true};
}

}  // namespace

const int kFileNotFound = ERROR_FILE_NOT_FOUND;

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

NativeFile StandardInputFile() { return Native(GetStdHandle(STD_INPUT_HANDLE)); }
NativeFile StandardOutputFile() { return Native(GetStdHandle(STD_OUTPUT_HANDLE)); }

InputFile::InputFile(std::string path, std::size_t buffer_size)
    : InputFile(Native(OpenOrThrow(path, GENERIC_READ, OPEN_EXISTING)), true, path,
                buffer_size) {}

InputFile::InputFile(NativeFile file, std::string name, std::size_t buffer_size)
    : InputFile(Borrowed(file, name), false, name, buffer_size) {}

InputFile::~InputFile() {
  if (file_ != -1 && owns_file_) CloseFile(file_);
}

void InputFile::Refill() {
  DWORD got = 0;
  if (!ReadFile(Handle(file_), buffer_.get(), static_cast<DWORD>(capacity_), &got, nullptr)) {
    const DWORD error = GetLastError();
    // A pipe whose writer has gone is at its end, not broken.
    if (error != ERROR_BROKEN_PIPE) throw IoFailure(static_cast<int>(error), name_);
    got = 0;
  }
  next_ = buffer_.get();
  end_ = next_ + got;
  at_end_ = got == 0;
}

void InputFile::Close() {
  const NativeFile file = std::exchange(file_, -1);
  if (!owns_file_) return;
  if (DWORD error = CloseFile(file)) throw IoFailure(static_cast<int>(error), name_);
}

FileIdentity InputFile::Identity() const { return IdentityOf(file_, name_); }

OutputFile::OutputFile(std::string path, std::size_t buffer_size, Unclosed unclosed)
    : OutputFile(-1, true, std::move(path), buffer_size, unclosed) {
  // Opened here, once the object exists, so that the open can say whether
  // it created the file.
  file_ = Native(OpenForWriting(name_, created_));
}

OutputFile::OutputFile(NativeFile file, std::string name, std::size_t buffer_size,
                       Unclosed unclosed)
    : OutputFile(Borrowed(file, name), false, name, buffer_size, unclosed) {}

OutputFile::~OutputFile() {
  if (file_ == -1) return;
  if (unclosed_ == Unclosed::kWriteOut) {
    try {
      Flush();
    } catch (const IoFailure&) {
      // The run already failed; this is only the best effort after it.
    }
  }
  if (owns_file_) CloseFile(file_);
}

void OutputFile::Flush() {
  std::size_t done = 0;
  while (done < used_) {
    DWORD put = 0;
    if (!WriteFile(Handle(file_), buffer_.get() + done, static_cast<DWORD>(used_ - done), &put,
                   nullptr)) {
      const DWORD error = GetLastError();
      // Keep only what did not reach the file, so a later attempt neither
      // repeats nor loses bytes.
      std::memmove(buffer_.get(), buffer_.get() + done, used_ - done);
      used_ -= done;
      throw IoFailure(static_cast<int>(error), name_);
    }
    done += put;
  }
  used_ = 0;
}

void OutputFile::Truncate() {
  if (GetFileType(Handle(file_)) != FILE_TYPE_DISK) return;
  LARGE_INTEGER start{};
  if (!SetFilePointerEx(Handle(file_), start, nullptr, FILE_BEGIN) ||
      !SetEndOfFile(Handle(file_)))
    throw IoFailure(static_cast<int>(GetLastError()), name_);
}

void OutputFile::Abandon() {
  used_ = 0;
  const NativeFile file = std::exchange(file_, -1);
  if (file == -1 || !owns_file_) return;
  CloseFile(file);
  if (created_) DeleteFileW(Wide(name_).c_str());
}

void OutputFile::Close() {
  Flush();
  const NativeFile file = std::exchange(file_, -1);
  if (!owns_file_) return;
  if (DWORD error = CloseFile(file)) throw IoFailure(static_cast<int>(error), name_);
}

FileIdentity OutputFile::Identity() const { return IdentityOf(file_, name_); }

bool OutputFile::Patchable() const { return GetFileType(Handle(file_)) == FILE_TYPE_DISK; }

void OutputFile::Patch(std::uint64_t offset, std::string_view bytes) {
  Flush();
  // A write at an offset given in OVERLAPPED moves the file pointer to its
  // end; put it back at the end of the file for the writes that follow.
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD put = 0;
  LARGE_INTEGER none{};
  if (!WriteFile(Handle(file_), bytes.data(), static_cast<DWORD>(bytes.size()), &put, &at) ||
      put != bytes.size() || !SetFilePointerEx(Handle(file_), none, nullptr, FILE_END))
    throw IoFailure(static_cast<int>(GetLastError()), name_);
}

bool FileExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) return !(attributes & FILE_ATTRIBUTE_DIRECTORY);
  const DWORD error = GetLastError();
  return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
}

// Windows never gives a new file a standard handle's place, and a missing
// standard handle is refused where it is used.
void ReserveStandardStreams() {}

}  // namespace tsca
