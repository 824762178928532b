/*
 * Converts a field's text to printable ASCII. Bytes 32 to 126 are kept; other characters are
 * replaced by ASCII forms from the tables and switch below, or dropped when there is none. The
 * result reports whether anything was dropped or transliterated, and can add notes of each
 * distinct replacement. After the plain ASCII prefix, the rest is decoded as UTF-8 if it is
 * well-formed throughout; otherwise each byte is read as Windows-1252 or Latin-1. AsciiView
 * returns the field itself when it is already plain, so most fields are never copied.
 */
#include "conversion/text/ascii_text.h"

#include <cstdint>

#include "conversion/input/byte_scan.h"

namespace tsca {
namespace {

// U+00A0 to U+017F, Latin-1's letters and signs and Latin Extended-A, in
// ASCII: worked out once from Unicode's decompositions, the marks left off.
constexpr std::string_view kLatin[] = {
    " ",   "!",   "c",   "L",  "",   "Y", "|",  "S", "\"", "(C)", "a",  "<<", "-",  "",    "(R)",
    "-",   "deg", "+/-", "2",  "3",  "'", "mu", "P", ".",  ",",   "1",  "o",  ">>", "1/4", "1/2",
    "3/4", "?",   "A",   "A",  "A",  "A", "A",  "A", "AE", "C",   "E",  "E",  "E",  "E",   "I",
    "I",   "I",   "I",   "D",  "N",  "O", "O",  "O", "O",  "O",   "x",  "O",  "U",  "U",   "U",
    "U",   "Y",   "Th",  "ss", "a",  "a", "a",  "a", "a",  "a",   "ae", "c",  "e",  "e",   "e",
    "e",   "i",   "i",   "i",  "i",  "d", "n",  "o", "o",  "o",   "o",  "o",  "/",  "o",   "u",
    "u",   "u",   "u",   "y",  "th", "y", "A",  "a", "A",  "a",   "A",  "a",  "C",  "c",   "C",
    "c",   "C",   "c",   "C",  "c",  "D", "d",  "D", "d",  "E",   "e",  "E",  "e",  "E",   "e",
    "E",   "e",   "E",   "e",  "G",  "g", "G",  "g", "G",  "g",   "G",  "g",  "H",  "h",   "H",
    "h",   "I",   "i",   "I",  "i",  "I", "i",  "I", "i",  "I",   "i",  "IJ", "ij", "J",   "j",
    "K",   "k",   "k",   "L",  "l",  "L", "l",  "L", "l",  "L",   "l",  "L",  "l",  "N",   "n",
    "N",   "n",   "N",   "n",  "'n", "N", "n",  "O", "o",  "O",   "o",  "O",  "o",  "OE",  "oe",
    "R",   "r",   "R",   "r",  "R",  "r", "S",  "s", "S",  "s",   "S",  "s",  "S",  "s",   "T",
    "t",   "T",   "t",   "T",  "t",  "U", "u",  "U", "u",  "U",   "u",  "U",  "u",  "U",   "u",
    "U",   "u",   "W",   "w",  "Y",  "y", "Y",  "Z", "z",  "Z",   "z",  "Z",  "z",  "s",
};

// U+0391 to U+03C9: the Greek letters by name, capitals as the small ones.
constexpr std::string_view kGreek[] = {
    "alpha", "beta",   "gamma",   "delta", "epsilon", "zeta",    "eta",  "theta", "iota",
    "kappa", "lambda", "mu",      "nu",    "xi",      "omicron", "pi",   "rho",   "",
    "sigma", "tau",    "upsilon", "phi",   "chi",     "psi",     "omega"};

// Windows-1252's 0x80 to 0x9F, as Unicode.
constexpr std::uint16_t kWindows1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Greek letters with marks (U+0386 to U+03CE) and the letter-like symbols
// after them, as the letter's name: CAS writes "alpha", never "á".
struct Named {
  // The code point.
  std::uint16_t code;
  // Its ASCII spelling.
  std::string_view ascii;
};
// Searched one entry at a time, after the plain Greek ranges.
constexpr Named kGreekMarked[] = {
    {0x0386, "alpha"},   {0x0388, "epsilon"}, {0x0389, "eta"},     {0x038A, "iota"},
    {0x038C, "omicron"}, {0x038E, "upsilon"}, {0x038F, "omega"},   {0x0390, "iota"},
    {0x03AA, "iota"},    {0x03AB, "upsilon"}, {0x03AC, "alpha"},   {0x03AD, "epsilon"},
    {0x03AE, "eta"},     {0x03AF, "iota"},    {0x03B0, "upsilon"}, {0x03C2, "sigma"},
    {0x03CA, "iota"},    {0x03CB, "upsilon"}, {0x03CC, "omicron"}, {0x03CD, "upsilon"},
    {0x03CE, "omega"},   {0x03D0, "beta"},    {0x03D1, "theta"},   {0x03D2, "upsilon"},
    {0x03D5, "phi"},     {0x03D6, "pi"},      {0x03F0, "kappa"},   {0x03F1, "rho"},
    {0x03F4, "theta"},   {0x03F5, "epsilon"},
};

// The code point's ASCII form; empty to drop it.
std::string_view Ascii(std::uint32_t c, char& single) {
  // The view points into the caller's `single`, so it is valid only until the next call that
  // reuses it; AppendAscii appends it at once.
  if (c >= 32 && c < 127) {
    single = static_cast<char>(c);
    return std::string_view(&single, 1);
  }
  // Tab, line feed and carriage return each become a blank.
  if (c == '\t' || c == '\n' || c == '\r') return " ";
  if (c >= 0xA0 && c < 0x180) return kLatin[c - 0xA0];
  // Capitals share the small letters' names. Index 17, U+03A2, has no letter and is empty, so it
  // is dropped.
  if (c >= 0x391 && c <= 0x3A9) return kGreek[c - 0x391];
  // Final sigma, U+03C2, falls outside these ranges and is named through kGreekMarked.
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return kGreek[c - 0x3B1];
  for (const Named& named : kGreekMarked)
    if (named.code == c) return named.ascii;
  // Sub- and superscript digits, as in "H₂O" and "cm³".
  if (c >= 0x2080 && c <= 0x2089) {
    // Subscript digits map to their digits: U+2082 gives '2'.
    single = static_cast<char>('0' + (c - 0x2080));
    return std::string_view(&single, 1);
  }
  // Superscripts ⁰ and ⁴ to ⁹ are computed from U+2070. Superscripts ¹²³ lie in Latin-1 and come
  // from kLatin.
  if (c == 0x2070 || (c >= 0x2074 && c <= 0x2079)) {
    single = static_cast<char>('0' + (c - 0x2070));
    return std::string_view(&single, 1);
  }
  if (c >= 0x2000 && c <= 0x200A) return " ";  // the typographic spaces
  switch (c) {
    case 0x0192:
      return "f";
    case 0x02C6:
      return "^";
    case 0x02DC:
      return "~";
    case 0x2010:
    case 0x2011:
    case 0x2012:
    case 0x2013:
    case 0x2014:
    case 0x2015:
    case 0x2212:
      return "-";
    case 0x2018:
    case 0x2019:
    case 0x201A:
    case 0x2032:
      return "'";
    case 0x201C:
    case 0x201D:
    case 0x201E:
    case 0x2033:
      return "\"";
    case 0x2022:
    case 0x00B7:
    case 0x2219:
    case 0x22C5:
      return ".";
    case 0x2026:
      return "...";
    case 0x2020:
      return "+";
    case 0x2039:
      return "<";
    case 0x203A:
      return ">";
    case 0x2122:
      return "(TM)";
    case 0x20AC:
      return "EUR";
    case 0x2030:
      return "o/oo";
    case 0x2103:
      return "degC";
    case 0x2192:
      return "->";
    case 0x2190:
      return "<-";
    case 0x2194:
    case 0x21CC:
      return "<->";
    case 0x2264:
      return "<=";
    case 0x2265:
      return ">=";
    default:
      // Any other code point, including 0 from an empty kWindows1252 slot, has no ASCII form and
      // is dropped.
      return "";
  }
}

// The length of the well-formed UTF-8 sequence at the start of `text`, 0
// when there is none (RFC 3629: no overlong forms, no surrogates).
std::size_t Utf8Length(std::string_view text, std::uint32_t& code) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t size = 0;
  // `low` and `high` bound only the second byte. E0 needs at least A0 and F0 at least 90, which
  // rules out overlong forms. ED stops at 9F, which excludes surrogates, and F4 stops at 8F, which
  // keeps within U+10FFFF.
  unsigned char low = 0x80, high = 0xBF;
  // C0 and C1 would start only overlong two-byte forms, so two-byte leads begin at C2.
  if (lead >= 0xC2 && lead <= 0xDF) {
    size = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    size = 3;
    code = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    size = 4;
    code = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // A sequence cut short by the end of the text is not well-formed.
  if (text.size() < size) return 0;
  for (std::size_t i = 1; i < size; ++i) {
    const unsigned char next = byte(i);
    if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) return 0;
    // For C2 B5, `code` starts at 0x02 and becomes (0x02 << 6) | 0x35 = 0xB5.
    code = (code << 6) | (next & 0x3F);
  }
  return size;
}

// Bytes below 0x80 are skipped; one bad sequence makes the whole text not UTF-8.
bool WellFormedUtf8(std::string_view text) {
  std::uint32_t code = 0;
  for (std::size_t at = 0; at < text.size();) {
    if (static_cast<unsigned char>(text[at]) < 0x80) {
      ++at;
      continue;
    }
    const std::size_t size = Utf8Length(text.substr(at), code);
    if (size == 0) return false;
    at += size;
  }
  return true;
}

// The code point in UTF-8, for a note of what a field held.
void AppendUtf8(std::uint32_t code, std::string& out) {
  // Every code that Ascii maps to text is below U+2300, so at most three bytes are needed.
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// "µ as mu", once for each character, at most kMostAsciiNotes of them.
void Note(std::uint32_t code, std::string_view ascii, std::string& notes) {
  // Tab and line breaks are named in words because they cannot be shown inside a note.
  std::string note;
  if (code == '\t') {
    note = "tab";
  } else if (code == '\n' || code == '\r') {
    note = "line break";
  } else {
    AppendUtf8(code, note);
  }
  note += " as ";
  // A replacement by a blank is written as "blank" so the note stays readable.
  note += ascii == " " ? std::string_view("blank") : ascii;
  std::size_t count = 0;
  // Splits the existing notes on "; " and returns if this note is already there; otherwise it
  // counts them. The "..." marker counts as a note, so once it is added the count exceeds
  // kMostAsciiNotes and later notes are ignored.
  for (std::size_t at = 0; at <= notes.size();) {
    std::size_t end = notes.find("; ", at);
    if (end == std::string::npos) end = notes.size();
    if (end > at) {
      if (std::string_view(notes).substr(at, end - at) == note) return;
      ++count;
    }
    // Past the last note, `at` goes beyond the size and ends the loop. Empty notes give a count of
    // 0.
    at = end + 2;
  }
  if (count == kMostAsciiNotes) {
    notes += "; ...";
    return;
  }
  if (count > kMostAsciiNotes) return;
  if (!notes.empty()) notes += "; ";
  notes += note;
}

}  // namespace

std::string_view AsciiView(std::string_view field, std::string& scratch, AsciiChanges& changes,
                           std::string* notes) {
  // Nothing unprintable means the field itself is returned. Otherwise the result lives in
  // `scratch` and is overwritten by the next call with the same scratch.
  if (byte_scan::FindUnprintable(field.data(), field.size()) == field.size()) return field;
  scratch.clear();
  // Changes are OR-ed in, so one AsciiChanges can gather them over several fields.
  changes |= AppendAscii(field, scratch, notes);
  return scratch;
}

AsciiChanges AppendAscii(std::string_view field, std::string& out, std::string* notes) {
  // Nearly every field is plain ASCII, found so sixteen bytes at a time.
  const std::size_t plain = byte_scan::FindUnprintable(field.data(), field.size());
  out.append(field.data(), plain);
  AsciiChanges changes;
  if (plain == field.size()) return changes;
  field.remove_prefix(plain);
  // Decided once for the whole remainder: a single bad sequence makes every byte after the prefix
  // read as Windows-1252 or Latin-1.
  const bool utf8 = WellFormedUtf8(field);
  char single = 0;
  for (std::size_t at = 0; at < field.size();) {
    std::uint32_t code = static_cast<unsigned char>(field[at]);
    std::size_t size = 1;
    if (code >= 0x80) {
      if (utf8) {
        // Since the remainder was found well-formed, Utf8Length here returns a length of at least
        // 2.
        size = Utf8Length(field.substr(at), code);
      } else if (code < 0xA0) {
        code = kWindows1252[code - 0x80];
      }
    }
    at += size;
    const std::string_view ascii = Ascii(code, single);
    out += ascii;
    // Printable ASCII is neither a change nor a note. Tab and line breaks count as transliterated
    // to a blank.
    if (code >= 32 && code < 127) continue;
    if (ascii.empty()) {
      changes.dropped = true;
    } else {
      changes.transliterated = true;
      if (notes) Note(code, ascii, *notes);
    }
  }
  return changes;
}

}  // namespace tsca
