/*
 * Tests the inventory reader at three levels: the free functions that name an edition, check or
 * rebuild registry numbers and pick a header's separator; whole runs through RunConversion, where
 * each saved form of one table must give a library identical, byte for byte, to the plain comma
 * form; and the reader alone over bytes in memory, where each row's kind and reason are compared.
 * Each run-level test works in its own ScratchFolder, writes the inventory file, runs, and reads
 * back the library and report.
 */
#include "conversion/input/inventory_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "conversion/conversion_run.h"
#include "conversion/input/csv_reader.h"
#include "conversion/input/utf16_text.h"
#include "conversion/platform/io_failure.h"
#include "conversion/test_support.h"

namespace tsca {
namespace {

// An edition needs exactly six digits with a month from 01 to 12, and a copy suffix only in the
// listed shapes; a bare trailing space, "(x)" and "copy" without " - " give empty, as does another
// table's prefix.
TEST(InventoryTableTest, EditionFromTheAgencysNamesAndTheirCopies) {
  const struct {
    const char* name;
    const char* edition;
  } kCases[] = {
      {"TSCAINV_122026.csv", "12/2026"},
      {"downloads/tsca/tscainv_012027.CSV", "01/2027"},
      {"TSCAINV_122026 (1).csv", "12/2026"},
      {"TSCAINV_122026(2).csv", "12/2026"},
      {"TSCAINV_122026 - Copy.csv", "12/2026"},
      {"TSCAINV_122026 - Copy (3).csv", "12/2026"},
      {"TSCAINV_002024.csv", ""},  // no month
      {"TSCAINV_132024.csv", ""},
      {"TSCAINV_122026 .csv", ""},
      {"TSCAINV_122026 (x).csv", ""},
      {"TSCAINV_122026 copy.csv", ""},
      {"TSCAINV_1220267.csv", ""},
      {"PMNACC_122026.csv", ""},
  };
  for (const auto& c : kCases) EXPECT_EQ(InventoryEdition(c.name), c.edition) << c.name;
}

// Registry numbers need two to seven leading digits, so "5-00-0" and "12345678-00-0" fail, as does
// the letter O in "5O-00-0".
TEST(InventoryTableTest, RegistryNumbersAndTheirDigits) {
  for (const char* number : {"50-00-0", "75-09-2", "1234567-89-0"})
    EXPECT_TRUE(IsRegistryNumber(number)) << number;
  for (const char* text :
       {"5-00-0", "12345678-00-0", "1975-09-02", "50-0-00", "50-00-", "", "CASRN", "5O-00-0"})
    EXPECT_FALSE(IsRegistryNumber(text)) << text;
  // 75093 differs from 75092 only in its check digit and is refused; leading zeros are passed
  // over; four digits are too few and eleven too many for two to seven, two and one.
  const struct {
    const char* digits;
    const char* number;  // empty: none
  } kDigits[] = {
      {"75092", "75-09-2"}, {"0000075092", "75-09-2"}, {"7732185", "7732-18-5"}, {"75093", ""},
      {"7509", ""},         {"75-09-2", ""},           {"12345678901", ""},      {"", ""},
  };
  for (const auto& c : kDigits) {
    // Starting from "kept" shows that a refused input leaves `out` untouched.
    std::string out = "kept";
    EXPECT_EQ(RegistryNumberFromDigits(c.digits, out), *c.number != 0) << c.digits;
    EXPECT_EQ(out, *c.number ? c.number : "kept") << c.digits;
  }
}

// The lambda counts fields named CASRN or ChemName; FindSeparator keeps the separator whose split
// finds more. For "CASRN;ChemName,DEF" the semicolon finds one and the comma none; for
// "CASRN;x,ChemName" each finds one, so the tie gives 0; with none found, the comma is kept.
TEST(InventoryTableTest, SeparatorIsTheOneThatFindsTheColumns) {
  auto inventory = [](const std::vector<std::string>& fields) {
    int found = 0;
    for (const std::string& field : fields) found += field == "CASRN" || field == "ChemName";
    return found;
  };
  const struct {
    const char* header;
    char separator;
  } kCases[] = {
      {"ID,CASRN,casregno,ChemName", ','},
      {"ID;CASRN;casregno;ChemName", ';'},
      {"ID\tCASRN\tChemName", '\t'},
      {"\"CASRN\";\"ChemName, as listed\"", ';'},
      {"CASRN;ChemName,DEF", ';'},  // a comma inside the last column's name
      {"name,weight", ','},         // none found: the comma
      {"CASRN;x,ChemName", 0},      // one column by either separator
  };
  for (const auto& c : kCases)
    EXPECT_EQ(FindSeparator(c.header, inventory), c.separator) << c.header;
}

// A table's bytes through the run, whatever shape they came in.
std::string Converted(const std::string& bytes, std::string* report = nullptr) {
  ScratchFolder folder;
  WriteFile(InventoryFileName, bytes);
  RunOptions options;
  options.line_report = "report.tsv";
  RunConversion(options);
  if (report) *report = ReadFile("report.tsv");
  return ReadFile(LibraryFileName);
}

// Each byte becomes one two-byte unit with a zero high byte, so this is right only for ASCII
// input; `mark` prepends FF FE for little-endian or FE FF for big-endian.
std::string Utf16(const std::string& ascii, bool big_endian, bool mark = true) {
  std::string out = mark ? (big_endian ? "\xFE\xFF" : "\xFF\xFE") : "";
  for (char c : ascii) {
    out += big_endian ? '\0' : c;
    out += big_endian ? c : '\0';
  }
  return out;
}

TEST(InventoryTableTest, EverySavedFormGivesTheSameLibrary) {
  const std::string table =
      "CASRN,ChemName\r\n50-00-0,Formaldehyde\r\n64-17-5,\"Ethanol, abs\"\r\n";
  const std::string library = Converted(table);
  // Guards the reference itself: the quoted comma must survive into the name, else every
  // comparison below could pass on a wrong library.
  ASSERT_NE(library.find("##CAS NAME=Ethanol, abs\r\n"), std::string::npos);
  const std::string semicolons =
      "CASRN;ChemName\r\n50-00-0;Formaldehyde\r\n64-17-5;\"Ethanol, abs\"\r\n";
  const std::string tabs = "CASRN\tChemName\r\n50-00-0\tFormaldehyde\r\n64-17-5\tEthanol, abs\r\n";
  // Dropping every line feed leaves a CR alone at each line end.
  std::string lone_carriage_returns;
  for (char c : table)
    if (c != '\n') lone_carriage_returns += c;
  for (const std::string& form :
       {semicolons, tabs, "\xEF\xBB\xBF" + table, Utf16(table, false), Utf16(tabs, true),
        Utf16(semicolons, false, false), lone_carriage_returns})
    EXPECT_EQ(Converted(form), library) << form;
}

// Past the reader's buffers, which a UTF-16 file is converted ahead into:
// every row, whatever lies where a buffer ends.
TEST(InventoryTableTest, ALargeUtf16TableGivesTheSameLibrary) {
  // Names run from 1 to 97 bytes and every 13th row ends in é, so row ends and two-byte units fall
  // at shifting places against the buffers.
  std::string table = "CASRN\tChemName\r\n";
  for (int i = 0; i < 30000; ++i)
    table += "50-00-0\t" + std::string(1 + i % 97, static_cast<char>('a' + i % 26)) +
             (i % 13 ? "" : "\xC3\xA9") + "\r\n";
  std::string utf16 = "\xFF\xFE";
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (table.compare(i, 2, "\xC3\xA9") == 0) {
      // The explicit length keeps the NUL byte, which a C string would end at.
      utf16 += std::string("\xE9\x00", 2);  // é, one unit
      ++i;
      continue;
    }
    utf16 += table[i];
    utf16 += '\0';
  }
  const std::string library = Converted(table);
  // The count expects sixteen line feeds in the library for each of the 30000 rows, so no row may
  // be lost at a buffer edge.
  EXPECT_EQ(std::count(library.begin(), library.end(), '\n'), 30000 * 16);
  EXPECT_EQ(Converted(utf16), library);
}

TEST(InventoryTableTest, Utf16ThatIsNotWholeIsNoCrash) {
  std::string report;
  // An odd last byte, a lone high surrogate, a lone low one.
  const std::string rows = Utf16("CASRN,ChemName\n50-00-0,A", false) + "\x3D\xD8" +
                           Utf16("\n64-17-5,B", false, false) + std::string("\x00\xDC", 2) +
                           Utf16("\n67-56-1,C\n", false, false) + "x";
  const std::string library = Converted(rows, &report);
  EXPECT_NE(library.find("##CAS NAME=A\r\n"), std::string::npos);
  EXPECT_NE(library.find("##CAS NAME=B\r\n"), std::string::npos);
  EXPECT_NE(report.find("\tbytes dropped\t50-00-0\tA\t"), std::string::npos) << report;
  EXPECT_NE(report.find("\tbytes dropped\t64-17-5\tB\t"), std::string::npos) << report;
  // A byte-order mark that lies: UTF-8 after FF FE reads as no table.
  ScratchFolder folder;
  WriteFile(InventoryFileName,
            "\xFF\xFE"
            "CASRN,ChemName\n50-00-0,A\n");
  RunOptions options;
  options.refuse_unknown = true;
  EXPECT_THROW(RunConversion(options), IoFailure);
  EXPECT_FALSE(Exists(LibraryFileName));
}

TEST(InventoryTableTest, AnAmbiguousHeaderIsRefusedBeforeAnyOutput) {
  ScratchFolder folder;
  // The row is never read: the header alone splits into one known column by either separator, and
  // the failure must come before the library or summary exists.
  WriteFile(InventoryFileName, "CASRN;x,ChemName\n50-00-0;a,F\n");
  try {
    RunConversion();
    ADD_FAILURE() << "converted";
  } catch (const IoFailure& failure) {
    EXPECT_NE(std::string(failure.what()).find("more than one separator"), std::string::npos)
        << failure.what();
  }
  EXPECT_FALSE(Exists(LibraryFileName));
  EXPECT_FALSE(Exists(SummaryFileName));
}

// Each row's kind and reason, and its registry number and name where it is
// a substance, as the table reader gives them from bytes in memory.
std::vector<std::string> Rows(const std::string& table) {
  auto input = testing::InputOf(table, 5);
  InventoryTable reader(*input, "t.csv");
  std::vector<std::string> rows;
  SubstanceRecord record;
  // Rows that are not substances are recorded by reason, with "?" where the reason is null.
  while (reader.Next<true, true>(record)) {
    rows.push_back(record.kind == SubstanceRecord::Kind::kSubstance
                       ? std::string(record.entry.registry_number) + "|" +
                             std::string(record.entry.name)
                       : std::string(record.reason ? record.reason : "?"));
  }
  return rows;
}

// A CASRN of blanks is rebuilt only when casregno holds digits with a right check digit; a date
// with no casregno stays invalid.
TEST(InventoryTableTest, RowsOfEveryKind) {
  const struct {
    const char* what;
    std::string table;
    std::vector<std::string> rows;
  } kCases[] = {
      {"a substance", "CASRN,ChemName\n50-00-0,Formaldehyde\n", {"50-00-0|Formaldehyde"}},
      {"a CASRN of blanks is none",
       "CASRN,ChemName\n   ,Name\n \t ,Other\n",
       {kNoRegistryNumberReason, kNoRegistryNumberReason}},
      {"a CASRN of blanks beside its digits is rebuilt",
       "CASRN,ChemName,casregno\n  ,Water,7732185\n",
       {"7732-18-5|Water"}},
      {"a date is no registry number",
       "CASRN,ChemName\n1975-09-02,Name\n",
       {kRegistryNumberNotValidReason}},
      {"the header again", "CASRN,ChemName\nCASRN,ChemName\n", {kHeaderRepeatedReason}},
      {"too few and too many fields",
       "CASRN,ChemName\n50-00-0\n50-00-0,F,x\n",
       {kTooFewFieldsReason, kTooManyFieldsReason}},
      {"a quote left open", "CASRN,ChemName\n50-00-0,\"F\n", {kUnclosedQuoteReason}},
      {"a byte-order mark before the header",
       "\xEF\xBB\xBF"
       "CASRN,ChemName\n50-00-0,F\n",
       {"50-00-0|F"}},
  };
  for (const auto& c : kCases) EXPECT_EQ(Rows(c.table), c.rows) << c.what;
}

}  // namespace
}  // namespace tsca
