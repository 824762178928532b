/*
 * Checks, on Windows, that a failed open keeps the system's error code and the path it was given,
 * that IoMessage picks its text by that code, and how file identities compare.
 */
#include <windows.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "conversion/platform/io_failure.h"
#include "conversion/platform/text_file.h"
#include "conversion/test_support.h"

namespace tsca {
namespace {

// Codes with no text of their own come out as "I/O error" followed by the code.
TEST(TextFileTest, MessageIsChosenByWindowsCode) {
  const struct {
    int code;
    const char* message;
  } kCases[] = {
      {ERROR_FILE_NOT_FOUND, "File not found"},
      {ERROR_PATH_NOT_FOUND, "Invalid filename"},
      {ERROR_TOO_MANY_OPEN_FILES, "Too many open files"},
      {ERROR_ACCESS_DENIED, "File access denied"},
      {ERROR_DISK_FULL, "I/O error 112"},
      {ERROR_INVALID_NAME, "I/O error 123"},
      {ERROR_SHARING_VIOLATION, "I/O error 32"},
  };
  for (const auto& c : kCases) EXPECT_EQ(IoMessage(c.code), c.message) << c.code;
}

// Every case must throw IoFailure; the FileExists checks then show that the existing file
// survives, a failed open leaves nothing behind, and a folder is not a file.
TEST(TextFileTest, OpeningFailuresCarryTheWindowsCode) {
  testing::ScratchFolder folder;
  std::filesystem::create_directory("folder");
  testing::WriteFile("file", "x");
  const struct {
    const char* path;
    bool output;
    int code;
  } kCases[] = {
      {"missing", false, ERROR_FILE_NOT_FOUND},
      {"no-such-folder\\listing", false, ERROR_PATH_NOT_FOUND},
      {"no-such-folder\\library", true, ERROR_PATH_NOT_FOUND},
      {"folder", true, ERROR_ACCESS_DENIED},
      {"bad|name", true, ERROR_INVALID_NAME},
  };
  for (const auto& c : kCases) {
    try {
      if (c.output)
        OutputFile(c.path, 128);
      else
        InputFile(c.path, 128);
      // Reached only when the constructor did not throw; the temporary is closed at once.
      ADD_FAILURE() << c.path << ": opened";
    } catch (const IoFailure& failure) {
      EXPECT_EQ(failure.code(), c.code) << c.path;
      EXPECT_EQ(failure.path(), c.path);
    }
  }
  EXPECT_TRUE(FileExists("file"));
  EXPECT_FALSE(FileExists("folder"));
  EXPECT_FALSE(FileExists("missing"));
  EXPECT_FALSE(FileExists("no-such-folder\\listing"));
}

// Two names of one file share an identity and a second file does not; two opens of the NUL device
// are expected never to count as the same file.
TEST(TextFileTest, IdentityFollowsHardLinks) {
  testing::ScratchFolder folder;
  testing::WriteFile("listing", "x");
  ASSERT_TRUE(CreateHardLinkW(L"link", L"listing", nullptr));
  InputFile listing("listing", 128);
  OutputFile link("link", 128);
  OutputFile other("other", 128);
  EXPECT_TRUE(SameFile(listing.Identity(), link.Identity()));
  EXPECT_FALSE(SameFile(listing.Identity(), other.Identity()));
  EXPECT_FALSE(SameFile(OutputFile("NUL", 128).Identity(), OutputFile("NUL", 128).Identity()));
}

}  // namespace
}  // namespace tsca
