/*
 * Checks the inventory-line text operations against hand-written expectations. Substring and Trim
 * are tested directly, PrepareLibraryEntry over ScanLabels through a table of odd lines,
 * ScanLabels against a plain Position oracle, and ExportLibraryEntry against the first entry of
 * the golden library file. Each table case carries its own text, so a failing EXPECT names the
 * case. The field cases record the arithmetic's quirks as expected results: a missing label counts
 * as position 0, and each field starts four characters after its label.
 */
#include "conversion/library/library_entry.h"

#include <gtest/gtest.h>

#include "conversion/test_support.h"
#include "conversion/text/field_text.h"

namespace tsca {
namespace {

// The position() of the text operations, as plainly as it can be written:
// the oracle that ScanLabels' one pass must agree with. 1-based; 0 when
// `needle` does not occur or `text` is empty.
std::int64_t Position(std::string_view needle, std::string_view text) {
  // The guard keeps an empty text at 0 even for an empty needle, which find would place at 1.
  if (text.empty()) return 0;
  std::size_t at = text.find(needle);
  return at == std::string_view::npos ? 0 : static_cast<std::int64_t>(at) + 1;
}

// Starts below 1 are raised to 1 and counts are cut to what remains: (-5, 2) gives "ab", and (4,
// 100) gives "def" because only 6 - 4 + 1 = 3 characters remain. A start past the end, or a count
// of zero or less, gives an empty result.
TEST(TextOperationsTest, Substring) {
  const struct {
    const char* text;
    std::int64_t start;
    std::int64_t count;
    const char* expected;
  } kCases[] = {
      {"abcdef", 2, 3, "bcd"}, {"abcdef", 1, 6, "abcdef"}, {"abcdef", 0, 2, "ab"},
      {"abcdef", -5, 2, "ab"}, {"abcdef", 6, 1, "f"},      {"abcdef", 7, 1, ""},
      {"abcdef", 3, 0, ""},    {"abcdef", 3, -1, ""},      {"abcdef", 4, 100, "def"},
      {"", 1, 5, ""},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(Substring(c.text, c.start, c.count), c.expected)
        << c.text << " " << c.start << " " << c.count;
}

TEST(TextOperationsTest, Trim) {
  EXPECT_EQ(Trim("  C2H4O2 "), "C2H4O2");
  EXPECT_EQ(Trim("   "), "");
  EXPECT_EQ(Trim(""), "");
  // Every byte at or below 32, control codes as well as blanks, is trimmed from both ends.
  EXPECT_EQ(Trim(std::string_view("\x01 a\x1f", 4)), "a");
  EXPECT_EQ(Trim(" a b "), "a b");
}

// With no MF:, mf is 0, so "no MF: but UV:" takes the formula from character 4 up to UV: at 19,
// giving " 1 IN: a SN: b ". With no space after a label the fourth character is skipped, as in
// "0-00-0 ". Labels out of order give a negative count and an empty field. Only a blank formula is
// not exported, so ". " is exported complex with an empty formula.
TEST(LibraryEntryTest, FieldsAndResults) {
  using R = ExportResult;
  const struct {
    const char* what;
    const char* line;
    const char* registry_number;
    const char* name;
    const char* formula;
    ExportResult result;
  } kCases[] = {
      {"well formed", "RN: 50-00-0 IN: Formaldehyde SN: x MF: CH2O UV: 1", "50-00-0 ",
       "Formaldehyde ", "CH2O ", R::Exported},
      {"two spaces after MF:", "RN: 1 IN: a SN: MF:  CH2O UV:", "1 ", "a ", " CH2O ", R::Exported},
      {"no UV:", "RN: 1 IN: a SN: MF: CH2O", "1 ", "a ", "", R::NotExported},
      {"no MF: but UV:", "RN: 1 IN: a SN: b UV: 2", "1 ", "a ", " 1 IN: a SN: b ", R::Exported},
      {"no MF:, UV: at 4", "RN:UV: x", "", "", "", R::NotExported},
      {"no MF:, UV: at 5", "RN: UV: x", "", "", " ", R::NotExported},
      {"no MF:, dotted text before UV:", "RN: 1.5 IN: a SN: UV:", "1.5 ", "a ", " 1",
       R::ExportedComplex},
      {"no IN:", "RN: 1 SN: x MF: C UV:", "", " 1 ", "C ", R::Exported},
      {"formula of spaces", "RN: 1 IN: a SN: MF:     UV:", "1 ", "a ", "    ", R::NotExported},
      {"two dots", "RN: 1 IN: a SN: MF: C2H4O2.Na.H2O UV:", "1 ", "a ", "C2H4O2",
       R::ExportedComplex},
      {"only a dot", "RN: 1 IN: a SN: MF: . UV:", "1 ", "a ", "", R::ExportedComplex},
      {"spaces and a dot", "RN: 1 IN: a SN: MF:   . UV:", "1 ", "a ", "  ", R::ExportedComplex},
      {"parenthesis inside", "RN: 1 IN: a SN: MF: C(O)2 UV:", "1 ", "a ", "C(O)2 ", R::Exported},
      {"no space after label", "RN:50-00-0 IN:Formal SN: MF:CH2O UV:", "0-00-0 ", "ormal ", "H2O ",
       R::Exported},
      {"IN: before RN:", "IN: a RN: 1 SN: MF: C UV:", "", "a RN: 1 ", "C ", R::Exported},
      {"name holding SN:", "RN: 1 IN: aSN:b SN: MF: C UV:", "1 ", "a", "C ", R::Exported},
      {"UV: before MF:", "RN: 1 IN: a SN: UV: MF: C", "1 ", "a ", "", R::NotExported},
      {"no IN: and no SN:", "RN: 1 MF: C UV:", "", "", "C ", R::Exported},
      {"blank line", "", "", "", "", R::NotExported},
      {"second labels ignored", "RN: 1 IN: a SN: MF: C UV: MF: D UV:", "1 ", "a ", "C ",
       R::Exported},
  };
  for (const auto& c : kCases) {
    // Each case scans its labels first and hands them in, as the one-pass path does.
    const LibraryEntry entry = PrepareLibraryEntry(c.line, ScanLabels(c.line));
    EXPECT_EQ(entry.registry_number, c.registry_number) << c.what;
    EXPECT_EQ(entry.name, c.name) << c.what;
    EXPECT_EQ(entry.formula, c.formula) << c.what;
    EXPECT_EQ(entry.result, c.result) << c.what;
  }
}

// The one-pass scan must agree with five separate searches, whatever the
// labels' order, repetition or overlap with other colons.
TEST(LibraryEntryTest, ScanFindsFirstLabelsAndPolymers) {
  const char* kLines[] = {
      "RN: 50-00-0 IN: Formaldehyde SN: x MF: CH2O UV: 1",
      "IN: a RN: 1 UV: MF: C SN: RN: 2 IN: b",
      "::RN:IN:SN:MF:UV:",
      "RN:",
      "N:",
      ":",
      "",
      "MF: (C2H4)x",
      "MF:(C)x MF: (C)",
      "MF: ",
      "MF: x(",
      "(1:1) SN:SN: MF: C.Na UV:UV:",
      "MF: Unspecified UV:",
      "Unspecifie",
      "UUnspecified",
      "xx Unspecified",
      "RN: 1 IN: a long enough name to fill blocks SN: MF: C UV: Unspecified",
      "RN: 1 IN: a long enough name to fill blocks SN: MF: C UV: UV: MF: (C)",
  };
  for (const char* line : kLines) {
    const LineLabels labels = ScanLabels(line);
    EXPECT_EQ(labels.rn, Position("RN:", line)) << line;
    EXPECT_EQ(labels.in, Position("IN:", line)) << line;
    EXPECT_EQ(labels.sn, Position("SN:", line)) << line;
    EXPECT_EQ(labels.mf, Position("MF:", line)) << line;
    EXPECT_EQ(labels.uv, Position("UV:", line)) << line;
    // Polymer and unspecified are plain substring tests anywhere in the line, not tied to the MF:
    // field.
    EXPECT_EQ(labels.polymer, Position("MF: (", line) != 0) << line;
    EXPECT_EQ(labels.unspecified, Position("Unspecified", line) != 0) << line;
  }
}

// The golden library's first entry, formaldehyde's, as the desktop program
// writes it: its sixteen lines.
std::string FormaldehydeEntry() {
  const std::string golden = ReadFile(std::string(TSCA_SOURCE_DIR) + "/tests/golden/tsca.hpj");
  std::size_t end = 0;
  // Each find starts past the previous CR LF, so after sixteen rounds end lies just after the
  // sixteenth line end.
  for (int line = 0; line < 16; ++line) end = golden.find("\r\n", end) + 2;
  return golden.substr(0, end);
}

// Writes one entry to a file named library inside a scratch folder, closes it, and gives back what
// was written.
std::string Export(const char* line, bool end_records, ExportResult* result) {
  testing::ScratchFolder folder;
  OutputFile library("library", 7);
  *result = ExportLibraryEntry(line, library, end_records);
  library.Close();
  return testing::ReadFile("library");
}

TEST(LibraryEntryTest, WritesTheSixteenLines) {
  ExportResult result;
  EXPECT_EQ(Export("RN: 50-00-0 IN: Formaldehyde SN: x MF: CH2O UV: 1", false, &result),
            FormaldehydeEntry());
  EXPECT_EQ(result, ExportResult::Exported);
  // The SN: field is never written, so leaving it empty changes nothing; end_records only appends
  // the end record.
  EXPECT_EQ(Export("RN: 50-00-0 IN: Formaldehyde SN: MF: CH2O UV:", true, &result),
            FormaldehydeEntry() + "##END=\r\n");
  // A formula of blanks is not exported, and nothing at all reaches the file.
  EXPECT_EQ(Export("RN: 1 IN: a SN: MF:  UV:", true, &result), "");
  EXPECT_EQ(result, ExportResult::NotExported);
}

}  // namespace
}  // namespace tsca
