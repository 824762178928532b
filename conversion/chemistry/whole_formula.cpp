/*
 * Turns a formula listed in several dot-separated parts into one whole formula and weight. Each
 * part's element counts, times its multiplier, go into one fixed table. When the name is a metal
 * salt's, each later part that is one metal alone adds its charge times its count to the hydrogens
 * it displaced. Those hydrogens come off the weight and the hydrogen count if they are a whole
 * number no greater than the first part's hydrogens; otherwise there is no weight. The remaining
 * positive whole counts are then sorted into Hill order as text.
 */
#include "conversion/chemistry/whole_formula.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "conversion/chemistry/elements.h"
#include "conversion/chemistry/formula.h"

namespace tsca {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }

// The elements that are no metal (the metalloids with them): a part of one
// of these alone is no cation.
bool IsNonMetal(std::string_view symbol) {
  for (std::string_view other :
       {"H",  "D",  "T",  "He", "B",  "C",  "N",  "O",  "F",  "Ne", "Si", "P",  "S",
        "Cl", "Ar", "Ge", "As", "Se", "Br", "Kr", "Sb", "Te", "I",  "Xe", "At", "Rn"})
    if (symbol == other) return true;
  return false;
}

// Stops taking digits once the value reaches kMostInOneCount, so "1234567" reads as 1234567 and
// any further digits are left unread; the value never nears the type's limit.
std::uint64_t Digits(std::string_view text, std::size_t& at) {
  std::uint64_t value = 0;
  while (at < text.size() && IsDigit(text[at]) && value < kMostInOneCount)
    value = value * 10 + static_cast<std::uint64_t>(text[at++] - '0');
  return value;
}

// Every element's count over the whole, multipliers applied.
struct Counts {
  // At most 32 distinct symbols are held; a 33rd is dropped and `full` is set, which leaves the
  // Hill text empty but keeps the weight.
  std::array<std::pair<std::string_view, double>, 32> items{};
  std::size_t size = 0;
  bool full = false;
  void Add(std::string_view symbol, double count) {
    for (std::size_t i = 0; i < size; ++i)
      if (items[i].first == symbol) {
        items[i].second += count;
        return;
      }
    if (size == items.size()) {
      full = true;
      return;
    }
    items[size++] = {symbol, count};
  }
  double Of(std::string_view symbol) const {
    for (std::size_t i = 0; i < size; ++i)
      if (items[i].first == symbol) return items[i].second;
    return 0;
  }
};

// The cation charges a name states ("copper(2+)"): the one it states, or
// 0 where it states none or several.
int StatedCharge(std::string_view name) {
  // For "copper(2+)" the scan steps back from "+)" over "2" to "(", giving 2. A two-digit charge
  // such as "(12+)", or two different charges, gives 0; "(+)" with no digit is skipped.
  int charge = 0;
  for (std::size_t at = name.find("+)"); at != std::string_view::npos;
       at = name.find("+)", at + 1)) {
    std::size_t start = at;
    while (start > 0 && IsDigit(name[start - 1])) --start;
    if (start == 0 || name[start - 1] != '(' || start == at) continue;
    const int stated = name[start] - '0';
    if (at - start != 1 || (charge != 0 && charge != stated)) return 0;
    charge = stated;
  }
  return charge;
}

std::string Decimal(double count) {
  return std::to_string(static_cast<std::int64_t>(std::llround(count)));
}

}  // namespace

int MetalCharge(std::string_view symbol) {
  for (std::string_view one : {"Li", "Na", "K", "Rb", "Cs", "Ag"})
    if (symbol == one) return 1;
  for (std::string_view two : {"Be", "Mg", "Ca", "Sr", "Ba", "Ra", "Zn", "Cd"})
    if (symbol == two) return 2;
  return symbol == "Al" ? 3 : 0;
}

bool NamesAMetalSalt(std::string_view name) {
  bool salt = false;
  for (std::size_t at = name.find("salt"); at != std::string_view::npos;
       at = name.find("salt", at + 1)) {
    // "salt" counts only as a word of its own: after a blank, and before the end, a blank, a comma
    // or ")".
    const bool starts = at > 0 && name[at - 1] == ' ';
    const bool ends =
        at + 4 == name.size() || name[at + 4] == ' ' || name[at + 4] == ',' || name[at + 4] == ')';
    salt = salt || (starts && ends);
  }
  if (!salt) return false;
  // "(1-)", "(4-)", "(-)": an anion's charge.
  for (std::size_t at = name.find("-)"); at != std::string_view::npos;
       at = name.find("-)", at + 1)) {
    std::size_t start = at;
    while (start > 0 && IsDigit(name[start - 1])) --start;
    // Digits, or none, between "(" and "-)" state an anion's charge, as in "(4-)" or "(-)".
    if (start > 0 && name[start - 1] == '(') return false;
  }
  return true;
}

WholeFormula ReadWholeFormula(std::string_view listed, std::string_view name, double parts_weight) {
  WholeFormula whole;
  // Starts as the parts' sum, and is reset wherever the displaced hydrogens cannot be worked out.
  whole.weight = parts_weight;
  Counts counts;
  double first_hydrogens = 0, displaced = 0;
  int unknown_metals = 0, metals = 0, parts = 0;
  double unknown_count = 0;
  const bool salt = NamesAMetalSalt(name);
  for (std::size_t start = 0;; ++parts) {
    const std::size_t dot = NextFormulaSeparator(listed, start);
    std::string_view part = listed.substr(start, dot == std::string_view::npos ? dot : dot - start);
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
    std::size_t at = 0;
    double times = 1;
    if (at < part.size() && IsDigit(part[at])) {
      times = static_cast<double>(Digits(part, at));
      if (at < part.size() && part[at] == '/') {
        ++at;
        // A denominator of 0 is taken as 1, so the division never divides by zero.
        times /= static_cast<double>(std::max<std::uint64_t>(1, Digits(part, at)));
      }
    }
    std::size_t symbols = 0;
    std::string_view last_symbol;
    double last_count = 0;
    while (at < part.size()) {
      std::size_t end = at + 1;
      while (end < part.size() && IsLower(part[end])) ++end;
      const std::string_view symbol = part.substr(at, end - at);
      at = end;
      double count = 1;
      if (at < part.size() && IsDigit(part[at])) {
        count = static_cast<double>(Digits(part, at));
        // Separators are already cut away, so a dot still inside the part followed by a digit
        // belongs to a decimal count.
        if (at + 1 < part.size() && part[at] == '.' && IsDigit(part[at + 1])) {
          double scale = 0.1;
          for (++at; at < part.size() && IsDigit(part[at]); ++at, scale /= 10)
            count += (part[at] - '0') * scale;
        }
      }
      counts.Add(symbol, count * times);
      // Only the first part's own "H" counts, without its multiplier, as hydrogens a metal may
      // displace.
      if (parts == 0 && symbol == "H") first_hydrogens += count;
      ++symbols;
      last_symbol = symbol;
      last_count = count * times;
      // Reading of a part ends after a piece that does not start with a capital, once that piece
      // has been added.
      if (!IsUpper(symbol[0])) break;
    }
    // A metal alone, after the first part: a cation of a salt.
    if (salt && parts > 0 && symbols == 1 && !IsNonMetal(last_symbol) && FindElement(last_symbol)) {
      ++metals;
      if (const int charge = MetalCharge(last_symbol)) {
        displaced += charge * last_count;
      } else {
        ++unknown_metals;
        unknown_count += last_count;
      }
    }
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  if (unknown_metals > 0) {
    // The name's "(2+)" stands for a metal only where it names one.
    const int stated = unknown_metals == 1 && metals == 1 ? StatedCharge(name) : 0;
    if (stated == 0) {
      whole.weight.reset();
      whole.charge_unknown = true;
      return whole;
    }
    displaced += stated * unknown_count;
  }
  if (displaced > 0) {
    // For "C2H4O2.Na" named a sodium salt: displaced 1 against 4 first-part hydrogens, so the
    // weight loses one hydrogen's weight and H drops to 3, giving "C2H3NaO2".
    if (std::fabs(displaced - std::round(displaced)) > 1e-9 || displaced > first_hydrogens + 1e-9) {
      whole.weight.reset();
      whole.charge_unknown = true;
      return whole;
    }
    *whole.weight -= displaced * FindElement("H")->weight;
    counts.Add("H", -displaced);
  }
  if (counts.full) return whole;
  // Hill order: C, then H, then the rest alphabetically; without carbon
  // all alphabetically.
  std::array<std::pair<std::string_view, double>, 32> sorted{};
  std::size_t size = 0;
  for (std::size_t i = 0; i < counts.size; ++i) {
    const double count = counts.items[i].second;
    // A fractional total, as "1/2H2O" gives oxygen, leaves the Hill text empty.
    if (std::fabs(count - std::round(count)) > 1e-9) return whole;
    // Counts that come to zero or less, such as hydrogens all displaced, are left out.
    if (std::llround(count) > 0) sorted[size++] = counts.items[i];
  }
  const bool carbon = counts.Of("C") > 0;
  auto rank = [carbon](std::string_view symbol) {
    // Without carbon every symbol ranks alike, so the order is alphabetical.
    return !carbon ? 2 : symbol == "C" ? 0 : symbol == "H" ? 1 : 2;
  };
  std::sort(sorted.begin(), sorted.begin() + size, [&](const auto& a, const auto& b) {
    return rank(a.first) != rank(b.first) ? rank(a.first) < rank(b.first) : a.first < b.first;
  });
  for (std::size_t i = 0; i < size; ++i) {
    whole.hill += sorted[i].first;
    // A count of 1 is written as the symbol alone.
    if (std::llround(sorted[i].second) != 1) whole.hill += Decimal(sorted[i].second);
  }
  return whole;
}

}  // namespace tsca
