#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "conversion/platform/native_file.h"

namespace tsca {
namespace {

// The stand-in put on the standard streams found closed at start, and which
// of them it stands on.
bool standard_stream_closed[3] = {false, false, false};
FileIdentity stand_in;

int Fd(NativeFile file) { return static_cast<int>(file); }

FileInfo InfoOf(const struct stat& status) {
  FileInfo info;
  info.identity = {static_cast<std::uint64_t>(status.st_dev),
                   static_cast<std::uint64_t>(status.st_ino), !S_ISCHR(status.st_mode)};
  if (S_ISREG(status.st_mode)) {
    info.kind = FileKind::kRegular;
    info.changed =
        static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
  } else if (S_ISCHR(status.st_mode))
    info.kind = FileKind::kDevice;
  else
    info.kind = FileKind::kPipe;
  return info;
}

int Open(const std::string& path, int flags, int* fd) {
  for (;;) {
    *fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    if (*fd >= 0) return 0;
    if (errno != EINTR) return errno;
  }
}

// A name such as /dev/stdout or /proc/self/fd/1 for a stream that was closed
// leads to the stand-in: it must fail as the stream itself does.
int RefuseStandIn(int fd) {
  if (!stand_in.comparable) return 0;
  struct stat status;
  if (::fstat(fd, &status) != 0 || !SameFile(InfoOf(status).identity, stand_in)) return 0;
  ::close(fd);
  return EBADF;
}

}  // namespace

NativeFile StandardInputFile() { return standard_stream_closed[0] ? kNoFile : STDIN_FILENO; }
NativeFile StandardOutputFile() { return standard_stream_closed[1] ? kNoFile : STDOUT_FILENO; }

void ReserveStandardStreams() {
  int stand_in_fd = -1;
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    if (stand_in_fd >= 0) {
      // One stand-in for all, so that one identity tells it.
      if (::dup2(stand_in_fd, fd) == fd) standard_stream_closed[fd] = true;
      continue;
    }
    // An empty memory file sealed against writing: it reads as empty, takes
    // no byte, and unlike /dev/null it is told apart from any file a user
    // can name. memfd_create and open return the lowest free descriptor,
    // which is this one.
    stand_in_fd = ::memfd_create("tsca closed stream", MFD_ALLOW_SEALING);
    if (stand_in_fd >= 0) {
      ::fcntl(stand_in_fd, F_ADD_SEALS, F_SEAL_SEAL | F_SEAL_WRITE | F_SEAL_GROW | F_SEAL_SHRINK);
    } else {
      stand_in_fd = ::open("/dev/null", O_RDWR);
    }
    if (stand_in_fd != fd) {
      if (stand_in_fd >= 0) ::close(stand_in_fd);
      stand_in_fd = -1;
      continue;
    }
    standard_stream_closed[fd] = true;
    struct stat status;
    if (::fstat(fd, &status) == 0 && !S_ISCHR(status.st_mode)) stand_in = InfoOf(status).identity;
  }
}

// A named pipe is opened without waiting, then waited on until a program
// writes it (or opens it and closes it again): so a second's wait can be
// told, where open() would wait without a word.
int OpenForReading(const std::string& path, NativeFile* file,
                   const std::function<bool()>& waiting) {
  int fd = -1;
  struct stat status;
  const bool pipe = waiting && ::stat(path.c_str(), &status) == 0 && S_ISFIFO(status.st_mode);
  if (int error = Open(path, pipe ? O_RDONLY | O_NONBLOCK : O_RDONLY, &fd)) return error;
  if (pipe) {
    pollfd wait{fd, POLLIN, 0};
    for (int timeout = 1000;;) {
      const int ready = ::poll(&wait, 1, timeout);
      if (ready > 0) break;
      int error = 0;
      if (ready == 0) {
        if (!waiting()) error = kCancelled;
        timeout = 100;
      } else if (errno != EINTR) {
        error = errno;
      }
      if (error) {
        ::close(fd);
        return error;
      }
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) {
      const int error = errno;
      ::close(fd);
      return error;
    }
  }
  if (int error = RefuseStandIn(fd)) return error;
  *file = fd;
  return 0;
}

// O_EXCL tells a new file apart from an existing one; a link to a missing
// file is neither, and its target is created as a plain open would.
int OpenForWriting(const std::string& path, NativeFile* file, bool* created) {
  int fd = -1;
  *created = false;
  int error = Open(path, O_WRONLY | O_CREAT | O_EXCL, &fd);
  if (error == 0) {
    *created = true;
  } else if (error == EEXIST) {
    // A named pipe that no program reads would hold the open for ever:
    // without waiting it fails at once (ENXIO) instead, and with a reader
    // it is written as a pipe is.
    error = Open(path, O_WRONLY | O_NONBLOCK, &fd);
    if (error == ENOENT) error = Open(path, O_WRONLY | O_CREAT | O_NONBLOCK, &fd);
    if (error == 0) {
      const int flags = ::fcntl(fd, F_GETFL);
      if (flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) error = errno;
      if (error) ::close(fd);
    }
  }
  if (error) return error;
  if ((error = RefuseStandIn(fd))) return error;
  *file = fd;
  return 0;
}

int ReadSome(NativeFile file, char* buffer, std::size_t size, std::size_t* got) {
  for (;;) {
    const ssize_t count = ::read(Fd(file), buffer, size);
    if (count >= 0) {
      *got = static_cast<std::size_t>(count);
      return 0;
    }
    if (errno != EINTR) return errno;
  }
}

int ReadAt(NativeFile file, std::uint64_t offset, char* buffer, std::size_t size,
           std::size_t* got) {
  *got = 0;
  while (*got < size) {
    const ssize_t count =
        ::pread(Fd(file), buffer + *got, size - *got, static_cast<off_t>(offset + *got));
    if (count == 0) break;
    if (count > 0) {
      *got += static_cast<std::size_t>(count);
    } else if (errno != EINTR) {
      return errno;
    }
  }
  return 0;
}

int FileSize(NativeFile file, std::uint64_t* size) {
  struct stat status;
  if (::fstat(Fd(file), &status) != 0) return errno;
  *size = static_cast<std::uint64_t>(status.st_size);
  return 0;
}

int WriteAll(NativeFile file, const char* bytes, std::size_t size, std::size_t* written) {
  *written = 0;
  while (*written < size) {
    const ssize_t put = ::write(Fd(file), bytes + *written, size - *written);
    if (put >= 0)
      *written += static_cast<std::size_t>(put);
    else if (errno != EINTR)
      return errno;
  }
  return 0;
}

int WriteAt(NativeFile file, std::uint64_t offset, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t put = ::pwrite(Fd(file), bytes, size, static_cast<off_t>(offset));
    if (put < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes += put;
    size -= static_cast<std::size_t>(put);
    offset += static_cast<std::uint64_t>(put);
  }
  return 0;
}

int TruncateToZero(NativeFile file) {
  while (::ftruncate(Fd(file), 0) != 0)
    if (errno != EINTR) return errno;
  return 0;
}

// An advisory lock: every run takes it, and nothing else is kept out. A file
// system without locks cannot keep runs apart, and refusing every run there
// would help nobody.
int LockForWriting(NativeFile file) {
  while (::flock(Fd(file), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS || errno == EINVAL) return 0;
    return errno;
  }
  return 0;
}

int ProbeSharedLock(NativeFile file) {
  while (::flock(Fd(file), LOCK_SH | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    return errno == EWOULDBLOCK ? kFileLocked : errno;
  }
  ::flock(Fd(file), LOCK_UN);
  return 0;
}

// EINVAL: a file that cannot be synced, such as a pipe; nothing to make
// durable there.
int SyncFile(NativeFile file) {
  while (::fsync(Fd(file)) != 0) {
    if (errno == EINTR) continue;
    return errno == EINVAL ? 0 : errno;
  }
  return 0;
}

int SyncFolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : path.substr(0, slash);
  int fd = -1;
  if (int error = Open(folder, O_RDONLY | O_DIRECTORY, &fd)) return error;
  int error = SyncFile(fd);
  ::close(fd);
  return error;
}

int QueryFile(NativeFile file, FileInfo* info) {
  struct stat status;
  if (::fstat(Fd(file), &status) != 0) return errno;
  *info = InfoOf(status);
  return 0;
}

int ReopenForReading(NativeFile file, NativeFile* reader) {
  *reader = kNoFile;
  int fd = -1;
  // Without /proc (a container, another kernel) there is nothing to read by.
  if (Open("/proc/self/fd/" + std::to_string(Fd(file)), O_RDONLY, &fd) != 0) return 0;
  *reader = static_cast<NativeFile>(fd);
  return 0;
}

int WriteOffset(NativeFile file, std::uint64_t* offset) {
  const int flags = ::fcntl(Fd(file), F_GETFL);
  if (flags == -1) return errno;
  struct stat status;
  if (flags & O_APPEND) {
    if (::fstat(Fd(file), &status) != 0) return errno;
    *offset = static_cast<std::uint64_t>(status.st_size);
    return 0;
  }
  const off_t at = ::lseek(Fd(file), 0, SEEK_CUR);
  if (at < 0) return errno;
  *offset = static_cast<std::uint64_t>(at);
  return 0;
}

// The size alone cannot tell: a file emptied while the run wrote it grows
// again with the run's later writes, past a hole where the earlier ones
// were.
int WrittenBytesStand(NativeFile file, std::uint64_t offset, std::uint64_t size, bool* whole) {
  *whole = true;
  if (size == 0) return 0;
  struct stat status;
  if (::fstat(Fd(file), &status) != 0) return errno;
  if (static_cast<std::uint64_t>(status.st_size) < offset + size) {
    *whole = false;
    return 0;
  }
  const off_t hole = ::lseek(Fd(file), static_cast<off_t>(offset), SEEK_HOLE);
  if (hole >= 0 && static_cast<std::uint64_t>(hole) < offset + size) *whole = false;
  // Put back where the run goes on writing; a file system that knows no
  // holes (EINVAL, ENXIO) has answered by its size.
  ::lseek(Fd(file), 0, SEEK_END);
  return 0;
}

// Linux releases the descriptor even when close reports EINTR, so that case
// is not an error and must not be retried.
int CloseNative(NativeFile file) {
  if (::close(Fd(file)) == 0 || errno == EINTR) return 0;
  return errno;
}

int RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0 ? 0 : errno; }

bool FileExists(const std::string& path) {
  struct stat status;
  if (::stat(path.c_str(), &status) == 0) return !S_ISDIR(status.st_mode);
  return errno != ENOENT;
}

bool FolderExists(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::vector<std::string> FilesInFolder(const std::string& path) {
  std::vector<std::string> names;
  DIR* folder = ::opendir(path.c_str());
  if (!folder) return names;
  while (const dirent* entry = ::readdir(folder)) {
    struct stat status;
    if (::fstatat(::dirfd(folder), entry->d_name, &status, 0) == 0 && !S_ISDIR(status.st_mode))
      names.emplace_back(entry->d_name);
  }
  ::closedir(folder);
  return names;
}

}  // namespace tsca
