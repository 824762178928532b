/*
 * Checks the reports against the words table: only a system failure is reported with its path, and
 * a refusal carries code 0, no path, its reason and subject, and a message of subject then filled
 * words. The loop over every enumerator from kSystem to kFolderWithSeveral requires each reason to
 * have its own row and every placeholder to be filled by three details.
 */
#include "conversion/platform/io_failure.h"

#include <gtest/gtest.h>

#include <new>

namespace tsca {
namespace {

TEST(IoFailureTest, ReportsNameTheFileWhereThereIsOne) {
  EXPECT_EQ(FailureWithPath(IoFailure(kFileNotFound, "tsca.hpj")), "tsca.hpj: File not found");
  EXPECT_EQ(FailureWithPath(IoFailure(FailureReason::kIsAnotherFile, "out", {"library", "out"})),
            "out: is the library out itself");
  // Not an IoFailure, so FailureMessage supplies the fixed text.
  EXPECT_EQ(FailureWithPath(std::bad_alloc()), "Out of memory");
}

TEST(IoFailureTest, ARefusalCarriesItsCodeAndTheWordsOfItsTable) {
  const IoFailure failure(FailureReason::kMemberHoldsMore, "a.zip", {"TSCAINV_122026.csv"});
  EXPECT_EQ(failure.code(), 0);
  EXPECT_EQ(failure.path(), "");
  EXPECT_EQ(failure.reason(), FailureReason::kMemberHoldsMore);
  EXPECT_EQ(failure.subject(), "a.zip");
  EXPECT_STREQ(failure.what(),
               "a.zip: TSCAINV_122026.csv holds more than the archive's directory"
               " says");
  // Every reason has words of its own, every place in them filled.
  for (int i = 0; i <= static_cast<int>(FailureReason::kFolderWithSeveral); ++i) {
    const std::string words = FailureWords(static_cast<FailureReason>(i), {"A", "B", "C"});
    EXPECT_NE(words, "failed") << i;
    EXPECT_EQ(words.find('%'), std::string::npos) << i << ": " << words;
  }
  EXPECT_EQ(FailureWords(FailureReason::kTableTwoColumns, {"2", "CASRN", "1, 3"}),
            "is a table with 2 columns CASRN (columns 1, 3): keep the one to convert");
}

}  // namespace
}  // namespace tsca
