// The error codes and messages of the platforms whose system calls report
// errno values: POSIX, and the page, whose C library speaks the same.
#include <cerrno>

#include "conversion/platform/native_file.h"

namespace tsca {

const int kFileNotFound = ENOENT;
const int kBadFile = EBADF;
const int kFileLocked = EWOULDBLOCK;
const int kCancelled = ECANCELED;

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
    case ENXIO:
      return "No program reads this named pipe";
    default:
      return "I/O error " + std::to_string(code);
  }
}

}  // namespace tsca
