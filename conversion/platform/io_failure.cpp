/*
 * Builds every text a failed run reports: a system failure's message from IoMessage with its path
 * kept apart, a refusal's as its subject, ": " and its reason's filled words, and the final
 * report, which adds the path only where one was kept.
 */
#include "conversion/platform/io_failure.h"

#include <new>
#include <utility>

namespace tsca {

IoFailure::IoFailure(int code, std::string path)
    : std::runtime_error(IoMessage(code)), code_(code), path_(std::move(path)) {}

// Leaves path_ empty, so FailureWithPath never repeats the subject that already leads the message.
IoFailure::IoFailure(FailureReason reason, std::string subject, std::vector<std::string> details)
    : std::runtime_error(RefusalMessage(reason, subject, details)),
      code_(0),
      reason_(reason),
      subject_(std::move(subject)),
      details_(std::move(details)) {}

std::string RefusalMessage(FailureReason reason, const std::string& subject,
                           const std::vector<std::string>& details) {
  return subject + ": " + FailureWords(reason, details);
}

std::string FailureMessage(const std::exception& error) {
  if (dynamic_cast<const std::bad_alloc*>(&error)) return "Out of memory";
  return error.what();
}

std::string FailureWithPath(const std::exception& error) {
  const auto* failure = dynamic_cast<const IoFailure*>(&error);
  if (failure && !failure->path().empty()) return failure->path() + ": " + failure->what();
  return FailureMessage(error);
}

std::string BoundedList(const std::vector<std::string>& items) {
  std::string list;
  // Seven items give "a, b, c, d, e and 2 more"; no items give an empty string.
  for (std::size_t i = 0; i < items.size() && i < kMostListed; ++i)
    list += (i ? ", " : "") + items[i];
  if (items.size() > kMostListed)
    list += " and " + std::to_string(items.size() - kMostListed) + " more";
  return list;
}

}  // namespace tsca
