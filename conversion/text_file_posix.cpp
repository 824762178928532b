#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "conversion/io_failure.h"
#include "conversion/text_file.h"

namespace tsca {
namespace {

// The standard streams that were closed when the program started; they now
// hold /dev/null, which must not pass for the real stream.
bool standard_stream_closed[3] = {false, false, false};

int OpenOrThrow(const std::string& path, int flags) {
  for (;;) {
    int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    if (errno != EINTR) throw IoFailure(errno, path);
  }
}

// Opens `path` for writing without truncating it, and says whether the open
// created it. O_EXCL tells a new file apart from an existing one; a link to
// a missing file is neither, and its target is created as it would be by a
// plain open.
int OpenForWriting(const std::string& path, bool& created) {
  created = false;
  try {
    int fd = OpenOrThrow(path, O_WRONLY | O_CREAT | O_EXCL);
    created = true;
    return fd;
  } catch (const IoFailure& failure) {
    if (failure.code() != EEXIST) throw;
  }
  try {
    return OpenOrThrow(path, O_WRONLY);
  } catch (const IoFailure& failure) {
    if (failure.code() != ENOENT) throw;
  }
  return OpenOrThrow(path, O_WRONLY | O_CREAT);
}

NativeFile BorrowedDescriptor(NativeFile fd, const std::string& name) {
  if (fd < 0 || (fd <= 2 && standard_stream_closed[fd])) throw IoFailure(EBADF, name);
  return fd;
}

int Fd(NativeFile file) { return static_cast<int>(file); }

// Linux releases the descriptor even when close reports EINTR, so that case
// is not an error and must not be retried.
int CloseDescriptor(int fd) {
  if (::close(fd) == 0 || errno == EINTR) return 0;
  return errno;
}

FileIdentity IdentityOf(int fd, const std::string& name) {
  struct stat info;
  if (::fstat(fd, &info) != 0) throw IoFailure(errno, name);
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
          !S_ISCHR(info.st_mode)};
}

}  // namespace

const int kFileNotFound = ENOENT;

std::string IoMessage(int code) {
  switch (code) {
    case ENOENT:
      return "File not found";
    case ENOTDIR:
    case ENAMETOOLONG:
      return "Invalid filename";
    case EMFILE:
    case ENFILE:
      return "Too many open files";
    case EACCES:
    case EPERM:
    case EROFS:
      return "File access denied";
    default:
      return "I/O error " + std::to_string(code);
  }
}

InputFile::InputFile(std::string path, std::size_t buffer_size)
    : InputFile(OpenOrThrow(path, O_RDONLY), true, path, buffer_size) {}

InputFile::InputFile(NativeFile fd, std::string name, std::size_t buffer_size)
    : InputFile(BorrowedDescriptor(fd, name), false, name, buffer_size) {}

InputFile::~InputFile() {
  if (file_ >= 0 && owns_file_) CloseDescriptor(Fd(file_));
}

void InputFile::Refill() {
  for (;;) {
    ssize_t got = ::read(Fd(file_), buffer_.get(), capacity_);
    if (got >= 0) {
      next_ = buffer_.get();
      end_ = next_ + got;
      at_end_ = got == 0;
      return;
    }
    if (errno != EINTR) throw IoFailure(errno, name_);
  }
}

void InputFile::Close() {
  const int fd = Fd(std::exchange(file_, -1));
  if (!owns_file_) return;
  if (int error = CloseDescriptor(fd)) throw IoFailure(error, name_);
}

FileIdentity InputFile::Identity() const { return IdentityOf(Fd(file_), name_); }

OutputFile::OutputFile(std::string path, std::size_t buffer_size, Unclosed unclosed)
    : OutputFile(-1, true, std::move(path), buffer_size, unclosed) {
  // Opened here, once the object exists, so that the open can say whether
  // it created the file.
  file_ = OpenForWriting(name_, created_);
}

OutputFile::OutputFile(NativeFile fd, std::string name, std::size_t buffer_size,
                       Unclosed unclosed)
    : OutputFile(BorrowedDescriptor(fd, name), false, name, buffer_size, unclosed) {}

OutputFile::~OutputFile() {
  if (file_ < 0) return;
  if (unclosed_ == Unclosed::kWriteOut) {
    try {
      Flush();
    } catch (const IoFailure&) {
      // The run already failed; this is only the best effort after it.
    }
  }
  if (owns_file_) CloseDescriptor(Fd(file_));
}

void OutputFile::Flush() {
  std::size_t done = 0;
  while (done < used_) {
    ssize_t put = ::write(Fd(file_), buffer_.get() + done, used_ - done);
    if (put >= 0) {
      done += static_cast<std::size_t>(put);
    } else if (errno != EINTR) {
      int error = errno;
      // Keep only what did not reach the file, so a later attempt neither
      // repeats nor loses bytes.
      std::memmove(buffer_.get(), buffer_.get() + done, used_ - done);
      used_ -= done;
      throw IoFailure(error, name_);
    }
  }
  used_ = 0;
}

void OutputFile::Truncate() {
  struct stat info;
  if (::fstat(Fd(file_), &info) != 0) throw IoFailure(errno, name_);
  if (!S_ISREG(info.st_mode)) return;
  while (::ftruncate(Fd(file_), 0) != 0)
    if (errno != EINTR) throw IoFailure(errno, name_);
}

void OutputFile::Abandon() {
  used_ = 0;
  const int fd = Fd(std::exchange(file_, -1));
  if (fd < 0 || !owns_file_) return;
  CloseDescriptor(fd);
  if (created_) ::unlink(name_.c_str());
}

void OutputFile::Close() {
  Flush();
  const int fd = Fd(std::exchange(file_, -1));
  if (!owns_file_) return;
  if (int error = CloseDescriptor(fd)) throw IoFailure(error, name_);
}

FileIdentity OutputFile::Identity() const { return IdentityOf(Fd(file_), name_); }

bool OutputFile::Patchable() const {
  struct stat info;
  if (::fstat(Fd(file_), &info) != 0) throw IoFailure(errno, name_);
  return S_ISREG(info.st_mode);
}

void OutputFile::Patch(std::uint64_t offset, std::string_view bytes) {
  Flush();
  while (!bytes.empty()) {
    const ssize_t put =
        ::pwrite(Fd(file_), bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (put < 0) {
      if (errno == EINTR) continue;
      throw IoFailure(errno, name_);
    }
    bytes.remove_prefix(static_cast<std::size_t>(put));
    offset += static_cast<std::uint64_t>(put);
  }
}

NativeFile StandardInputFile() { return STDIN_FILENO; }
NativeFile StandardOutputFile() { return STDOUT_FILENO; }

bool FileExists(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) == 0) return !S_ISDIR(info.st_mode);
  return errno != ENOENT;
}

void ReserveStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // open returns the lowest free descriptor, which is this one.
    const int stand_in = ::open("/dev/null", O_RDWR);
    if (stand_in == fd) standard_stream_closed[fd] = true;
    else if (stand_in >= 0) ::close(stand_in);
  }
}

}  // namespace tsca
