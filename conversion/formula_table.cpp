/*
 * Loads registry numbers and molecular formulas from a delimited table into a compact index for
 * lookups. The constructor finds the two columns by header name, turns each usable row's number
 * into an integer key and converts its formula to ASCII. It appends the formula to one shared
 * string and records the key, the offset and length there, and whether bytes were lost. A stable
 * sort by key lets Find binary-search the entries and mark each row of a key matched, and
 * Unmatched, asked after the lookups, counts the rows none reached.
 */
#include "conversion/formula_table.h"

#include <algorithm>
#include <optional>

#include "conversion/ascii_text.h"
#include "conversion/csv_reader.h"
#include "conversion/io_failure.h"
#include "conversion/library_entry.h"
#include "conversion/text_file.h"

namespace tsca {
namespace {

constexpr std::size_t kBufferSize = 102400;
// A formula longer than this is no molecular formula of a real substance.
constexpr std::size_t kLongestFormula = 4096;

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

// Names are tried in list order, each against every column, so the list's order outranks the
// header's: for a header "MF,Formula" the formula column is 1, since Formula comes before MF.
std::optional<std::size_t> Column(const CsvReader& header,
                                  const std::vector<std::string_view>& names) {
  for (std::string_view name : names)
    for (std::size_t i = 0; i < header.size(); ++i)
      if (SameName(Trim(header.field(i)), name)) return i;
  return std::nullopt;
}

}  // namespace

std::uint64_t RegistryNumberKey(std::string_view registry_number) {
  const std::string_view number = Trim(registry_number);
  std::uint64_t key = 0;
  int digits = 0;
  for (char c : number) {
    if (c == '-') continue;
    // Leading zeros count as digits too; at most 18 digits keeps the key below 10^18, inside 64
    // bits, and blank text or dashes alone also give 0.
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

FormulaTable::FormulaTable(const std::string& path) {
  InputFile file(path, kBufferSize);
  const std::string_view start = file.Available();
  const std::string_view first_line = start.substr(0, start.find('\n'));
  // The tab test looks only at the first line of what is buffered, so a comma table whose header
  // holds a tab is read as tab-separated.
  CsvReader csv(file, first_line.find('\t') != std::string_view::npos ? '\t' : ',');
  const bool has_header = csv.Next();
  const std::optional<std::size_t> registry_number =
      has_header ? Column(csv, RegistryNumberColumns()) : std::nullopt;
  const std::optional<std::size_t> formula =
      has_header ? Column(csv, FormulaColumns()) : std::nullopt;
  if (!registry_number || !formula)
    throw IoFailure(path +
                    ": is no table of formulas: it needs a column of registry numbers (CASRN,"
                    " CAS, CAS_RN, CAS Number, ...) and one of formulas (MOLECULAR_FORMULA,"
                    " Formula, MF, ...)");
  std::string ascii;
  while (csv.Next()) {
    // A row too short to reach either column is passed over.
    if (*registry_number >= csv.size() || *formula >= csv.size()) continue;
    const std::uint64_t key = RegistryNumberKey(csv.field(*registry_number));
    const std::string_view listed = Trim(csv.field(*formula));
    if (key == 0 || listed.empty() || listed.size() > kLongestFormula) continue;
    ascii.clear();
    const bool lost = AppendAscii(listed, ascii);
    // The offset is the string's length before this formula is appended, so the entry's text is
    // formulas_ from offset for size bytes.
    entries_.push_back({key, static_cast<std::uint32_t>(formulas_.size()),
                        static_cast<std::uint16_t>(ascii.size()), lost, false});
    formulas_ += ascii;
  }
  file.Close();
  // Sorted by number, the first row of a number first.
  std::stable_sort(entries_.begin(), entries_.end(),
                   [](const Entry& a, const Entry& b) { return a.key < b.key; });
  entries_.shrink_to_fit();
  formulas_.shrink_to_fit();
}

// Where nothing matches, *lost_bytes is left as it was; lower_bound lands on the first entry of
// the key, which the stable sort keeps as the table's first row of that number.
std::string_view FormulaTable::Find(std::string_view registry_number, bool* lost_bytes) {
  const std::uint64_t key = RegistryNumberKey(registry_number);
  if (key == 0) return {};
  const auto found = std::lower_bound(entries_.begin(), entries_.end(), key,
                                      [](const Entry& e, std::uint64_t k) { return e.key < k; });
  if (found == entries_.end() || found->key != key) return {};
  // Every row of that number counts as matched.
  for (auto same = found; same != entries_.end() && same->key == key; ++same) same->matched = true;
  *lost_bytes = found->lost_bytes;
  return std::string_view(formulas_).substr(found->offset, found->size);
}

std::int64_t FormulaTable::Unmatched() const {
  return static_cast<std::int64_t>(
      std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.matched; }));
}

}  // namespace tsca
