// The one way a file error travels out of a conversion run.
#ifndef TSCA_CONVERSION_IO_FAILURE_H_
#define TSCA_CONVERSION_IO_FAILURE_H_

#include <stdexcept>
#include <string>

namespace tsca {

// The user-facing text for an operating-system error code (an errno value):
// "File not found", "Invalid filename", "Too many open files",
// "File access denied", or "I/O error N" for anything else.
std::string IoMessage(int code);

// Thrown by every file operation of the converter. Carries the errno value of
// the failed call, its message from IoMessage, and the path of the file the
// call was made on (for the command-line program's report; the desktop
// program shows only the message).
class IoFailure : public std::runtime_error {
 public:
  IoFailure(int code, std::string path);

  int code() const { return code_; }
  const std::string& path() const { return path_; }

 private:
  int code_;
  std::string path_;
};

}  // namespace tsca

#endif  // TSCA_CONVERSION_IO_FAILURE_H_
