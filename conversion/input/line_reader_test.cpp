/*
 * Tests the line reader through files read with very small buffers, so that lines, CR LF pairs and
 * byte 26 also fall across refills. It checks the lines delivered, the count and positions of
 * dropped bytes, DroppedBytes::Inside on a fixed line, that a 26 ends all reading for good, and
 * that a multi-megabyte line is kept whole.
 */
#include "conversion/input/line_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conversion/test_support.h"

namespace tsca {
namespace {

// Every line the reader delivers for `bytes`, read through a buffer of
// `buffer_size` bytes so that lines also cross refills.
std::vector<std::string> ReadAll(const std::string& bytes, std::size_t buffer_size) {
  WriteFile("listing", bytes);
  InputFile file("listing", buffer_size);
  std::vector<std::string> lines;
  std::string scratch;
  while (InventoryHasMoreData(file)) lines.emplace_back(ReadInventoryLine(file, scratch));
  file.Close();
  return lines;
}

using Lines = std::vector<std::string>;

TEST(LineReaderTest, SplitsAndCleansLines) {
  const struct {
    const char* what;
    std::string bytes;
    Lines lines;
  } kCases[] = {
      {"empty file", "", {}},
      {"CR LF ends", "RN: 1\r\nRN: 2\r\n", {"RN: 1", "RN: 2"}},
      {"LF ends", "a\nb\n", {"a", "b"}},
      {"lone CR joins", "ab\rcd\nef\n", {"abcd", "ef"}},
      {"tab dropped", "two\twords\n", {"twowords"}},
      {"8-bit bytes dropped", "Caf\xc3\xa9 \x80\xff!\n", {"Caf !"}},
      {"control codes and DEL dropped", std::string("a\x01\x7f\0b\n", 6), {"ab"}},
      {"blank lines", "\n\n\r\n", {"", "", ""}},
      {"no final line feed", "a\nlast", {"a", "last"}},
      {"only dropped bytes before the end", "a\n\r\t", {"a", ""}},
      {"26 at the start",
       "\x1a"
       "a\nb\n",
       {}},
      {"26 at a line start",
       "a\n\x1a"
       "b\n",
       {"a"}},
      {"26 in the middle",
       "a\nbc\x1a"
       "de\nf\n",
       {"a", "bc"}},
      {"CR before 26", "ab\r\x1a", {"ab"}},
  };
  // One byte, three bytes and one buffer larger than any case: refills at every byte, mid-line,
  // and never.
  for (const std::size_t buffer_size : {std::size_t{1}, std::size_t{3}, std::size_t{102400}}) {
    for (const auto& c : kCases) {
      ScratchFolder folder;
      EXPECT_EQ(ReadAll(c.bytes, buffer_size), c.lines) << c.what << ", buffer " << buffer_size;
    }
  }
}

TEST(LineReaderTest, CountsTheDroppedBytesAndWhereTheyStood) {
  const struct {
    std::string bytes;
    std::size_t dropped;
    std::vector<std::size_t> positions;
  } kCases[] = {
      {"plain\n", 0, {}},
      {"CR LF end\r\n", 0, {}},
      {"lone\rCR\n", 1, {4}},
      {"two CRs\r\r\n", 1, {7}},
      {"Caf\xc3\xa9\n", 2, {3}},
      {"tab\there\n", 1, {3}},
      {"CR at the end\r", 1, {13}},
      {"CR before 26\r\x1a", 1, {12}},
      {"H\xe2\x82\x82O and CuSO4\xc2\xb7"
       "5H2O\n",
       5,
       {1, 12}},
      {"\r\x01"
       "a\rb\r\n",
       3,
       {0, 1}},
  };
  for (const auto& c : kCases) {
    // Through every buffer size, so that a CR and its LF fall apart too.
    for (std::size_t buffer_size = 1; buffer_size <= c.bytes.size() + 1; ++buffer_size) {
      ScratchFolder folder;
      WriteFile("listing", c.bytes);
      InputFile file("listing", buffer_size);
      std::string scratch;
      DroppedBytes dropped;
      // Seeded with 99 so that the test shows each read resets both fields.
      dropped.count = 99;
      dropped.positions = {99};
      ReadInventoryLine(file, scratch, dropped);
      EXPECT_EQ(dropped.count, c.dropped) << c.bytes << " through " << buffer_size;
      EXPECT_EQ(dropped.positions, c.positions) << c.bytes << " through " << buffer_size;
    }
  }
}

TEST(LineReaderTest, TellsWhetherAFieldLostABytePartWay) {
  const std::string_view line = "MF: CuSO45H2O UV:";
  // The view is "CuSO45H2O", characters 4 to 12; only a position from 5 to 12 lies between two of
  // them, so 4 and 13, on its edges, and 0 and 14 do not count.
  const std::string_view formula = line.substr(4, 9);
  const struct {
    std::vector<std::size_t> positions;
    bool inside;
  } kCases[] = {
      {{}, false},      {{9}, true}, {{5, 16}, true}, {{4}, false},  // before its first character
      {{13}, false},                                                 // after its last
      {{0, 14}, false},
  };
  for (const auto& c : kCases) {
    DroppedBytes dropped;
    dropped.count = c.positions.size();
    dropped.positions = c.positions;
    EXPECT_EQ(dropped.Inside(line, formula), c.inside) << ::testing::PrintToString(c.positions);
    EXPECT_FALSE(dropped.Inside(line, line.substr(4, 0)));
  }
}

TEST(LineReaderTest, EndOfDataByteStopsAllFurtherReading) {
  ScratchFolder folder;
  // The 26 is left unconsumed after "a", so every later test still sees it and "b" is never
  // delivered.
  WriteFile("listing", "a\x1a\nb\n");
  InputFile file("listing", 2);
  std::string scratch;
  ASSERT_TRUE(InventoryHasMoreData(file));
  EXPECT_EQ(ReadInventoryLine(file, scratch), "a");
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(InventoryHasMoreData(file));
}

TEST(LineReaderTest, LineOfSeveralMegabytes) {
  ScratchFolder folder;
  // Five MiB with a tab every 1000 bytes: the line crosses many refills of 102400 bytes and must
  // come out whole, less its tabs, before its CR LF.
  std::string huge(5 << 20, 'x');
  for (std::size_t i = 0; i < huge.size(); i += 1000) huge[i] = '\t';
  std::string expected;
  for (char c : huge)
    if (c != '\t') expected.push_back(c);
  EXPECT_EQ(ReadAll(huge + "\r\nnext\n", 102400), (Lines{expected, "next"}));
}

}  // namespace
}  // namespace tsca
