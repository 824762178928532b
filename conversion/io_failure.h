// The one way a file error travels out of a conversion run.
#ifndef TSCA_CONVERSION_IO_FAILURE_H_
#define TSCA_CONVERSION_IO_FAILURE_H_

#include <exception>
#include <stdexcept>
#include <string>

#include "conversion/native_file.h"

namespace tsca {

// Thrown by every file operation of the converter. Carries the system's code
// for the failed call, its message from IoMessage, and the path of the file the
// call was made on (for the command-line program's report; the desktop
// program shows only the message).
class IoFailure : public std::runtime_error {
 public:
  IoFailure(int code, std::string path);
  // A run refused although no call failed (an output that is the listing,
  // an output another run holds): code 0, no path, and a message that names
  // the files itself.
  explicit IoFailure(const std::string& message);

  int code() const { return code_; }
  const std::string& path() const { return path_; }

 private:
  int code_;
  std::string path_;
};

// The text for any failure that ends a run: "Out of memory" for
// std::bad_alloc, the message of anything else.
std::string FailureMessage(const std::exception& error);

// The same, led by the path of the file for an IoFailure that has one:
// "tsca.hpj: I/O error 21". For reports that have room for the file.
std::string FailureWithPath(const std::exception& error);

}  // namespace tsca

#endif  // TSCA_CONVERSION_IO_FAILURE_H_
