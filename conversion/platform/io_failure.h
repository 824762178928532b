// The one way a file error travels out of a conversion run.
#ifndef TSCA_CONVERSION_PLATFORM_IO_FAILURE_H_
#define TSCA_CONVERSION_PLATFORM_IO_FAILURE_H_

#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "conversion/platform/failure_reason.h"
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
  // an output another run holds): code 0, no path, the reason's code, and a
  // message that names the file it is about, `subject`, first and the
  // `details` in the reason's words (failure_words.cpp).
  IoFailure(FailureReason reason, std::string subject, std::vector<std::string> details = {});

  int code() const { return code_; }
  const std::string& path() const { return path_; }
  FailureReason reason() const { return reason_; }
  const std::string& subject() const { return subject_; }
  const std::vector<std::string>& details() const { return details_; }

 private:
  int code_;
  std::string path_;
  FailureReason reason_ = FailureReason::kSystem;
  std::string subject_;
  std::vector<std::string> details_;
};

// The message of a refusal about the file `subject`: "SUBJECT: WORDS".
std::string RefusalMessage(FailureReason reason, const std::string& subject,
                           const std::vector<std::string>& details = {});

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
