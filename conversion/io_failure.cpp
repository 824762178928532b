/*
 * Maps system error codes to the short messages an IoFailure carries. Related codes share one
 * text, and any other code is shown by its number.
 */
#include "conversion/io_failure.h"

#include <cerrno>
#include <utility>

namespace tsca {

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
      // Code 21, for example, gives "I/O error 21".
      return "I/O error " + std::to_string(code);
  }
}

IoFailure::IoFailure(int code, std::string path)
    : std::runtime_error(IoMessage(code)), code_(code), path_(std::move(path)) {}

}  // namespace tsca
