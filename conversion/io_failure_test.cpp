/*
 * Checks the report text for each kind of failure: an IoFailure's path leads its message,
 * bad_alloc becomes "Out of memory", and other exceptions keep their own message.
 */
#include "conversion/io_failure.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

namespace tsca {
namespace {

TEST(IoFailureTest, ReportsNameTheFileWhereThereIsOne) {
  EXPECT_EQ(FailureWithPath(IoFailure(kFileNotFound, "tsca.hpj")), "tsca.hpj: File not found");
  // The message-only constructor has no path, so no prefix is added.
  EXPECT_EQ(FailureWithPath(IoFailure("out: is the library out itself")),
            "out: is the library out itself");
  EXPECT_EQ(FailureWithPath(std::bad_alloc()), "Out of memory");
  EXPECT_EQ(FailureMessage(std::length_error("basic_string::_M_create")),
            "basic_string::_M_create");
}

}  // namespace
}  // namespace tsca
