/*
 * Builds, from a user's table or labelled listing, an index from registry number to ASCII formula.
 * The constructor reads a table when any separator splits the first line into a header naming a
 * known column, a listing when none does and the start holds a listing label, and otherwise a
 * table that ReadTable then refuses. Both readers feed Add, which packs each formula into the one
 * string formulas_ and pushes a 16-byte Entry. Entries are then stable-sorted by key, and runs of
 * one key whose formulas differ are flagged, so that Find can binary-search, mark matches and
 * report disagreement.
 */
#include "conversion/input/formula_table.h"

#include <algorithm>
#include <optional>

#include "conversion/input/csv_reader.h"
#include "conversion/input/line_reader.h"
#include "conversion/input/listing_labels.h"
#include "conversion/input/utf16_text.h"
#include "conversion/platform/io_failure.h"
#include "conversion/platform/text_file.h"
#include "conversion/text/ascii_text.h"
#include "conversion/text/field_text.h"

namespace tsca {
namespace {

constexpr std::size_t kBufferSize = 102400;

// Compares ASCII letters without case by lifting a-z by 32 to A-Z; every other byte must match
// exactly, so "casrn" equals "CASRN" but a non-ASCII letter matches only itself.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// Tries the names in list order, each against every trimmed header cell, so the earlier name wins
// over the earlier column: with the header "CAS,CASRN" the result is column 1, as CASRN precedes
// CAS in the list.
template <class Header>
std::optional<std::size_t> Column(const Header& header, std::size_t size,
                                  const std::vector<std::string_view>& names) {
  for (std::string_view name : names)
    for (std::size_t i = 0; i < size; ++i)
      if (SameName(Trim(header(i)), name)) return i;
  return std::nullopt;
}

std::optional<std::size_t> Column(const CsvReader& header,
                                  const std::vector<std::string_view>& names) {
  return Column([&header](std::size_t i) { return header.field(i); }, header.size(), names);
}

// Scores a split header 0, 1 or 2 by whether it holds a registry number column and a formula
// column. "CASRN;MF" split at commas is one field scoring 0; split at semicolons it is two fields
// scoring 2.
int FormulaTableColumns(const std::vector<std::string>& fields) {
  auto field = [&fields](std::size_t i) { return std::string_view(fields[i]); };
  return Column(field, fields.size(), FormulaTable::RegistryNumberColumns()).has_value() +
         Column(field, fields.size(), FormulaTable::FormulaColumns()).has_value();
}

// Whether two formulas are one, blanks aside.
bool SameFormula(std::string_view a, std::string_view b) {
  // Skips spaces in each formula on its own, so "C H2O" and "CH2O " are one; tabs are not skipped.
  // Once either side runs out, both must have, so "CH2" is not "CH2O".
  std::size_t i = 0, j = 0;
  for (;;) {
    while (i < a.size() && a[i] == ' ') ++i;
    while (j < b.size() && b[j] == ' ') ++j;
    if (i == a.size() || j == b.size()) return i == a.size() && j == b.size();
    if (a[i++] != b[j++]) return false;
  }
}

}  // namespace

// Hyphens are skipped wherever they stand and digits build the number, so leading zeros vanish.
// Any other byte, or a nineteenth digit, gives 0, which Add and Find take as no number; eighteen
// digits stay below 10^18, inside 64 bits. Text with no digits, or only zeros, also gives 0.
std::uint64_t RegistryNumberKey(std::string_view registry_number) {
  const std::string_view number = Trim(registry_number);
  std::uint64_t key = 0;
  int digits = 0;
  for (char c : number) {
    if (c == '-') continue;
    if (c < '0' || c > '9' || ++digits > 18) return 0;
    key = key * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return key;
}

std::vector<std::string_view> FormulaTable::RegistryNumberColumns() {
  return {"CASRN",      "CAS",        "CAS_RN", "CAS RN", "CAS-RN",
          "CAS Number", "CAS_NUMBER", "CASNo",  "CAS_NO"};
}

std::vector<std::string_view> FormulaTable::FormulaColumns() {
  return {"MOLECULAR_FORMULA", "Molecular Formula", "MolecularFormula", "Formula", "MF"};
}

FormulaTable::FormulaTable(const std::string& path, const std::function<bool()>& waiting)
    : path_(path) {
  InputFile file(path, kBufferSize, waiting);
  identity_ = file.Identity();
  ReadUtf16AsUtf8(file);
  const std::string_view start = file.Available();
  bool table = false;
  for (char separator : kTableSeparators)
    table = table || FormulaTableColumns(SplitCsvLine(FirstLine(start), separator)) > 0;
  if (!table && HoldsAListingLabel(start)) {
    ReadListing(file);
  } else {
    ReadTable(file, path);
  }
  file.CheckUnchanged();
  file.Close();
  // Sorted by number, the first row of a number first.
  std::stable_sort(entries_.begin(), entries_.end(),
                   [](const Entry& a, const Entry& b) { return a.key < b.key; });
  // Rows of one number that give two formulas: neither is taken.
  for (auto first = entries_.begin(); first != entries_.end();) {
    // [first, last) is the run of one key. It conflicts when any row differs from the first,
    // blanks aside, and the whole run is flagged so that Find, which lands on its first row, sees
    // the flag; conflicting_ counts each run once.
    auto last = first + 1;
    bool conflict = false;
    for (; last != entries_.end() && last->key == first->key; ++last)
      conflict = conflict || !SameFormula(FormulaOf(*first), FormulaOf(*last));
    if (conflict) {
      ++conflicting_;
      for (auto same = first; same != last; ++same) same->conflict = true;
    }
    first = last;
  }
  entries_.shrink_to_fit();
  formulas_.shrink_to_fit();
}

void FormulaTable::Add(std::string_view registry_number, std::string_view formula) {
  const std::uint64_t key = RegistryNumberKey(registry_number);
  const std::string_view listed = Trim(formula);
  // A row without a valid number or with an empty formula is dropped silently. The length is
  // checked again after the conversion, which can change it, because Entry::size has 12 bits and
  // its largest value, 4095, is kLongestFormula.
  if (key == 0 || listed.empty() || listed.size() > kLongestFormula) return;
  ascii_.clear();
  notes_.clear();
  const AsciiChanges changes = AppendAscii(listed, ascii_, &notes_);
  if (ascii_.size() > kLongestFormula) return;
  // offset is the length of formulas_ before the append, where this formula begins; size covers
  // the formula alone, so FormulaOf never returns the notes that may follow it.
  Entry entry{key,  formulas_.size(), ascii_.size(), changes.dropped, changes.transliterated, false,
              false};
  entries_.push_back(entry);
  formulas_ += ascii_;
  // What a rule wrote otherwise, after the formula, for the report: rare.
  if (changes.transliterated) {
    formulas_ += '\0';
    formulas_ += notes_;
    formulas_ += '\0';
  }
}

void FormulaTable::ReadTable(InputFile& file, const std::string& path) {
  const char separator = FindSeparator(FirstLine(file.Available()), FormulaTableColumns);
  if (separator == 0) throw IoFailure(FailureReason::kFormulasSeparators, path);
  CsvReader csv(file, separator);
  csv.KeepAtMost(1024);
  const bool has_header = csv.Next();
  const std::optional<std::size_t> registry_number =
      has_header ? Column(csv, RegistryNumberColumns()) : std::nullopt;
  const std::optional<std::size_t> formula =
      has_header ? Column(csv, FormulaColumns()) : std::nullopt;
  if (!registry_number || !formula) throw IoFailure(FailureReason::kNoFormulaTable, path);
  // Two columns either name fits: which the join took would be a guess.
  for (const auto& names : {RegistryNumberColumns(), FormulaColumns()}) {
    // Collects every header cell matching any name of the group, so "CAS" beside "CASRN" counts
    // two; the failure names the count and the cells, and the group is told apart by its first
    // name.
    std::vector<std::string> matching;
    for (std::size_t i = 0; i < csv.size(); ++i)
      for (std::string_view name : names)
        if (SameName(Trim(csv.field(i)), name)) matching.emplace_back(Trim(csv.field(i)));
    if (matching.size() > 1)
      throw IoFailure(names.front() == "CASRN" ? FailureReason::kFormulasTwoRegistryColumns
                                               : FailureReason::kFormulasTwoFormulaColumns,
                      path, {std::to_string(matching.size()), BoundedList(matching)});
  }
  // Rows now keep fields only up to the farther of the two columns: a registry number in column 0
  // and a formula in column 3 keep four. A shorter row lacks one of them and is passed over.
  csv.KeepAtMost(std::max(*registry_number, *formula) + 1);
  while (csv.Next<false>())
    if (*registry_number < csv.size() && *formula < csv.size())
      Add(csv.field(*registry_number), csv.field(*formula));
}

// An old labelled listing: each line's RN: and MF: fields, cut as the
// listing's library cuts them.
void FormulaTable::ReadListing(InputFile& file) {
  std::string scratch;
  while (InventoryHasMoreData(file)) {
    const std::string_view line = ReadInventoryLine(file, scratch);
    const LineLabels labels = ScanLabels(line);
    // Each field starts four bytes past its label's position and runs to the next label's: in "RN:
    // 50-00-0 IN: ...", RN: at 0 and IN: at 12 give the eight bytes "50-00-0 ", which Add trims.
    Add(Substring(line, labels.rn + 4, labels.in - labels.rn - 4),
        Substring(line, labels.mf + 4, labels.uv - labels.mf - 4));
  }
}

std::string_view FormulaTable::Find(std::string_view registry_number, AsciiChanges* changes,
                                    std::string_view* notes, std::string_view* disagree) {
  const std::uint64_t key = RegistryNumberKey(registry_number);
  if (key == 0) return {};
  const auto found = std::lower_bound(entries_.begin(), entries_.end(), key,
                                      [](const Entry& e, std::uint64_t k) { return e.key < k; });
  if (found == entries_.end() || found->key != key) return {};
  // Every row of that number counts as matched.
  auto same = found;
  for (; same != entries_.end() && same->key == key; ++same) same->matched = true;
  if (found->conflict) {
    // A differing row exists, since the flag is set only when a row of the run differs from its
    // first. The text is kept in disagree_, so the view handed out holds until the next
    // conflicting Find rebuilds it; *changes and *notes are left as they were.
    const auto other = std::find_if(found + 1, same, [&](const Entry& e) {
      return !SameFormula(FormulaOf(*found), FormulaOf(e));
    });
    disagree_.assign(FormulaOf(*found));
    disagree_ += " / ";
    disagree_ += FormulaOf(*other);
    *disagree = disagree_;
    return {};
  }
  changes->dropped = found->dropped;
  changes->transliterated = found->transliterated;
  if (found->transliterated) {
    // Add wrote the notes between two NULs right after the formula: a formula of 4 bytes at offset
    // 10 has its NUL at 14, and its notes run from 15 to the next NUL.
    const std::size_t start = found->offset + found->size + 1;
    *notes = std::string_view(formulas_).substr(start, formulas_.find('\0', start) - start);
  }
  return FormulaOf(*found);
}

// Counts rows, not numbers: a number listed twice that Find never looked up counts 2.
std::int64_t FormulaTable::Unmatched() const {
  return static_cast<std::int64_t>(
      std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.matched; }));
}

}  // namespace tsca
