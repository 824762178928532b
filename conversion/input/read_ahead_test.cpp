/*
 * Tests ReadAhead against a source of counted bytes given in reads of uneven size. It checks that
 * every byte comes through once and in order at read sizes from one byte to more than a buffer,
 * that a failure of the source reaches the caller only after every byte read before it, and that
 * destroying the result with its buffers full returns.
 */
#include "conversion/input/read_ahead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "conversion/platform/io_failure.h"

namespace tsca {
namespace {

// Bytes 0, 1, 2, ... in reads of uneven sizes, then the end or a failure.
class Counting : public ByteSource {
 public:
  Counting(std::size_t total, bool fails) : total_(total), fails_(fails) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    if (next_ == total_) {
      if (fails_) throw IoFailure(FailureReason::kZip64FieldCut, "source");
      return 0;
    }
    // A read gives at most 1 + next_ % 7919 bytes, so read sizes vary along the stream: at next_
    // 7920 a read gives at most 2 bytes, and ReadAhead must fill each buffer from many short
    // reads.
    const std::size_t part = std::min({size, total_ - next_, 1 + next_ % 7919});
    // The byte at stream position p is p % 251, so a lost, repeated or reordered byte shows in
    // Counted or in the size check.
    for (std::size_t i = 0; i < part; ++i) buffer[i] = static_cast<char>((next_ + i) % 251);
    next_ += part;
    return part;
  }

 private:
  std::size_t total_;
  bool fails_;
  std::size_t next_ = 0;
};

std::string Drain(ByteSource& source, std::size_t step) {
  std::string bytes(step, '\0'), all;
  while (std::size_t got = source.Read(bytes.data(), step)) all.append(bytes, 0, got);
  return all;
}

bool Counted(const std::string& bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i)
    if (bytes[i] != static_cast<char>(i % 251)) return false;
  return true;
}

TEST(ReadAheadTest, GivesEveryByteInOrderAtAnyReadSize) {
  // Past several of its buffers, read back in steps large and small.
  for (std::size_t step : {1, 3, 4096, 300000}) {
    // The total is 3,000,000 plus the step, which spans many of the read-ahead buffers.
    auto source = ReadAhead(std::make_unique<Counting>(3'000'000 + step, false));
    const std::string bytes = Drain(*source, step);
    EXPECT_EQ(bytes.size(), 3'000'000 + step) << step;
    EXPECT_TRUE(Counted(bytes)) << step;
    // After the end, a further read still gives 0.
    EXPECT_EQ(source->Read(nullptr, 0), 0u);
  }
}

TEST(ReadAheadTest, AFailureComesAfterEveryByteBeforeIt) {
  auto source = ReadAhead(std::make_unique<Counting>(1'000'003, true));
  std::string bytes(4096, '\0'), all;
  try {
    while (std::size_t got = source->Read(bytes.data(), bytes.size())) all.append(bytes, 0, got);
    ADD_FAILURE() << "no failure";
  } catch (const IoFailure& failure) {
    // The failure's text is IoFailure's for kZip64FieldCut with the name "source".
    EXPECT_STREQ(failure.what(), "source: is damaged: a ZIP64 field is cut short");
  }
  // All 1,000,003 bytes arrive before the failure.
  EXPECT_EQ(all.size(), 1'000'003u);
  EXPECT_TRUE(Counted(all));
}

TEST(ReadAheadTest, StopsWhenDroppedUnread) {
  // Destroyed with its buffers full and the source far from its end.
  auto source = ReadAhead(std::make_unique<Counting>(std::size_t{1} << 40, false));
  char byte = 0;
  EXPECT_EQ(source->Read(&byte, 1), 1u);
  source.reset();
}

}  // namespace
}  // namespace tsca
