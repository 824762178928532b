// The one way a file error travels out of a conversion run.
#ifndef TSCA_CONVERSION_PLATFORM_IO_FAILURE_H_
#define TSCA_CONVERSION_PLATFORM_IO_FAILURE_H_

#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "conversion/platform/native_file.h"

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

// The most items a list in a message names: a message stays one short line
// on standard error and in the desktop program's box, whatever the file.
inline constexpr std::size_t kMostListed = 5;

// `items` joined by ", ", at most kMostListed of them, then "and N more".
std::string BoundedList(const std::vector<std::string>& items);

// The same, led by the path of the file for an IoFailure that has one:
// "tsca.hpj: I/O error 21". For reports that have room for the file.
std::string FailureWithPath(const std::exception& error);

}  // namespace tsca

#endif  // TSCA_CONVERSION_PLATFORM_IO_FAILURE_H_
