#include "conversion/platform/io_failure.h"

#include <gtest/gtest.h>

#include <new>

namespace tsca {
namespace {

TEST(IoFailureTest, ReportsNameTheFileWhereThereIsOne) {
  EXPECT_EQ(FailureWithPath(IoFailure(kFileNotFound, "tsca.hpj")), "tsca.hpj: File not found");
  EXPECT_EQ(FailureWithPath(IoFailure("out: is the library out itself")),
            "out: is the library out itself");
  EXPECT_EQ(FailureWithPath(std::bad_alloc()), "Out of memory");
}

}  // namespace
}  // namespace tsca
