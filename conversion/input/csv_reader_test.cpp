// The CSV reader's cases over bytes in memory, in reads small enough to put
// a buffer boundary inside the records.
#include "conversion/input/csv_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conversion/test_support.h"

namespace tsca {
namespace {

using Fields = std::vector<std::string>;

// Every record of `bytes`, handed over `most_per_read` bytes at a time, with
// the line it starts on; a field past kMostFieldBytes as "<too long>".
std::vector<std::pair<std::int64_t, Fields>> Records(const std::string& bytes,
                                                     std::size_t most_per_read = 7) {
  auto input = InputOf(bytes, most_per_read);
  CsvReader reader(*input);
  std::vector<std::pair<std::int64_t, Fields>> records;
  while (reader.Next()) {
    Fields fields;
    for (std::size_t i = 0; i < reader.size(); ++i) fields.emplace_back(reader.field(i));
    if (reader.too_long()) fields.emplace_back("<too long>");
    records.emplace_back(reader.line(), fields);
  }
  return records;
}

TEST(CsvReaderTest, AHeaderSplitsAsTheRecordsDo) {
  const struct {
    const char* line;
    Fields fields;  // empty: a quoted field does not end on the line
  } kCases[] = {
      {"CASRN,ChemName", {"CASRN", "ChemName"}},
      // A quote inside a field that did not start with one is a character.
      {"CASRN,ChemName,Size 5\"", {"CASRN", "ChemName", "Size 5\""}},
      {"a,b\"c\",d", {"a", "b\"c\"", "d"}},
      {"\"a,b\",\"say \"\"hi\"\"\"", {"a,b", "say \"hi\""}},
      {",,", {"", "", ""}},
      {"\"open,field", {}},
  };
  for (const auto& c : kCases) EXPECT_EQ(SplitCsvLine(c.line), c.fields) << c.line;
  EXPECT_EQ(SplitCsvLine("CASRN;ChemName;Size 5\"", ';'),
            (Fields{"CASRN", "ChemName", "Size 5\""}));
}

TEST(CsvReaderTest, RecordsAcrossEveryBufferBoundary) {
  const struct {
    const char* what;
    std::string bytes;
    std::vector<std::pair<std::int64_t, Fields>> records;
  } kCases[] = {
      {"a byte-order mark is no part of the first field",
       "\xEF\xBB\xBF"
       "CASRN,ChemName\r\n50-00-0,F\r\n",
       {{1, {"CASRN", "ChemName"}}, {2, {"50-00-0", "F"}}}},
      {"a quote inside an unquoted field",
       "CASRN,Size 5\"\n1,x\"y\n",
       {{1, {"CASRN", "Size 5\""}}, {2, {"1", "x\"y"}}}},
      {"a quoted line break, counted as a line",
       "a,\"one\r\ntwo\"\rb,c\n",
       {{1, {"a", "one\r\ntwo"}}, {3, {"b", "c"}}}},
      {"blank lines are no records", "\n\r\na\n\n", {{3, {"a"}}}},
  };
  for (const auto& c : kCases)
    for (std::size_t buffer : {1, 2, 7, 4096})
      EXPECT_EQ(Records(c.bytes, buffer), c.records) << c.what << ", reads of " << buffer;
}

TEST(CsvReaderTest, AFieldOfTheMostBytesIsKeptWholeAndOneByteMoreIsNot) {
  const std::size_t most = CsvReader::kMostFieldBytes;
  for (const bool quoted : {false, true}) {
    const auto field = [quoted](std::size_t size) {
      const std::string name(size, 'n');
      return quoted ? "\"" + name + "\"" : name;
    };
    const auto at_most = Records("1," + field(most) + "\n2,b\n", 65536);
    ASSERT_EQ(at_most.size(), 2u) << quoted;
    EXPECT_EQ(at_most[0].second, (Fields{"1", std::string(most, 'n')})) << quoted;
    EXPECT_EQ(at_most[1].second, (Fields{"2", "b"})) << quoted;
    const auto past = Records("1," + field(most + 1) + "\n2,b\n", 65536);
    ASSERT_EQ(past.size(), 2u) << quoted;
    EXPECT_EQ(past[0].second, (Fields{"1", "", "<too long>"})) << quoted;
    EXPECT_EQ(past[1].second, (Fields{"2", "b"})) << quoted;
  }
}

}  // namespace
}  // namespace tsca
