#include "conversion/text_file.h"

#include <gtest/gtest.h>

#include "conversion/test_support.h"

namespace tsca {
namespace {

TEST(TextFileTest, OutputKeepsItsBytesUntilTruncated) {
  testing::ScratchFolder folder;
  testing::WriteFile("out", "previous");
  {
    OutputFile out("out", 128);
    EXPECT_EQ(testing::ReadFile("out"), "previous");
    out.Truncate();
    out.Write("new");
    out.Close();
  }
  EXPECT_EQ(testing::ReadFile("out"), "new");

  // Abandoning removes only a file that the object itself created.
  OutputFile("out", 128).Abandon();
  EXPECT_TRUE(testing::Exists("out"));
  OutputFile("fresh", 128).Abandon();
  EXPECT_FALSE(testing::Exists("fresh"));
}

TEST(TextFileTest, UnclosedOutputWritesOutOrDrops) {
  testing::ScratchFolder folder;
  {
    OutputFile kept("kept", 128, OutputFile::Unclosed::kWriteOut);
    OutputFile dropped("dropped", 128, OutputFile::Unclosed::kDrop);
    kept.Write("entry");
    dropped.Write("summary");
  }
  EXPECT_EQ(testing::ReadFile("kept"), "entry");
  EXPECT_EQ(testing::ReadFile("dropped"), "");
}

}  // namespace
}  // namespace tsca
