/*
 * Tests OutputFile: opening an existing file leaves its bytes until Truncate, created() tells a
 * new file from an existing one, writes reach the file only through Close, and a lock one
 * OutputFile holds refuses a second until the first closes.
 */
#include "conversion/platform/text_file.h"

#include <gtest/gtest.h>

#include "conversion/test_support.h"

namespace tsca {
namespace {

TEST(TextFileTest, OutputKeepsItsBytesUntilTruncated) {
  testing::ScratchFolder folder;
  testing::WriteFile("out", "previous");
  OutputFile out("out", 128);
  EXPECT_FALSE(out.created());
  EXPECT_EQ(testing::ReadFile("out"), "previous");
  out.Truncate();
  out.Write("new");
  out.Close();
  EXPECT_EQ(testing::ReadFile("out"), "new");
  EXPECT_TRUE(OutputFile("fresh", 128).created());
}

TEST(TextFileTest, UnclosedOutputWritesNothingOut) {
  testing::ScratchFolder folder;
  {
    OutputFile out("out", 128);
    out.Write("entry");
  }
  // The constructor created the file, but without Close the buffered "entry" never reached it.
  EXPECT_EQ(testing::ReadFile("out"), "");
}

TEST(TextFileTest, SecondLockIsRefused) {
  testing::ScratchFolder folder;
  OutputFile first("out", 128);
  OutputFile second("out", 128);
  EXPECT_TRUE(first.TryLock());
  EXPECT_FALSE(second.TryLock());
  first.Close();
  EXPECT_TRUE(second.TryLock());
}

}  // namespace
}  // namespace tsca
