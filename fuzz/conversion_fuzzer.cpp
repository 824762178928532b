// libFuzzer target over the whole conversion of arbitrary bytes. The first
// byte chooses the run's options (the library format, the end records, the
// line report); the rest is the listing. Every output is checked against a
// deliberately simple byte-at-a-time converter kept here, so the optimised
// reader, export and report are tested against code that shares nothing
// with them.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "conversion/chemistry/elements.h"
#include "conversion/conversion_run.h"
#include "conversion/input/csv_reader.h"
#include "conversion/input/line_reader.h"
#include "conversion/library/jcamp_library.h"
#include "conversion/platform/io_failure.h"
#include "conversion/platform/text_file.h"
#include "conversion/text/ascii_text.h"

namespace {

// Taken from the low three bits of the input's first byte: the JCAMP-DX library, end records in
// the desktop entries, and a line report.
struct Options {
  bool jcamp;
  bool end_records;
  bool report;
};

// What the simple converter predicts for a run: the listing's lines, the library's bytes, the
// report with its header row, and the counts.
struct Expected {
  std::vector<std::string> lines;
  std::string library;
  std::string report = "line\treason\tregistry_number\tname\tformula\n";
  tsca::RunTally tally;
};

// 1-based, 0 when absent; a plain scan with no library help.
long long SimplePosition(const std::string& needle, const std::string& text) {
  // Tries every start in turn; an empty needle is found at position 1.
  for (std::size_t at = 0; at + needle.size() <= text.size(); ++at) {
    std::size_t k = 0;
    while (k < needle.size() && text[at + k] == needle[k]) ++k;
    if (k == needle.size()) return static_cast<long long>(at) + 1;
  }
  return 0;
}

// Takes up to `count` characters from the 1-based `start`, clamping a start below 1 to 1; a count
// of zero or less gives nothing. ("abcdef", 2, 3) gives "bcd"; callers pass differences of label
// positions, which can be negative when a label is missing.
std::string SimpleSubstring(const std::string& text, long long start, long long count) {
  std::string out;
  if (start < 1) start = 1;
  for (long long i = start; count > 0 && i <= static_cast<long long>(text.size()); ++i, --count)
    out += text[static_cast<std::size_t>(i - 1)];
  return out;
}

// Any byte up to 32, control bytes included, counts as blank; an empty text is blank.
bool Blank(const std::string& text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) > 32) return false;
  return true;
}

// Strips bytes up to 32 from both ends, the same bytes Blank counts.
std::string SimpleTrim(const std::string& text) {
  std::size_t first = 0, last = text.size();
  while (first < last && static_cast<unsigned char>(text[first]) <= 32) ++first;
  while (last > first && static_cast<unsigned char>(text[last - 1]) <= 32) --last;
  return text.substr(first, last - first);
}

// A JCAMP-DX value with a blank put between every two "$" in a row.
std::string Uncommented(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if (text[i] == '$' && i + 1 < text.size() && text[i + 1] == '$') out += ' ';
  }
  return out;
}

// One record in lines of at most 80 characters: each line break replaces a
// single blank that has a word on either side and no "#" after it, the last
// such blank a line can hold; without one, the first such blank after it
// (the line then longer); without any, the rest on one line.
std::string SimpleRecord(const std::string& label, const std::string& raw) {
  std::string value = Uncommented(raw), out = label;
  std::size_t room = 80 - label.size();
  auto breaks = [&value](std::size_t k) {
    return value[k] == ' ' && value[k - 1] != ' ' && k + 1 < value.size() && value[k + 1] != ' ' &&
           value[k + 1] != '#';
  };
  while (value.size() > room) {
    std::size_t cut = 0;
    for (std::size_t k = 1; k <= room; ++k)
      if (breaks(k)) cut = k;
    for (std::size_t k = room + 1; cut == 0 && k + 1 < value.size(); ++k)
      if (breaks(k)) cut = k;
    if (cut == 0) break;
    out += value.substr(0, cut) + "\r\n";
    value.erase(0, cut + 1);
    room = 80;
  }
  return out + value + "\r\n";
}

// Rounds the value scaled by ten to the power of `decimals` and prints whole and fractional parts
// apart; Decimals(18.0153, 3) scales to 18015 and prints "18.015".
std::string Decimals(double value, int decimals) {
  long long scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  const long long scaled = std::llround(value * static_cast<double>(scale));
  char text[64];
  std::snprintf(text, sizeof text, "%lld.%0*lld", scaled / scale, decimals, scaled % scale);
  return text;
}

// A formula as listed: element symbols (the library's table gives their
// values) with counts, parts between dots, blanks around a dot aside; before
// a part after the first a multiplier N or N/M; a count "1." followed by a
// digit a decimal count, its dot no separator. The first part has the
// masses, the whole a weight; a number before the first part, or more than
// 10^9 atoms, is not understood.
struct SimpleFormula {
  // Whether the first part parsed.
  bool understood = false;
  // Whether every element of the first part has a standard atomic weight.
  bool standard = false;
  // More than one part, the formula having a separating dot.
  bool several = false;
  // Whether a weight over every part can be given: each later part understood, standard, and
  // within 10^9 atoms, and the formula either several parts or with a decimal count.
  bool whole = false;
  // A decimal count such as "1.5" somewhere in an understood part.
  bool non_integral = false;
  // True unless an understood part breaks Hill order.
  bool hill = true;
  double weight = 0;   // the whole's, where `whole`
  std::string labels;  // MW, exact and nominal mass
};

struct SimplePart {
  bool understood = false;
  bool standard = true;
  bool non_integral = false;
  bool hill = true;
  double atoms = 0, average = 0, exact = 0;
  long long nominal = 0;
};

// Reads digits from `i` and leaves `i` past all of them; returns -1 when there were none. A value
// above 1,000,000 comes back as 0, which callers treat as not understood: "1000000" stays 1000000,
// "1234567" gives 0.
long long SimpleNumber(const std::string& text, std::size_t& i) {
  long long value = 0;
  const std::size_t start = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    if (value <= 1000000) value = value * 10 + (text[i] - '0');
    ++i;
  }
  if (i == start) return -1;
  return value > 1000000 ? 0 : value;
}

// ASCII only, independent of the locale.
bool SimpleLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool SimpleDigit(char c) { return c >= '0' && c <= '9'; }

// The formula's parts, split at every dot but one inside a decimal count,
// each without its blanks at either end.
std::vector<std::string> SimpleParts(const std::string& listed) {
  // Starts with one empty part, so an empty formula still gives one part to read.
  std::vector<std::string> parts(1);
  for (std::size_t i = 0; i < listed.size(); ++i) {
    // A dot counts as decimal only after a "1" that follows a letter and before a digit: "C1.5H3"
    // stays one part, while "C2H6O.HCl" splits in two.
    const bool decimal = i >= 2 && listed[i - 1] == '1' && SimpleLetter(listed[i - 2]) &&
                         i + 1 < listed.size() && SimpleDigit(listed[i + 1]);
    if (listed[i] == '.' && !decimal)
      parts.emplace_back();
    else
      parts.back() += listed[i];
  }
  for (std::string& part : parts) {
    while (!part.empty() && part.front() == ' ') part.erase(0, 1);
    while (!part.empty() && part.back() == ' ') part.pop_back();
  }
  return parts;
}

// Whether the symbols, in order, are in Hill order: C, H (D and T as H),
// the rest alphabetically; without C all alphabetically.
bool SimpleHill(const std::vector<std::string>& symbols) {
  bool carbon = false;
  for (const std::string& symbol : symbols) carbon = carbon || symbol == "C";
  auto key = [carbon](const std::string& symbol) {
    const bool hydrogen = symbol == "H" || symbol == "D" || symbol == "T";
    if (!carbon) return std::pair{0, hydrogen ? std::string("H") : symbol};
    if (symbol == "C") return std::pair{0, std::string()};
    if (hydrogen) return std::pair{1, std::string()};
    return std::pair{2, symbol};
  };
  // Without carbon everything is alphabetical, so "HCl" fails because "Cl" sorts before "H".
  for (std::size_t i = 1; i < symbols.size(); ++i)
    if (key(symbols[i]) < key(symbols[i - 1]) || symbols[i] == symbols[i - 1]) return false;
  return true;
}

// Parses one part: an optional multiplier N or N/M (refused on the first part, and refused when
// either number is zero or overflows), then element symbols each with a count. Any unknown symbol,
// lowercase start, zero count, or more than 10^9 atoms leaves it not understood. The multiplier
// scales the atoms and the average weight; the exact and nominal masses stay those of a single
// unit of the part.
SimplePart SimplePartOf(const std::string& part, bool first) {
  SimplePart read;
  std::size_t i = 0;
  double times = 1;
  if (i < part.size() && part[i] >= '0' && part[i] <= '9') {
    if (first) return read;
    const long long numerator = SimpleNumber(part, i);
    long long denominator = 1;
    if (i < part.size() && part[i] == '/') {
      ++i;
      denominator = SimpleNumber(part, i);
    }
    if (numerator <= 0 || denominator <= 0) return read;
    times = static_cast<double>(numerator) / static_cast<double>(denominator);
  }
  // A part that is only a multiplier, such as "2", is not understood.
  if (i == part.size()) return read;
  double atoms = 0;
  std::vector<std::string> symbols;
  while (i < part.size()) {
    std::string symbol(1, part[i++]);
    if (symbol[0] < 'A' || symbol[0] > 'Z') return read;
    while (i < part.size() && part[i] >= 'a' && part[i] <= 'z') symbol += part[i++];
    const tsca::Element* element = tsca::FindElement(symbol);
    if (!element) return read;
    symbols.push_back(symbol);
    const std::size_t count_at = i;
    long long count = SimpleNumber(part, i);
    // A missing count means one atom.
    if (count < 0) count = 1;
    if (count == 0) return read;
    double fraction = 0;
    // A decimal count must be written as exactly "1." and digits: "C1.5" adds 1.5 atoms of carbon,
    // while "C2.5" splits as a part separator instead.
    if (i - count_at == 1 && count == 1 && i + 1 < part.size() && part[i] == '.' &&
        SimpleDigit(part[i + 1])) {
      double scale = 0.1;
      for (++i; i < part.size() && SimpleDigit(part[i]); ++i, scale /= 10)
        fraction += (part[i] - '0') * scale;
      read.non_integral = true;
    }
    const double exact_count = static_cast<double>(count) + fraction;
    atoms += exact_count;
    read.average += element->weight * exact_count;
    read.exact += element->exact_mass * exact_count;
    // The nominal mass takes only the whole count, so "1.5" adds a single mass number.
    read.nominal += element->mass_number * count;
    if (!element->standard_weight) read.standard = false;
  }
  read.hill = SimpleHill(symbols);
  read.atoms = atoms * times;
  if (read.atoms > 1e9) return read;
  read.average *= times;
  read.understood = true;
  return read;
}

// What the formula gives, whatever its bytes lost (the callers mind that).
SimpleFormula SimpleMasses(const std::string& listed) {
  SimpleFormula result;
  const std::vector<std::string> parts = SimpleParts(listed);
  result.several = parts.size() > 1;
  const SimplePart first = SimplePartOf(parts[0], true);
  result.understood = first.understood;
  result.standard = first.understood && first.standard;
  // A first part that was not understood leaves Hill order unjudged, so it adds no "not in Hill
  // order" remark.
  result.hill = !first.understood || first.hill;
  result.non_integral = first.understood && first.non_integral;
  double atoms = first.atoms, weight = first.average;
  bool whole = result.standard;
  for (std::size_t p = 1; p < parts.size(); ++p) {
    const SimplePart part = SimplePartOf(parts[p], false);
    atoms += part.atoms;
    // Parts that were not understood contribute their atoms but no Hill or decimal-count
    // judgement.
    if (part.understood) {
      result.hill = result.hill && part.hill;
      result.non_integral = result.non_integral || part.non_integral;
    }
    whole = whole && part.understood && part.standard && atoms <= 1e9;
    weight += part.average;
  }
  if (result.standard && !result.non_integral)
    result.labels = SimpleRecord("##MW=", Decimals(first.average, 3)) +
                    SimpleRecord("##$EXACT MASS=", Decimals(first.exact, 5)) +
                    SimpleRecord("##$NOMINAL MASS=", std::to_string(first.nominal));
  result.whole = whole && (result.several || result.non_integral);
  result.weight = weight;
  return result;
}

// A salt's whole: the parts' weight less the hydrogens the metals of a
// metal salt of an acid displaced, and its Hill formula.
struct SimpleWhole {
  bool weighed = false;
  double weight = 0;
  std::string hill;
};

// "salt" counts as a word preceded by a blank and ending the name or followed by a blank, comma or
// ")": "acetic acid, sodium salt" qualifies. Any "(digits-)" in the name then cancels it.
bool SimpleSaltName(const std::string& name) {
  bool salt = false;
  for (std::size_t at = name.find("salt"); at != std::string::npos; at = name.find("salt", at + 1))
    salt = salt || (at > 0 && name[at - 1] == ' ' &&
                    (at + 4 == name.size() || std::strchr(" ,)", name[at + 4])));
  for (std::size_t at = name.find("-)"); salt && at != std::string::npos;
       at = name.find("-)", at + 1)) {
    std::size_t start = at;
    while (start > 0 && SimpleDigit(name[start - 1])) --start;
    if (start > 0 && name[start - 1] == '(') salt = false;
  }
  return salt;
}

// A charge of zero means the table has none for that symbol and the name must state it.
int SimpleCharge(const std::string& symbol) {
  for (const char* one : {"Li", "Na", "K", "Rb", "Cs", "Ag"})
    if (symbol == one) return 1;
  for (const char* two : {"Be", "Mg", "Ca", "Sr", "Ba", "Ra", "Zn", "Cd"})
    if (symbol == two) return 2;
  return symbol == "Al" ? 3 : 0;
}

// Adds up every element over all parts, a part's multiplier included. For a named salt, each later
// part that is one symbol outside the non-metals is a metal cation, and its charge times its count
// is the number of hydrogens it displaces. Example: "C2H4O2.Na", named "acetic acid, sodium salt",
// displaces one H, giving the weight less one H and the formula C2H3NaO2.
SimpleWhole SimpleWholeOf(const std::string& listed, const std::string& name, double weight) {
  SimpleWhole whole{true, weight, ""};
  const bool salt = SimpleSaltName(name);
  std::vector<std::pair<std::string, double>> counts;
  auto add = [&counts](const std::string& symbol, double n) {
    for (auto& [s, c] : counts)
      if (s == symbol) {
        c += n;
        return;
      }
    counts.emplace_back(symbol, n);
  };
  double hydrogens = 0, displaced = 0, unknown_count = 0;
  int metals = 0, unknown = 0;
  const std::vector<std::string> parts = SimpleParts(listed);
  for (std::size_t p = 0; p < parts.size(); ++p) {
    const std::string& part = parts[p];
    std::size_t i = 0;
    double times = 1;
    // Unlike SimplePartOf, this multiplier has no overflow cap, and a zero or missing denominator
    // divides by 1.
    if (i < part.size() && SimpleDigit(part[i])) {
      long long numerator = 0, denominator = 0;
      while (i < part.size() && SimpleDigit(part[i]))
        numerator = numerator * 10 + (part[i++] - '0');
      times = static_cast<double>(numerator);
      if (i < part.size() && part[i] == '/') {
        for (++i; i < part.size() && SimpleDigit(part[i]); ++i)
          denominator = denominator * 10 + (part[i] - '0');
        times /= static_cast<double>(denominator < 1 ? 1 : denominator);
      }
    }
    std::vector<std::pair<std::string, double>> symbols;
    while (i < part.size()) {
      std::string symbol(1, part[i++]);
      while (i < part.size() && part[i] >= 'a' && part[i] <= 'z') symbol += part[i++];
      double n = 1;
      if (i < part.size() && SimpleDigit(part[i])) {
        long long whole_count = 0;
        while (i < part.size() && SimpleDigit(part[i]))
          whole_count = whole_count * 10 + (part[i++] - '0');
        n = static_cast<double>(whole_count);
        if (i + 1 < part.size() && part[i] == '.' && SimpleDigit(part[i + 1])) {
          double scale = 0.1;
          for (++i; i < part.size() && SimpleDigit(part[i]); ++i, scale /= 10)
            n += (part[i] - '0') * scale;
        }
      }
      symbols.emplace_back(symbol, n * times);
      add(symbol, n * times);
      // Only the first part's plain H, without its multiplier, can be displaced.
      if (p == 0 && symbol == "H") hydrogens += n;
    }
    static const std::string kNonMetals[] = {"H",  "D",  "T",  "He", "B",  "C",  "N",  "O",  "F",
                                             "Ne", "Si", "P",  "S",  "Cl", "Ar", "Ge", "As", "Se",
                                             "Br", "Kr", "Sb", "Te", "I",  "Xe", "At", "Rn"};
    // Only a later part consisting of exactly one symbol is taken for a cation.
    if (salt && p > 0 && symbols.size() == 1 &&
        std::find(std::begin(kNonMetals), std::end(kNonMetals), symbols[0].first) ==
            std::end(kNonMetals)) {
      ++metals;
      if (const int charge = SimpleCharge(symbols[0].first)) {
        displaced += charge * symbols[0].second;
      } else {
        ++unknown;
        unknown_count += symbols[0].second;
      }
    }
  }
  if (unknown > 0) {
    // The one cation charge the name states, "(2+)".
    int stated = 0;
    bool several = false;
    // Gathers "(N+)" charges from the name; a charge of more than one digit, or two different
    // charges, makes it several, so none is used.
    for (std::size_t at = name.find("+)"); at != std::string::npos; at = name.find("+)", at + 1)) {
      std::size_t start = at;
      while (start > 0 && SimpleDigit(name[start - 1])) --start;
      // "(+)" with no digits, or digits not opened by "(", states no charge.
      if (start == 0 || name[start - 1] != '(' || start == at) continue;
      if (at - start != 1 || (stated != 0 && stated != name[start] - '0')) several = true;
      stated = name[start] - '0';
    }
    // A stated charge is used only for a single metal part whose charge is unknown.
    if (several || unknown != 1 || metals != 1) stated = 0;
    if (stated == 0) return SimpleWhole{};
    displaced += stated * unknown_count;
  }
  if (displaced > 0) {
    // A fractional number of displaced hydrogens, or more than the first part has, leaves the
    // whole unweighed.
    if (std::fabs(displaced - std::round(displaced)) > 1e-9 || displaced > hydrogens + 1e-9)
      return SimpleWhole{};
    whole.weight -= displaced * tsca::FindElement("H")->weight;
    add("H", -displaced);
  }
  // More than 32 distinct symbols keep the weight but give no Hill formula.
  if (counts.size() > 32) return whole;
  std::vector<std::pair<std::string, long long>> kept;
  bool carbon = false;
  for (const auto& [symbol, n] : counts) {
    // A non-integral total count also keeps the weight without a formula.
    if (std::fabs(n - std::round(n)) > 1e-9) return whole;
    // Symbols whose count falls to zero, such as every H displaced, are left out of the formula.
    if (std::llround(n) > 0) kept.emplace_back(symbol, std::llround(n));
    carbon = carbon || (symbol == "C" && n > 0);
  }
  auto rank = [carbon](const std::string& symbol) {
    // With carbon, C comes first and H second; without carbon all are alphabetical, H included.
    return !carbon ? 2 : symbol == "C" ? 0 : symbol == "H" ? 1 : 2;
  };
  std::sort(kept.begin(), kept.end(), [&](const auto& a, const auto& b) {
    return rank(a.first) != rank(b.first) ? rank(a.first) < rank(b.first) : a.first < b.first;
  });
  for (const auto& [symbol, n] : kept) whole.hill += symbol + (n == 1 ? "" : std::to_string(n));
  return whole;
}

// What the inventory says of a substance: its table's ID, ACTIVITY, FLAG
// and DEF, and whether it is a UVCB substance.
struct SimpleSays {
  std::string id, activity, flag, definition, uid, expiry;
  bool uvcb = false;
};

// The title is the name, else "CAS " and the registry number, else the formula, else "unnamed
// substance". A formula with a decimal count is written whole, its MW that of every part. A cut
// formula otherwise keeps its first part in MOLFORM, the listed text in $TSCA MOLFORM, and the
// salt's whole weight and Hill formula where SimpleWholeOf settles them. Each of the inventory's
// values appears only when non-empty, and the single peak 2,1000 is fixed.
std::string JcampBlock(std::int64_t number, const std::string& rn, const std::string& name,
                       const std::string& formula, const std::string& synonym,
                       const std::string& listed, bool cut, bool lost, const SimpleSays& says) {
  const std::string n = SimpleTrim(name), f = SimpleTrim(formula), r = SimpleTrim(rn);
  const std::string s = SimpleTrim(synonym), l = SimpleTrim(listed);
  const std::string title = !n.empty()   ? SimpleRecord("##TITLE=", n)
                            : !r.empty() ? SimpleRecord("##TITLE=CAS ", r)
                            : !f.empty() ? SimpleRecord("##TITLE=", f)
                                         : "##TITLE=unnamed substance\r\n";
  // Masses only of a formula that lost no byte; a decimal count's whole.
  const SimpleFormula masses = lost ? SimpleFormula{} : SimpleMasses(l);
  // A decimal count makes the whole listed formula the substance's formula, not just its first
  // part.
  const bool one_whole = masses.understood && masses.non_integral;
  std::string whole_labels;
  if (cut && !one_whole && masses.whole) {
    const SimpleWhole whole = SimpleWholeOf(l, n, masses.weight);
    if (whole.weighed) whole_labels += SimpleRecord("##$TSCA MW=", Decimals(whole.weight, 3));
    if (!whole.hill.empty()) whole_labels += SimpleRecord("##$TSCA HILL FORMULA=", whole.hill);
  }
  std::string mass_labels = masses.labels;
  // With a decimal count there are no first-part masses, so without a whole weight no mass record
  // is written at all.
  if (one_whole && masses.whole) mass_labels = SimpleRecord("##MW=", Decimals(masses.weight, 3));
  return title +
         "##JCAMP-DX=4.24\r\n##DATA TYPE=MASS SPECTRUM\r\n##DATA CLASS=PEAK TABLE\r\n"
         "##BLOCK_ID=" +
         std::to_string(number) +
         "\r\n##ORIGIN=TSCA chemical substance inventory\r\n##OWNER=PUBLIC DOMAIN\r\n" +
         SimpleRecord("##CAS NAME=", n) + (s.empty() ? "" : SimpleRecord("##NAMES=", s)) +
         SimpleRecord("##MOLFORM=", one_whole ? l : f) +
         (cut && !one_whole ? SimpleRecord("##$TSCA MOLFORM=", l) + whole_labels : "") +
         SimpleRecord("##CAS REGISTRY NO=", r) + mass_labels +
         (says.id.empty() ? "" : SimpleRecord("##$TSCA ID=", says.id)) +
         (says.activity.empty() ? "" : SimpleRecord("##$TSCA ACTIVITY=", says.activity)) +
         (says.flag.empty() ? "" : SimpleRecord("##$TSCA FLAG=", says.flag)) +
         (says.uvcb ? "##$TSCA UVCB=Y\r\n" : "") +
         (says.definition.empty() ? "" : SimpleRecord("##$TSCA DEF=", says.definition)) +
         (says.uid.empty() ? "" : SimpleRecord("##$TSCA UID=", says.uid)) +
         (says.expiry.empty() ? "" : SimpleRecord("##$TSCA EXP=", says.expiry)) +
         "##XUNITS=M/Z\r\n##YUNITS=RELATIVE ABUNDANCE\r\n##NPOINTS=1\r\n"
         "##PEAK TABLE=(XY..XY)\r\n2,1000\r\n##END=\r\n";
}

// The report's reasons of a formula, in the report's order, from "formula
// cut" to "not in Hill order".
std::vector<std::pair<bool, std::string>> SimpleFormulaRemarks(const std::string& listed,
                                                               const std::string& name, bool known,
                                                               bool cut, bool lost, bool jcamp,
                                                               const std::string& disagree) {
  // Each pair is a reason and whether it applies; the caller joins the true ones with commas in
  // this order. The masses come from the trimmed listed text, so a "cut" formula is judged whole
  // here.
  const SimpleFormula f = known ? SimpleMasses(SimpleTrim(listed)) : SimpleFormula{};
  const bool understood = known && f.understood && !lost;
  const bool charge_unknown =
      known && understood && jcamp && f.standard && f.several && f.whole &&
      !SimpleWholeOf(SimpleTrim(listed), SimpleTrim(name), f.weight).weighed;
  return {
      {cut && !(jcamp && known && f.non_integral), "formula cut"},
      {!disagree.empty(), "formulas disagree (" + disagree + ")"},
      {known && !understood, "formula not understood"},
      {understood && jcamp && !f.standard, "no standard atomic weight"},
      {understood && jcamp && f.standard && f.several && !f.whole, "no molecular weight"},
      {charge_unknown, "charge of the metal unknown"},
      {understood && jcamp && f.non_integral, "non-integral count"},
      {understood && !f.hill, "not in Hill order"},
  };
}

// The desktop program's sixteen-line entry, and its end record where asked.
std::string SimpleHpjEntry(const std::string& name, const std::string& formula,
                           const std::string& rn, bool end_records) {
  // Sixteen CR LF lines with fixed placeholder values around the name, formula and registry
  // number, which go in as sliced, untrimmed; the seventeenth is the end record.
  return "##TITLE=Library Entry 1 in TSCA\r\n##JCAMPDX=Revision 4.10\r\n"
         "##DATA TYPE=MASS SPECTRUM\r\n##SAMPLE DESCRIPTION= TSCA Listing\r\n"
         "##NAMES=\r\n##CAS NAME=" +
         name + "\r\n##MOLFORM=" + formula + "\r\n##CAS REGISTRY NO=" + rn +
         "\r\n##MP=-3.00000e+02\r\n##BP=-3.00000e+02\r\n##MW=\r\n"
         "##$RETENTION INDEX=0.00000e+00\r\n##$CONDENSED SPECTRUM=NO\r\n"
         "##NPOINTS=1\r\n##XYDATA=(XY..XY)\r\n  2  1000\r\n" +
         (end_records ? "##END=\r\n" : "");
}

// A zero line number takes the count examined so far, which for a listing is the current line's
// number; every field is trimmed and tab-separated.
void ReportRow(Expected& expected, const std::string& reasons, const std::string& rn,
               const std::string& name, const std::string& listed, long long line = 0) {
  expected.report += std::to_string(line ? line : expected.tally.examined) + "\t" + reasons + "\t" +
                     SimpleTrim(rn) + "\t" + SimpleTrim(name) + "\t" + SimpleTrim(listed) + "\n";
}

// A CAS number, N...N-NN-N, whose last digit is not the weighted sum of
// the others modulo 10; anything of another form has no check digit.
bool SimpleWrongCheckDigit(const std::string& rn) {
  const std::string number = SimpleTrim(rn);
  std::string digits;
  int hyphens = 0;
  for (char c : number) {
    if (c == '-')
      ++hyphens;
    else if (c >= '0' && c <= '9')
      digits += c;
    else
      return false;
  }
  const std::size_t size = number.size();
  // Only the shape with hyphens before the last digit and before the two digits ahead of it is
  // checked; other shapes are never flagged.
  if (hyphens != 2 || size < 6 || number[size - 2] != '-' || number[size - 5] != '-' ||
      number[0] == '-')
    return false;
  int sum = 0;
  for (std::size_t i = 0; i + 1 < digits.size(); ++i)
    sum += static_cast<int>(digits.size() - 1 - i) * (digits[i] - '0');
  return sum % 10 != digits.back() - '0';
}

// The agency's table, read byte by byte. Which kind of file the run takes
// it for, by its first line: not a table, an inventory table, a table
// without the inventory's columns, or one whose header reads as them by two
// separators, both of which the run refuses.
enum class TableKind { kNone, kInventory, kRefused, kAmbiguous, kDuplicate };

// Field by field, as RFC 4180 describes a record, where the reader goes
// byte by byte: a field is plain text up to the separator, or a quoted run
// (quotes doubled inside) and whatever text follows it up to the separator.
std::vector<std::string> SimpleHeaderFields(const std::string& line, char separator, bool& whole) {
  std::vector<std::string> fields;
  whole = true;
  for (std::size_t at = 0;;) {
    std::string field;
    if (at < line.size() && line[at] == '"') {
      for (std::size_t from = at + 1;;) {
        const std::size_t quote = line.find('"', from);
        if (quote == std::string::npos) {
          whole = false;
          return fields;
        }
        field.append(line, from, quote - from);
        if (quote + 1 < line.size() && line[quote + 1] == '"') {
          field += '"';
          from = quote + 2;
        } else {
          at = quote + 1;
          break;
        }
      }
    }
    const std::size_t end = std::min(line.find(separator, at), line.size());
    field.append(line, at, end - at);
    fields.push_back(field);
    if (end == line.size()) return fields;
    at = end + 1;
  }
}

std::string WithoutMark(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  // A UTF-8 byte-order mark is dropped; other text is unchanged.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  return text;
}

// The columns of what the inventory says, by name; past the end where a
// table has none.
struct SimpleColumns {
  std::size_t id, activity, flag, uvcb, definition, digits, uid, expiry;
};
// Set by SimpleTableKind and read by SimpleTableConversion, so the header must be classified
// before a table's rows are converted.
SimpleColumns simple_columns;

// A plausible column name: 1 to 64 characters of letters, digits, blank, and _ - . # /.
bool SimpleColumnName(const std::string& field) {
  bool plain = !field.empty() && field.size() <= 64;
  for (char c : field)
    plain = plain && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '_' || c == ' ' || c == '-' || c == '.' || c == '#' || c == '/');
  return plain;
}

constexpr char kSimpleSeparators[] = {',', ';', '\t'};

// Judges the first line only; a line holding "RN:", "IN:" or "MF:" is a listing. Each separator
// counts how many of CASRN and ChemName its fields name, only when the header splits whole into at
// least two fields. The highest count wins, and an equal non-zero count is a tie.
// "CASRN;x,ChemName" finds one under each of ',' and ';', so it is ambiguous.
TableKind SimpleTableKind(const std::string& text, std::size_t& casrn, std::size_t& name,
                          std::size_t& columns, char& separator) {
  const std::string line = text.substr(0, text.find_first_of("\r\n"));
  for (const char* label : {"RN:", "IN:", "MF:"})
    if (SimplePosition(label, line)) return TableKind::kNone;
  // The separator under which the header holds the most of CASRN and
  // ChemName.
  int most = 0;
  bool tie = false;
  separator = ',';
  for (char candidate : kSimpleSeparators) {
    bool whole = false;
    const std::vector<std::string> fields = SimpleHeaderFields(line, candidate, whole);
    int found = 0;
    if (whole && fields.size() >= 2) {
      bool rn = false, chemical = false;
      for (const std::string& field : fields) {
        rn = rn || SimpleTrim(field) == "CASRN";
        chemical = chemical || SimpleTrim(field) == "ChemName";
      }
      found = rn + chemical;
    }
    if (found > most) {
      most = found;
      separator = candidate;
      tie = false;
    } else if (found == most && found > 0) {
      tie = true;
    }
  }
  if (tie) return TableKind::kAmbiguous;
  bool whole = false;
  std::vector<std::string> fields = SimpleHeaderFields(line, separator, whole);
  // Neither column under any separator: a header of plain column names is a table refused,
  // anything else is read as a listing.
  if (most == 0) {
    for (char candidate : kSimpleSeparators) {
      const std::vector<std::string> other = SimpleHeaderFields(line, candidate, whole);
      if (!whole || other.size() < 2) continue;
      bool named = true;
      for (const std::string& field : other) named = named && SimpleColumnName(SimpleTrim(field));
      if (named) return TableKind::kRefused;
    }
    return TableKind::kNone;
  }
  // The header keeps its first 1024 fields, none past the most bytes a
  // field holds: a column whose name is longer is no column.
  if (fields.size() > 1024) fields.resize(1024);
  for (std::string& field : fields)
    if (field.size() > tsca::CsvReader::kMostFieldBytes) field.clear();
  // An index equal to the field count means the column is absent.
  casrn = name = fields.size();
  std::size_t* const slots[] = {&simple_columns.id,         &simple_columns.activity,
                                &simple_columns.flag,       &simple_columns.uvcb,
                                &simple_columns.definition, &simple_columns.digits,
                                &simple_columns.uid,        &simple_columns.expiry};
  for (std::size_t* slot : slots) *slot = fields.size();
  const char* const names[] = {"ID", "ACTIVITY", "FLAG", "UVCB", "DEF", "casregno", "UID", "EXP"};
  // Scans from the last field down, so the first occurrence of a name wins.
  for (std::size_t i = fields.size(); i-- > 0;) {
    const std::string field = SimpleTrim(fields[i]);
    if (field == "CASRN") casrn = i;
    if (field == "ChemName") name = i;
    for (std::size_t k = 0; k < 8; ++k)
      if (field == names[k]) *slots[k] = i;
  }
  columns = fields.size();
  // A header naming only one of the two columns is refused.
  if (casrn >= columns || name >= columns) return TableKind::kRefused;
  int registry_numbers = 0, names_found = 0;
  for (const std::string& field : fields) {
    registry_numbers += SimpleTrim(field) == "CASRN";
    names_found += SimpleTrim(field) == "ChemName";
  }
  return registry_numbers > 1 || names_found > 1 ? TableKind::kDuplicate : TableKind::kInventory;
}

struct SimpleRow {
  std::vector<std::string> fields;
  bool unclosed = false;
  // The first field past the most bytes a field holds, or none (npos); the
  // reader measures only the fields it keeps.
  std::size_t first_long = std::string::npos;
  long long line = 0;  // the line it starts on
};

// Every record of `text` after the header, a blank line none.
std::vector<SimpleRow> SimpleRows(const std::string& text, char delimiter = ',',
                                  std::vector<std::string>* header = nullptr) {
  std::vector<SimpleRow> rows;
  SimpleRow row;
  std::string field;
  bool quoted = false, after_quote = false, started = false, any = false;
  long long line = 1;
  auto end_field = [&] {
    // An overlong field is kept empty, and the lowest such index is remembered.
    if (field.size() > tsca::CsvReader::kMostFieldBytes) {
      row.first_long = std::min(row.first_long, row.fields.size());
      field.clear();
    }
    row.fields.push_back(field);
    field.clear();
    started = after_quote = false;
  };
  auto end_row = [&] {
    if (any) {
      end_field();
      rows.push_back(row);
    }
    row = SimpleRow{};
    field.clear();
    started = after_quote = any = false;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Each byte before the row's content moves its starting line, so the row ends up with the line
    // of its first content.
    if (!any && c != '\r' && c != '\n') row.line = line;
    if (quoted) {
      if (c == '"') {
        quoted = false;
        after_quote = true;
      } else {
        field += c;
        // Breaks inside quotes still advance the line count, a CR LF once.
        if (c == '\r' || (c == '\n' && !(i > 0 && text[i - 1] == '\r'))) ++line;
      }
    } else if (after_quote && c == '"') {
      field += '"';
      quoted = true;
      after_quote = false;
    } else if (c == '"' && !started) {
      quoted = started = any = true;
    } else if (c == delimiter) {
      end_field();
      any = true;
    } else if (c == '\r' || c == '\n') {
      end_row();
      ++line;
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      field += c;
      started = any = true;
      after_quote = false;
    }
  }
  // The last row may lack a line break; a quote still open there marks it unclosed.
  if (any || quoted) {
    row.unclosed = quoted;
    any = true;
    end_row();
  }
  if (!rows.empty()) {
    if (header) *header = rows.front().fields;
    rows.erase(rows.begin());  // the header
  }
  return rows;
}

// The user's table of formulas: every row by its registry number's
// digits, in the file's order, its formula in ASCII and what writing it so
// changed.
struct SimpleFormulaRow {
  unsigned long long key;
  std::string formula, notes;
  tsca::AsciiChanges changes;
};

// Compares with every blank removed, so "C2H6O . HCl" equals "C2H6O.HCl".
bool SimpleSameFormula(const std::string& a, const std::string& b) {
  std::string x, y;
  for (char c : a)
    if (c != ' ') x += c;
  for (char c : b)
    if (c != ' ') y += c;
  return x == y;
}

struct SimpleFormulas {
  // Whether the columns were found and the rows read; false with neither flag set means no table
  // of formulas.
  bool readable = false;
  bool ambiguous = false;
  bool duplicate = false;  // two columns for the registry number, or for the formula
  std::vector<SimpleFormulaRow> rows;

  // The first row of `key`, and where another row of it gives another
  // formula, that one.
  const SimpleFormulaRow* Find(unsigned long long key, const SimpleFormulaRow** other) const {
    const SimpleFormulaRow* first = nullptr;
    *other = nullptr;
    for (const SimpleFormulaRow& row : rows) {
      if (row.key != key) continue;
      if (!first) {
        first = &row;
      } else if (!*other && !SimpleSameFormula(first->formula, row.formula)) {
        *other = &row;
      }
    }
    return first;
  }

  // Counts each conflicting key once, at its first row, by checking that no earlier row had the
  // same key.
  std::int64_t Conflicting() const {
    std::int64_t count = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      bool first = true;
      for (std::size_t k = 0; k < i; ++k) first = first && rows[k].key != rows[i].key;
      const SimpleFormulaRow* other = nullptr;
      if (first && Find(rows[i].key, &other) && other) ++count;
    }
    return count;
  }
};

// Text saved as UTF-16, by its byte-order mark or two ASCII characters each
// beside a zero byte, decoded to UTF-8 one unit at a time; other text as it
// is.
std::string SimpleDecoded(const std::string& bytes) {
  auto printable = [](char c) { return (c >= 32 && c < 127) || c == '\t'; };
  bool big = false;
  std::size_t at = 0;
  if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') {
    at = 2;
  } else if (bytes.size() >= 2 && bytes[0] == '\xFE' && bytes[1] == '\xFF') {
    at = 2;
    big = true;
  } else if (bytes.size() >= 4 && printable(bytes[0]) && bytes[1] == 0 && printable(bytes[2]) &&
             bytes[3] == 0) {
  } else if (bytes.size() >= 4 && bytes[0] == 0 && printable(bytes[1]) && bytes[2] == 0 &&
             printable(bytes[3])) {
    big = true;
  } else {
    return bytes;
  }
  auto unit = [&](std::size_t i) {
    const unsigned a = static_cast<unsigned char>(bytes[i]),
                   b = static_cast<unsigned char>(bytes[i + 1]);
    return big ? (a << 8 | b) : (b << 8 | a);
  };
  std::string out;
  auto put = [&out](unsigned code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  };
  for (; at + 1 < bytes.size(); at += 2) {
    const unsigned high = unit(at);
    if (high >= 0xD800 && high <= 0xDBFF && at + 3 < bytes.size() && unit(at + 2) >= 0xDC00 &&
        unit(at + 2) <= 0xDFFF) {
      put(0x10000 + ((high - 0xD800) << 10) + (unit(at + 2) - 0xDC00));
      at += 2;
    } else {
      put(high >= 0xD800 && high <= 0xDFFF ? 0xFFFD : high);
    }
  }
  // An odd last byte left after the pairs.
  if (at < bytes.size()) put(0xFFFD);
  return out;
}

// The lines of a listing: up to each LF, only the bytes 32 to 126, the data
// ending at a byte 26.
std::vector<std::string> SimpleListingLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t i = 0;
  while (i < bytes.size() && bytes[i] != 26) {
    std::string line;
    while (i < bytes.size() && bytes[i] != 26 && bytes[i] != 10) {
      if (bytes[i] >= 32 && bytes[i] <= 126) line += bytes[i];
      ++i;
    }
    if (i < bytes.size() && bytes[i] == 10) ++i;
    lines.push_back(line);
  }
  return lines;
}

// Hyphens are skipped; any other character, or more than 18 digits, gives 0, which means no key.
// "7732-18-5" gives 7732185.
unsigned long long SimpleKey(const std::string& number) {
  unsigned long long key = 0;
  int digits = 0;
  for (char c : SimpleTrim(number)) {
    if (c == '-') continue;
    if (c < '0' || c > '9' || ++digits > 18) return 0;
    key = key * 10 + static_cast<unsigned long long>(c - '0');
  }
  return key;
}

// Only the header field is trimmed; the comparison ignores ASCII case.
bool SimpleSameName(const std::string& a, const char* b) {
  std::string x = SimpleTrim(a), y = b;
  if (x.size() != y.size()) return false;
  for (std::size_t i = 0; i < x.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(x[i])) !=
        std::toupper(static_cast<unsigned char>(y[i])))
      return false;
  return true;
}

// Decodes UTF-16, drops a UTF-8 mark, then picks the separator whose header names the most of a
// registry-number column and a formula column. A file where no separator finds either column but
// that holds "RN:", "IN:" or "MF:" anywhere is read as a labelled listing. Otherwise a tie, a
// missing column or a column named twice leaves the table unreadable with its reason flagged.
SimpleFormulas SimpleFormulaTable(const std::string& bytes) {
  SimpleFormulas table;
  std::string text = SimpleDecoded(bytes);
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  const std::string first = text.substr(0, text.find_first_of("\r\n"));
  const char* const rn_names[] = {"CASRN",      "CAS",        "CAS_RN", "CAS RN", "CAS-RN",
                                  "CAS Number", "CAS_NUMBER", "CASNo",  "CAS_NO"};
  const char* const mf_names[] = {"MOLECULAR_FORMULA", "Molecular Formula", "MolecularFormula",
                                  "Formula", "MF"};
  // The names are tried in their listed order, so "Formula" wins over "MF" wherever each stands in
  // the header.
  auto column = [](const std::vector<std::string>& header, const auto& names) {
    for (const char* name : names)
      for (std::size_t i = 0; i < header.size(); ++i)
        if (SimpleSameName(header[i], name)) return i;
    return header.size();
  };
  // Rows without a key, with an empty formula, or with a formula over 4096 characters are skipped.
  auto add = [&table](const std::string& number, const std::string& formula) {
    const unsigned long long key = SimpleKey(number);
    const std::string listed = SimpleTrim(formula);
    if (key == 0 || listed.empty() || listed.size() > 4096) return;
    SimpleFormulaRow row{key, "", "", {}};
    row.changes = tsca::AppendAscii(listed, row.formula, &row.notes);
    table.rows.push_back(row);
  };
  // The separator that finds the most of the two columns in the header.
  int most = 0;
  bool tie = false, any = false;
  char separator = ',';
  for (char candidate : kSimpleSeparators) {
    bool whole = false;
    const std::vector<std::string> fields = SimpleHeaderFields(first, candidate, whole);
    const int found = !whole ? 0
                             : (column(fields, rn_names) < fields.size()) +
                                   (column(fields, mf_names) < fields.size());
    // `any` notes a column found even in a header of one field, which keeps the file from being
    // read as a listing.
    any = any || found > 0;
    if (fields.size() < 2) continue;
    if (found > most) {
      most = found;
      separator = candidate;
      tie = false;
    } else if (found == most && found > 0) {
      tie = true;
    }
  }
  if (!any &&
      (SimplePosition("RN:", text) || SimplePosition("IN:", text) || SimplePosition("MF:", text))) {
    // An old labelled listing: its RN: and MF: fields.
    table.readable = true;
    for (const std::string& line : SimpleListingLines(text)) {
      const long long rn = SimplePosition("RN:", line), in = SimplePosition("IN:", line),
                      mf = SimplePosition("MF:", line), uv = SimplePosition("UV:", line);
      // Slices the RN: and MF: fields as a listing line is sliced; a line whose registry slice
      // yields no key is dropped by `add`.
      add(SimpleSubstring(line, rn + 4, in - rn - 4), SimpleSubstring(line, mf + 4, uv - mf - 4));
    }
    return table;
  }
  if (tie) {
    table.ambiguous = true;
    return table;
  }
  std::vector<std::string> header;
  const std::vector<SimpleRow> rows = SimpleRows(text, separator, &header);
  // Only the first 1024 header fields are searched for the columns.
  if (header.size() > 1024) header.resize(1024);
  const std::size_t rn = column(header, rn_names), mf = column(header, mf_names);
  if (rn >= header.size() || mf >= header.size()) return table;
  auto matching = [&header](const auto& names) {
    int found = 0;
    for (const std::string& field : header)
      for (const char* name : names) found += SimpleSameName(field, name);
    return found;
  };
  if (matching(rn_names) > 1 || matching(mf_names) > 1) {
    table.duplicate = true;
    return table;
  }
  table.readable = true;
  // A row too short to hold both columns adds nothing.
  for (const SimpleRow& row : rows)
    if (rn < row.fields.size() && mf < row.fields.size()) add(row.fields[rn], row.fields[mf]);
  return table;
}

// Whether a registry number has its form: two to seven digits, a dash, two
// digits, a dash, one digit.
bool SimpleRegistryForm(const std::string& text) {
  const std::size_t size = text.size();
  if (size < 7 || size > 12 || text[size - 2] != '-' || text[size - 5] != '-') return false;
  for (std::size_t i = 0; i < size; ++i)
    if (i != size - 2 && i != size - 5 && (text[i] < '0' || text[i] > '9')) return false;
  return true;
}

// The registry number casregno's digits stand for, or nothing.
std::string SimpleFromDigits(std::string digits) {
  while (!digits.empty() && digits[0] == '0') digits.erase(0, 1);
  if (digits.size() < 5 || digits.size() > 10) return "";
  int sum = 0;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (digits[i] < '0' || digits[i] > '9') return "";
    if (i + 1 < digits.size()) sum += static_cast<int>(digits.size() - 1 - i) * (digits[i] - '0');
  }
  if (sum % 10 != digits.back() - '0') return "";
  return digits.substr(0, digits.size() - 3) + "-" + digits.substr(digits.size() - 3, 2) + "-" +
         digits.back();
}

// Converts each row of an inventory table as the run should: its registry number and name in
// ASCII, what the inventory says from the columns SimpleTableKind found, and a formula joined from
// the user's table by the registry number's digits. A row is refused for the first reason that
// applies. A registry number not in form may be rebuilt from casregno digits. Then come polymers
// and unspecified formulas, and the export with its remarks.
Expected SimpleTableConversion(const std::string& text, const Options& options, std::size_t casrn,
                               std::size_t name, std::size_t columns, char separator,
                               const SimpleFormulas* formulas) {
  Expected expected;
  for (const SimpleRow& row : SimpleRows(text, separator)) {
    ++expected.tally.examined;
    // Every table row counts as labelled.
    ++expected.tally.labelled;
    std::string rn, chemical, uvcb, notes, says_notes;
    tsca::AsciiChanges written, said;
    // `written` gathers the changes to the registry number and name; `said` gathers those of the
    // inventory's other columns.
    if (casrn < row.fields.size()) written |= tsca::AppendAscii(row.fields[casrn], rn, &notes);
    if (name < row.fields.size()) written |= tsca::AppendAscii(row.fields[name], chemical, &notes);
    SimpleSays says;
    const SimpleColumns& c = simple_columns;
    for (auto [column, text] : {std::pair{c.id, &says.id}, std::pair{c.activity, &says.activity},
                                std::pair{c.flag, &says.flag}, std::pair{c.uvcb, &uvcb},
                                std::pair{c.definition, &says.definition},
                                std::pair{c.uid, &says.uid}, std::pair{c.expiry, &says.expiry}}) {
      if (column < row.fields.size())
        said |= tsca::AppendAscii(SimpleTrim(row.fields[column]), *text, &says_notes);
      *text = SimpleTrim(*text);
    }
    // A row is UVCB only when its UVCB column reads exactly "UVCB" after trimming.
    says.uvcb = uvcb == "UVCB";
    std::string held;
    const std::string trimmed = SimpleTrim(rn);
    const bool form = SimpleRegistryForm(trimmed);
    const std::string rebuilt = !form && c.digits < row.fields.size()
                                    ? SimpleFromDigits(SimpleTrim(row.fields[c.digits]))
                                    : "";
    // The first matching reason wins: a row with an unclosed quote and too few fields is reported
    // only as "unclosed quote". `first_long` is npos when no field was too long, so that case
    // passes.
    const char* refused = row.unclosed                  ? "unclosed quote"
                          : row.first_long <= columns   ? "field past 1 MiB"
                          : trimmed == "CASRN"          ? "header repeated"
                          : row.fields.size() < columns ? "too few fields"
                          : row.fields.size() > columns ? "too many fields"
                          : form || !rebuilt.empty()    ? nullptr
                          : trimmed.empty()             ? "no registry number"
                                                        : "registry number not valid";
    if (refused) {
      // A refused row is reported with no formula and is counted only as examined and labelled.
      ReportRow(expected, refused, rn, chemical, "", row.line);
      continue;
    }
    // The original CASRN text is kept for the report, and the rebuilt number is used from here on.
    if (!form) {
      held = trimmed;
      rn = rebuilt;
    }
    // The user's formula, sorted as a listing's line would be.
    const SimpleFormulaRow* other = nullptr;
    const SimpleFormulaRow* joined = formulas ? formulas->Find(SimpleKey(rn), &other) : nullptr;
    std::string disagree;
    // Two rows giving different formulas for one number leave the substance with no formula and
    // the report naming both.
    if (joined && other) {
      disagree = joined->formula + " / " + other->formula;
      joined = nullptr;
    }
    const std::string listed = joined ? SimpleTrim(joined->formula) : "";
    // `lost` marks a user's formula that dropped bytes on its way to ASCII, which withholds its
    // masses.
    const bool known = !listed.empty(), lost = known && joined->changes.dropped;
    if (known) {
      written.dropped = written.dropped || joined->changes.dropped;
      written.transliterated = written.transliterated || joined->changes.transliterated;
      if (!joined->notes.empty()) notes += (notes.empty() ? "" : "; ") + joined->notes;
    }
    // A formula opening with "(" is a polymer.
    if (known && listed[0] == '(') {
      ++expected.tally.polymers;
      ReportRow(expected, "polymer", rn, chemical, listed, row.line);
      continue;
    }
    if (known && SimplePosition("Unspecified", listed)) {
      ++expected.tally.unspecified;
      ReportRow(expected, "unspecified", rn, chemical, listed, row.line);
      continue;
    }
    // Only the part before the first dot becomes the formula; the dot counts the substance as
    // complex.
    const long long dot = known ? SimplePosition(".", listed) : 0;
    const std::string formula = dot ? SimpleSubstring(listed, 1, dot - 1) : listed;
    if (dot) ++expected.tally.complex;
    ++expected.tally.exported;
    // What the inventory says counts only where the library writes it.
    const bool dropped = written.dropped || (options.jcamp && said.dropped);
    std::string ascii = written.transliterated ? notes : "";
    if (options.jcamp && said.transliterated && !says_notes.empty())
      ascii += (ascii.empty() ? "" : "; ") + says_notes;
    const bool as_ascii = written.transliterated || (options.jcamp && said.transliterated);
    auto detailed = [](const char* reason, const std::string& detail) {
      return detail.empty() ? std::string(reason) : std::string(reason) + " (" + detail + ")";
    };
    std::vector<std::pair<bool, std::string>> checks = {
        {SimpleTrim(chemical).empty(), "empty name"},
        {known && SimpleTrim(formula).empty(), "empty formula"},
        {dropped, "bytes dropped"},
        {as_ascii, detailed("written as ASCII", ascii)},
        {SimplePosition("$$", rn + "\n" + chemical + "\n" + formula) > 0, "$$ in a field"}};
    for (auto& check :
         SimpleFormulaRemarks(listed, chemical, known, dot != 0, lost, options.jcamp, disagree))
      checks.push_back(check);
    checks.emplace_back(SimpleWrongCheckDigit(rn), "registry number check digit");
    checks.emplace_back(!held.empty(), detailed("registry number rebuilt", "CASRN held " + held));
    std::string remarks;
    for (const auto& [bad, remark] : checks)
      if (bad) remarks += (remarks.empty() ? "" : ",") + remark;
    if (!remarks.empty()) ReportRow(expected, remarks, rn, chemical, listed, row.line);
    if (options.jcamp) {
      // With no formula or a lossy one, JcampBlock gets `lost` so it writes no masses.
      expected.library += JcampBlock(expected.tally.exported, rn, chemical, formula, "", listed,
                                     dot != 0, lost || !known, says);
      continue;
    }
    expected.library += SimpleHpjEntry(chemical, formula, rn, options.end_records);
  }
  return expected;
}

// The jcamp library's head and tail around its blocks.
void FinishJcamp(Expected& expected) {
  const std::string head = "##TITLE=TSCA inventory library\r\n##JCAMP-DX=4.24\r\n";
  const std::string note(tsca::JcampLibraryNote());
  char count[32];
  std::snprintf(count, sizeof count, "%019lld", static_cast<long long>(expected.tally.exported));
  expected.library = expected.tally.exported == 0
                         ? head + "##DATA TYPE=MASS SPECTRUM\r\n##END=\r\n" + note
                         : head + "##DATA TYPE=LINK\r\n##BLOCKS=" + std::string(count) + "\r\n" +
                               expected.library + "##END=\r\n" + note;
}

// Converts a listing line by line up to a byte 26: slices the registry number, name, synonym and
// formula between the RN:, IN:, SN:, MF: and UV: labels. It then sorts each line into polymer,
// unspecified, no formula or exported, and builds the report and library as the run should.
Expected SimpleConversion(const std::uint8_t* data, std::size_t size, const Options& options) {
  Expected expected;
  std::size_t i = 0;
  while (i < size && data[i] != 26) {
    std::string line;
    std::size_t dropped = 0;
    // Whether a byte was dropped just before each kept one.
    std::vector<bool> dropped_before(1, false);
    while (i < size && data[i] != 26 && data[i] != 10) {
      if (data[i] >= 32 && data[i] <= 126) {
        line += static_cast<char>(data[i]);
        dropped_before.push_back(false);
      } else {
        ++dropped;
        dropped_before.back() = true;
      }
      ++i;
    }
    if (i < size && data[i] == 10) {
      // A CR just before the LF ends the line and is not counted as a dropped byte.
      if (i > 0 && data[i - 1] == 13 && dropped > 0) --dropped;
      ++i;
    }
    expected.lines.push_back(line);
    ++expected.tally.examined;
    // Positions are 1-based and 0 where a label is absent.
    const long long rn = SimplePosition("RN:", line), in = SimplePosition("IN:", line),
                    sn = SimplePosition("SN:", line), mf = SimplePosition("MF:", line),
                    uv = SimplePosition("UV:", line);
    if (rn || in || mf) ++expected.tally.labelled;
    // A slice starts after the label and its blank. In "RN: 1 IN: a SN: MF: C UV:", RN: is at 1
    // and IN: at 7, so the registry number is the 2 characters from 5, "1 ".
    const std::string registry_number = SimpleSubstring(line, rn + 4, in - rn - 4);
    const std::string name = SimpleSubstring(line, in + 4, sn - in - 4);
    // Only "MF: (" marks a polymer, a formula opening with a parenthesis right after the label.
    if (SimplePosition("MF: (", line)) {
      ++expected.tally.polymers;
      ReportRow(expected, "polymer", registry_number, name,
                SimpleSubstring(line, mf + 4, uv - mf - 4));
      continue;
    }
    // "Unspecified" anywhere on the line, not only in the formula.
    if (SimplePosition("Unspecified", line)) {
      ++expected.tally.unspecified;
      ReportRow(expected, "unspecified", registry_number, name,
                SimpleSubstring(line, mf + 4, uv - mf - 4));
      continue;
    }
    std::string formula = SimpleSubstring(line, mf + 4, uv - mf - 4);
    const std::string listed = formula;
    if (Blank(formula)) {
      ++expected.tally.no_formula;
      ReportRow(expected, "no formula", registry_number, name, formula);
      continue;
    }
    const long long dot = SimplePosition(".", formula);
    if (dot) {
      formula = SimpleSubstring(formula, 1, dot - 1);
      ++expected.tally.complex;
    }
    ++expected.tally.exported;
    // The listed formula, trimmed, lost a byte between two of its characters.
    std::size_t from = static_cast<std::size_t>(mf + 4 < 1 ? 0 : mf + 3);
    std::size_t to = from + listed.size();
    while (from < to && static_cast<unsigned char>(line[from]) <= 32) ++from;
    while (to > from && static_cast<unsigned char>(line[to - 1]) <= 32) --to;
    bool lost = false;
    // A byte dropped between two kept characters of the trimmed formula marks it lost; drops at
    // its ends or outside it do not.
    for (std::size_t at = from + 1; at < to; ++at) lost = lost || dropped_before[at];
    std::vector<std::pair<bool, std::string>> checks = {
        {SimpleTrim(name).empty(), "empty name"},
        {SimpleTrim(registry_number).empty(), "empty registry number"},
        {SimpleTrim(formula).empty(), "empty formula"},
        {dropped > 0, "bytes dropped"},
        {SimplePosition("$$", registry_number + "\n" + name + "\n" + formula) > 0,
         "$$ in a field"}};
    for (auto& check : SimpleFormulaRemarks(listed, name, true, dot != 0, lost, options.jcamp, ""))
      checks.push_back(check);
    checks.emplace_back(SimpleWrongCheckDigit(registry_number), "registry number check digit");
    std::string remarks;
    for (const auto& [bad, remark] : checks)
      if (bad) remarks += (remarks.empty() ? "" : ",") + remark;
    if (!remarks.empty()) ReportRow(expected, remarks, registry_number, name, listed);
    if (options.jcamp) {
      SimpleSays says;
      // UVCB when the text after "UV: " to the line's end, trimmed, is exactly "Y"; the huge count
      // just means the rest of the line.
      says.uvcb = uv && SimpleTrim(SimpleSubstring(line, uv + 4, 1LL << 40)) == "Y";
      expected.library +=
          JcampBlock(expected.tally.exported, registry_number, name, formula,
                     SimpleSubstring(line, sn + 4, mf - sn - 4), listed, dot != 0, lost, says);
      continue;
    }
    expected.library += SimpleHpjEntry(name, formula, registry_number, options.end_records);
  }
  if (options.jcamp) FinishJcamp(expected);
  return expected;
}

// Aborts so that libFuzzer records the input as a crash, with the broken rule printed.
void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

// A path through the process's fd table, so the run opens the in-memory files by name.
std::string Path(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// Rewinds first, because the run and earlier reads leave the offset elsewhere.
std::string ReadBack(int fd) {
  std::string bytes;
  char buffer[65536];
  lseek(fd, 0, SEEK_SET);
  for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;)
    bytes.append(buffer, static_cast<std::size_t>(got));
  return bytes;
}

// The library is exactly `entries` blocks of sixteen CR LF lines (seventeen
// with end records), each opening with the title line.
bool WholeEntries(const std::string& library, std::int64_t entries, bool end_records) {
  std::size_t at = 0;
  for (std::int64_t e = 0; e < entries; ++e) {
    if (library.compare(at, 31, "##TITLE=Library Entry 1 in TSCA") != 0) return false;
    for (int line = 0; line < (end_records ? 17 : 16); ++line) {
      std::size_t end = library.find("\r\n", at);
      if (end == std::string::npos) return false;
      at = end + 2;
    }
  }
  return at == library.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Bits 0 to 2 pick the options and bits 3 to 5 how many report rows to keep; the byte is not
  // part of the listing.
  const std::uint8_t choice = size > 0 ? data[0] : 0;
  if (size > 0) {
    ++data;
    --size;
  }
  const Options chosen{(choice & 1) != 0, (choice & 2) != 0, (choice & 4) != 0};
  // What follows a NUL, "FM" and a NUL is a table of formulas for --formulas.
  static const std::string kFormulasMark("\0FM\0", 4);
  const std::string whole(reinterpret_cast<const char*>(data), size);
  const std::size_t mark = whole.find(kFormulasMark);
  std::string formula_bytes;
  if (mark != std::string::npos) {
    formula_bytes = whole.substr(mark + kFormulasMark.size());
    // `whole` still holds both halves; `size` now bounds the listing alone.
    size = mark;
  }
  // The formulas file is created even without a mark, empty, so every path closes the same
  // descriptors.
  const int formula_file = memfd_create("formulas", 0);
  Check(formula_file >= 0 && write(formula_file, formula_bytes.data(), formula_bytes.size()) ==
                                 static_cast<ssize_t>(formula_bytes.size()),
        "write formulas");
  const int listing = memfd_create("listing", 0);
  const int library = memfd_create("library", 0);
  const int summary = memfd_create("summary", 0);
  const int report = memfd_create("report", 0);
  Check(listing >= 0 && library >= 0 && summary >= 0 && report >= 0, "memfd_create");
  // Loops because a write may take fewer bytes than asked.
  for (std::size_t done = 0; done < size;) {
    ssize_t put = write(listing, data + done, size - done);
    Check(put > 0, "write listing");
    done += static_cast<std::size_t>(put);
  }

  tsca::RunOptions options;
  options.listing = Path(listing);
  options.library = Path(library);
  options.summary_path = Path(summary);
  options.format = *tsca::ParseLibraryFormat(chosen.jcamp ? "jcamp" : "hpj");
  options.end_records = chosen.end_records;
  if (chosen.report) options.line_report = Path(report);
  if (mark != std::string::npos) options.formulas = Path(formula_file);
  // Up to seven of the report's rows kept, report or not.
  options.kept_report_rows = (choice >> 3) & 7;
  tsca::RunResult result;
  // An archive: whatever its bytes, the run converts the table inside it,
  // or fails naming the archive, with no summary.
  if (size >= 4 &&
      (std::memcmp(data, "PK\x03\x04", 4) == 0 || std::memcmp(data, "PK\x05\x06", 4) == 0)) {
    try {
      tsca::RunConversion(options, &result);
      const tsca::RunTally& t = result.tally;
      Check(t.polymers + t.unspecified + t.exported + t.no_formula + t.unregistered + t.malformed ==
                t.examined,
            "every row of an archive's table of one kind");
      Check(ReadBack(summary) == result.summary_text, "an archive's summary");
    } catch (const tsca::IoFailure& failure) {
      Check(std::string(failure.what()).rfind(options.listing + ": ", 0) == 0 ||
                std::string(failure.what()).find("formulas") != std::string::npos,
            "an archive's failure names it");
      Check(ReadBack(summary).empty(), "no summary for a failed archive");
    }
    for (int fd : {listing, library, summary, report, formula_file}) close(fd);
    return 0;
  }
  std::size_t casrn = 0, name = 0, columns = 0;
  char separator = ',';
  // A text saved as UTF-16 is read as its UTF-8.
  const std::string decoded = SimpleDecoded(whole.substr(0, size));
  const std::string text =
      WithoutMark(reinterpret_cast<const std::uint8_t*>(decoded.data()), decoded.size());
  // Also fills simple_columns, which SimpleTableConversion reads below.
  const TableKind table = SimpleTableKind(text, casrn, name, columns, separator);
  const SimpleFormulas formulas = SimpleFormulaTable(formula_bytes);
  // Only a run that reads an inventory table joins formulas, so an unreadable formulas file
  // matters only there.
  const bool unreadable_formulas =
      table == TableKind::kInventory && mark != std::string::npos && !formulas.readable;
  if (table == TableKind::kRefused || table == TableKind::kAmbiguous ||
      table == TableKind::kDuplicate || unreadable_formulas) {
    bool refused = false;
    // Each reason has a fragment the failure message must contain, checked in this order of
    // priority.
    const char* why = table == TableKind::kRefused     ? "is a table without"
                      : table == TableKind::kAmbiguous ? "by more than one separator"
                      : table == TableKind::kDuplicate ? "): keep the one to convert"
                      : formulas.ambiguous             ? "by more than one separator"
                      : formulas.duplicate             ? "is a table of formulas with"
                                                       : "is no table of formulas";
    try {
      tsca::RunConversion(options, &result);
    } catch (const tsca::IoFailure& failure) {
      refused = std::string(failure.what()).find(why) != std::string::npos;
    }
    // A run that finished without throwing leaves `refused` false and aborts here.
    Check(refused, "a table without the inventory's columns refused");
    Check(ReadBack(library).empty() && ReadBack(summary).empty(), "nothing written");
    for (int fd : {listing, library, summary, report, formula_file}) close(fd);
    return 0;
  }
  Check(tsca::RunConversion(options, &result) == tsca::RunOutcome::Finished, "finished");

  const tsca::RunTally& t = result.tally;
  // Every line or row falls into exactly one kind.
  Check(t.polymers + t.unspecified + t.exported + t.no_formula + t.unregistered + t.malformed ==
            t.examined,
        "every line of one kind");
  Check(t.complex <= t.exported, "complex within exported");
  const std::string written = ReadBack(library);
  // The desktop library's shape is checked on its own before comparing bytes.
  if (!chosen.jcamp)
    Check(WholeEntries(written, t.exported, chosen.end_records), "library of whole entries");
  Check(ReadBack(summary) == result.summary_text, "summary file");

  Expected expected;
  // An inventory table is converted by its rows, with the library's head and tail added for
  // JCAMP-DX and the conflicting formulas counted as the run counts them.
  if (table == TableKind::kInventory) {
    expected = SimpleTableConversion(text, chosen, casrn, name, columns, separator,
                                     mark != std::string::npos ? &formulas : nullptr);
    if (chosen.jcamp) FinishJcamp(expected);
    if (mark != std::string::npos)
      Check(result.formulas_conflicting == formulas.Conflicting(), "conflicting formulas");
  } else {
    expected = SimpleConversion(reinterpret_cast<const std::uint8_t*>(decoded.data()),
                                decoded.size(), chosen);
  }
  // The same bytes as lines, for the line reader's check below.
  expected.lines = SimpleConversion(data, size, chosen).lines;
  // TSCA_FUZZ_DUMP=1 keeps both libraries of a mismatch, to compare.
  if (written != expected.library && std::getenv("TSCA_FUZZ_DUMP")) {
    for (const auto& [file, text] :
         {std::pair<const char*, const std::string*>{"fuzz-written.txt", &written},
          std::pair<const char*, const std::string*>{"fuzz-expected.txt", &expected.library}})
      if (FILE* out = std::fopen(file, "wb")) {
        std::fwrite(text->data(), 1, text->size(), out);
        std::fclose(out);
      }
  }
  Check(written == expected.library, "library equals the simple converter's");
  // Unregistered and malformed counts have no simple counterpart and are left to the partition
  // check above.
  Check(t.examined == expected.tally.examined && t.polymers == expected.tally.polymers &&
            t.unspecified == expected.tally.unspecified && t.exported == expected.tally.exported &&
            t.complex == expected.tally.complex && t.no_formula == expected.tally.no_formula &&
            t.labelled == expected.tally.labelled,
        "counts equal the simple converter's");
  if (chosen.report) Check(ReadBack(report) == expected.report, "report equals the simple one");
  // Moves past the header and then past up to kept_report_rows rows; with 2 kept and three rows,
  // the kept text is the first two rows.
  std::size_t kept_end = expected.report.find('\n') + 1;
  for (std::size_t row = 0; row < options.kept_report_rows && kept_end < expected.report.size();
       ++row)
    kept_end = expected.report.find('\n', kept_end) + 1;
  const std::size_t header_end = expected.report.find('\n') + 1;
  Check(result.report_rows == expected.report.substr(header_end, kept_end - header_end),
        "kept rows are the report's first");

  // The run's buffers are larger than most inputs; read the same bytes again
  // through a tiny buffer so that lines also cross refills.
  lseek(listing, 0, SEEK_SET);
  // `data` already skips the choice byte, so the listing's own first byte sets a buffer of 1 to 64
  // bytes.
  tsca::InputFile small(listing, "listing", 1 + (size ? data[0] % 64 : 0));
  std::vector<std::string> lines;
  std::string scratch;
  // Reads the listing through the inventory line reader until it reports no more data, collecting
  // each line.
  while (tsca::InventoryHasMoreData(small))
    lines.emplace_back(tsca::ReadInventoryLine(small, scratch));
  Check(lines == expected.lines, "lines through a small buffer");

  for (int fd : {listing, library, summary, report, formula_file}) close(fd);
  return 0;
}
