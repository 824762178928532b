#include "conversion/io_failure.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <new>
#include <stdexcept>

namespace tsca {
namespace {

TEST(IoFailureTest, MessageIsChosenByCondition) {
  const struct {
    int code;
    const char* message;
  } kCases[] = {
      {ENOENT, "File not found"},      {ENOTDIR, "Invalid filename"},
      {ENAMETOOLONG, "Invalid filename"}, {EMFILE, "Too many open files"},
      {ENFILE, "Too many open files"}, {EACCES, "File access denied"},
      {EPERM, "File access denied"},   {EROFS, "File access denied"},
      {ENOSPC, "I/O error 28"},        {EISDIR, "I/O error 21"},
      {EIO, "I/O error 5"},            {ELOOP, "I/O error 40"},
  };
  for (const auto& c : kCases) {
    IoFailure failure(c.code, "some/path");
    EXPECT_STREQ(failure.what(), c.message) << "errno " << c.code;
    EXPECT_EQ(failure.code(), c.code);
    EXPECT_EQ(failure.path(), "some/path");
  }
}

TEST(IoFailureTest, ReportsNameTheFileWhereThereIsOne) {
  EXPECT_EQ(FailureReport(IoFailure(EISDIR, "tsca.hpj")), "tsca.hpj: I/O error 21");
  EXPECT_EQ(FailureReport(IoFailure("out: is the library out itself")),
            "out: is the library out itself");
  EXPECT_EQ(FailureReport(std::bad_alloc()), "Out of memory");
  EXPECT_EQ(FailureMessage(std::length_error("basic_string::_M_create")),
            "basic_string::_M_create");
}

}  // namespace
}  // namespace tsca
