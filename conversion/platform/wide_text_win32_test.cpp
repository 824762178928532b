/*
 * Checks both conversions on non-ASCII text, that empty converts to empty, and that invalid input
 * in either direction is refused. It also checks that a path that is not valid UTF-8 makes
 * OutputFile throw ERROR_INVALID_NAME instead of opening some file.
 */
#include <windows.h>
#include <gtest/gtest.h>

#include "conversion/platform/io_failure.h"
#include "conversion/platform/text_file.h"
#include "conversion/platform/wide_text.h"
#include "conversion/test_support.h"

namespace tsca {
namespace {

TEST(WideTextTest, ConvertsBothWaysAndRefusesWhatItCannot) {
  EXPECT_EQ(WideFromUtf8("\xC3\x9C \xE5\xBA\x93"), std::wstring(L"\u00DC \u5E93"));
  EXPECT_EQ(Utf8FromWide(L"\u00DC \u5E93"), std::string("\xC3\x9C \xE5\xBA\x93"));
  EXPECT_EQ(WideFromUtf8(""), std::wstring());
  // Each of these byte strings is invalid UTF-8 and must give nullopt.
  for (const char* bad : {"\xFF", "a\xC3", "\xED\xA0\x80", "\xC0\xAF"})
    EXPECT_FALSE(WideFromUtf8(bad)) << bad;
  const wchar_t lone_surrogate[] = {L'a', 0xD800, L'b', 0};
  EXPECT_FALSE(Utf8FromWide(lone_surrogate));
}

TEST(WideTextTest, PathThatIsNotUtf8NamesNoOtherFile) {
  testing::ScratchFolder folder;
  try {
    // The name holds a byte that is not valid UTF-8, so construction must throw.
    OutputFile("caf\xE9.hpj", 128);
    ADD_FAILURE() << "opened";
  } catch (const IoFailure& failure) {
    EXPECT_EQ(failure.code(), ERROR_INVALID_NAME);
  }
}

}  // namespace
}  // namespace tsca
